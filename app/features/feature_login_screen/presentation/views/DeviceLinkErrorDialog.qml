import QtQuick
import Lunaveo

// The television link's error, right to left: the title, the message and
// "متوجه شدم"; a tap outside closes it too.
Item {
    id: dialog
    property string title: "خطا"
    property string message: ""
    property string buttonLabel: "متوجه شدم"
    property Item backdrop: null

    signal answered(var answer)

    readonly property var inset: DialogInset.dialogInsetPadding(width)

    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    focus: true
    Keys.onEscapePressed: dialog.answered("close")

    DialogBarrier {
        onTapped: dialog.answered("close")
    }

    Rectangle {
        objectName: "deviceLinkErrorCard"
        anchors.centerIn: parent
        width: Math.min(dialog.width - dialog.inset.left - dialog.inset.right, 400)
        height: content.implicitHeight + 48
        radius: Theme.dialogRadius
        color: Theme.surface
        MouseArea { anchors.fill: parent }

        Column {
            id: content
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 24
            spacing: 12
            Row {
                spacing: 8
                AppIcon { name: "error_outline"; size: 24; color: "#E53935" }
                Text {
                    text: dialog.title
                    font.family: Theme.fontFamily
                    font.pixelSize: 18
                    font.weight: Font.Bold
                    color: Theme.text
                }
            }
            Text {
                objectName: "deviceLinkErrorMessage"
                width: parent.width
                text: dialog.message
                font.family: Theme.fontFamily
                font.pixelSize: 14
                color: Theme.secondaryText
                wrapMode: Text.WordWrap
                textFormat: Text.PlainText
            }
            DsButton {
                objectName: "deviceLinkErrorClose"
                anchors.left: parent.left
                variant: "text"
                label: dialog.buttonLabel
                onClicked: dialog.answered("close")
            }
        }
    }
}
