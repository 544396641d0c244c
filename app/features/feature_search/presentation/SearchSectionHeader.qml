import QtQuick
import Lunaveo

// A section's title at the start and, when given, an action text at the end
// with its own press feedback.
Item {
    id: section
    property string title: ""
    property string action: ""
    property color accent: "#D32F2F"
    signal actionTapped()

    height: 32

    Text {
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        text: section.title
        textFormat: Text.PlainText
        font.family: Theme.fontFamily
        font.pixelSize: 16
        font.bold: true
        color: "white"
    }
    DsPressable {
        objectName: "sectionAction"
        visible: section.action.length > 0
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: actionText.implicitWidth + 12
        height: 32
        pressedScale: 0.94
        duration: 140
        onTapped: section.actionTapped()
        Text {
            id: actionText
            anchors.centerIn: parent
            text: section.action
            textFormat: Text.PlainText
            font.family: Theme.fontFamily
            font.pixelSize: 13
            color: section.accent
        }
    }
}
