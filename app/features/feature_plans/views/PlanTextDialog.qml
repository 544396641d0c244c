import QtQuick
import QtQuick.Controls.Basic
import Lunaveo

// The terms or the privacy text: a title, the lines scrolling, one close
// button.
Item {
    id: dialog
    property string title: ""
    property var lines: []
    property Item backdrop: null
    signal answered(var answer)
    focus: true
    Keys.onEscapePressed: dialog.answered(null)

    DialogBarrier { onTapped: dialog.answered(null) }

    Rectangle {
        anchors.centerIn: parent
        width: Math.min(560, dialog.width - 32)
        height: Math.min(dialog.height - 64, 520)
        radius: 16
        color: "#1A1A24"
        LayoutMirroring.enabled: true
        LayoutMirroring.childrenInherit: true
        Text {
            id: heading
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.margins: 20
            text: dialog.title
            color: "white"
            font.pixelSize: 16
            font.bold: true
            horizontalAlignment: Text.AlignRight
        }
        Flickable {
            anchors.top: heading.bottom
            anchors.bottom: closeButton.top
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.margins: 20
            clip: true
            contentHeight: body.implicitHeight
            Text {
                id: body
                objectName: "dialogText"
                width: parent.width
                text: dialog.lines.join("\n")
                color: "#DDDDDD"
                font.pixelSize: 13
                lineHeight: 1.5
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignRight
            }
        }
        MyButton {
            id: closeButton
            anchors.bottom: parent.bottom
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottomMargin: 16
            width: 160
            label: "بستن / Close"
            onPressed: dialog.answered(null)
        }
    }
}
