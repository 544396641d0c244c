import QtQuick

// The download control of a film: downloads are not offered on this build,
// so it draws nothing, takes no space and calls nothing.
Item {
    objectName: "downloadButton"
    property real size: 50
    property real radius: 12
    property color tone: "red"
    width: 0
    height: 0
}
