import QtQuick
import Lunaveo

// One key of the PIN keypad: a 72 circle with its label.
Rectangle {
    id: key
    property string label: ""
    signal tapped()

    objectName: "pinKey"
    width: 72
    height: 72
    radius: 36
    color: area.pressed ? Qt.rgba(1, 1, 1, 0.18) : Qt.rgba(1, 1, 1, 0.08)
    border.width: 1
    border.color: Qt.rgba(1, 1, 1, 0.12)

    AppIcon {
        visible: key.label === "⌫"
        anchors.centerIn: parent
        name: "backspace"
        size: 26
        color: "white"
    }
    Text {
        visible: key.label !== "⌫"
        anchors.centerIn: parent
        text: key.label
        font.family: Theme.fontFamily
        font.pixelSize: 26
        font.weight: Font.Medium
        color: "white"
    }
    MouseArea {
        id: area
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: key.tapped()
    }
}
