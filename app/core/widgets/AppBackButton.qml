import QtQuick
import Lunaveo

// The app's way back: a round dark button with the arrow pointing to the
// right (back, in a right-to-left page). It goes back a page unless the page
// gives it another action.
DsPressable {
    id: button
    objectName: "appBack"
    signal back()

    width: 44
    height: 44
    onTapped: back()

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: Qt.rgba(0, 0, 0, 0.55)
        border.color: Qt.rgba(1, 1, 1, 0.16)
        AppIcon {
            anchors.centerIn: parent
            name: "arrow_forward"
            size: 22
            color: "white"
        }
    }
}
