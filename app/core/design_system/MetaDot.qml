import QtQuick

// The separator between meta items (icon and text pairs): a 3 × 3 circle in
// white at 38 %.
Rectangle {
    width: 3
    height: 3
    radius: 1.5
    color: Qt.rgba(1, 1, 1, 0.38)
}
