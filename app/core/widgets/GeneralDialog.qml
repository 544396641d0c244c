import QtQuick
import Lunaveo

// The red confirmation dialog, right to left: a log-out icon in a pale red
// circle, the title, the message, and two buttons of equal width. "انصراف"
// and a tap outside answer "cancel"; the confirm button answers "confirm".
Item {
    id: dialog
    property string title: ""
    property string message: ""
    property string confirmLabel: ""
    property Item backdrop: null

    signal answered(var answer)

    readonly property var inset: DialogInset.dialogInsetPadding(width)
    readonly property color danger: "#E53935"

    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    focus: true
    Keys.onEscapePressed: dialog.answered("cancel")

    DialogBarrier {
        onTapped: dialog.answered("cancel")
    }

    Rectangle {
        id: card
        objectName: "generalDialogCard"
        anchors.centerIn: parent
        width: Math.min(dialog.width - dialog.inset.left - dialog.inset.right, 400)
        height: content.implicitHeight + 48
        radius: Theme.dialogRadius
        color: Theme.surface
        // Taps on the card stay on it.
        MouseArea { anchors.fill: parent }

        Column {
            id: content
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 24
            spacing: 12

            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 64
                height: 64
                radius: 32
                color: Qt.rgba(dialog.danger.r, dialog.danger.g, dialog.danger.b, 0.14)
                AppIcon {
                    anchors.centerIn: parent
                    name: "logout"
                    size: 30
                    color: dialog.danger
                }
            }
            Text {
                objectName: "generalDialogTitle"
                width: parent.width
                text: dialog.title
                font.family: Theme.fontFamily
                font.pixelSize: 20
                font.weight: Font.Bold
                color: Theme.text
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                textFormat: Text.PlainText
            }
            Text {
                width: parent.width
                text: dialog.message
                font.family: Theme.fontFamily
                font.pixelSize: 14
                color: Theme.secondaryText
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                textFormat: Text.PlainText
            }
            Item { width: 1; height: 8 }
            Row {
                width: parent.width
                spacing: 12
                DsButton {
                    objectName: "generalDialogCancel"
                    width: (parent.width - parent.spacing) / 2
                    variant: "secondary"
                    accent: Theme.secondaryText
                    label: "انصراف"
                    onClicked: dialog.answered("cancel")
                }
                DsButton {
                    objectName: "generalDialogConfirm"
                    width: (parent.width - parent.spacing) / 2
                    variant: "primary"
                    accent: dialog.danger
                    label: dialog.confirmLabel
                    onClicked: dialog.answered("confirm")
                }
            }
        }
    }
}
