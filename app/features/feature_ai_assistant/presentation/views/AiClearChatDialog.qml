import QtQuick
import Lunaveo

// Asks before the conversation is cleared: answers true for "پاک کردن",
// false for "لغو" or when left.
Item {
    id: dialog
    signal answered(var answer)

    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    Keys.onEscapePressed: dialog.answered(false)

    Rectangle {
        anchors.fill: parent
        color: "black"
        opacity: 0.6
        MouseArea { anchors.fill: parent; onClicked: dialog.answered(false) }
    }
    Rectangle {
        objectName: "clearDialogCard"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 400)
        height: content.implicitHeight + 40
        radius: Theme.dialogRadius
        color: Theme.surface
        border.color: Qt.rgba(1, 1, 1, 0.08)
        MouseArea { anchors.fill: parent }
        Column {
            id: content
            x: 20
            y: 20
            width: parent.width - 40
            spacing: 14
            Text {
                text: "پاک کردن چت"
                font.family: Theme.fontFamily
                font.pixelSize: 17
                font.bold: true
                color: Theme.text
            }
            Text {
                width: parent.width
                wrapMode: Text.WordWrap
                text: "آیا مطمئن هستید که می‌خواهید تمام پیام‌ها را پاک کنید؟"
                font.family: Theme.fontFamily
                font.pixelSize: 14
                color: Qt.rgba(1, 1, 1, 0.8)
            }
            // At the end of the line, "لغو" first.
            Row {
                anchors.right: parent.right
                spacing: 4
                DsButton {
                    objectName: "cancelClear"
                    variant: "text"
                    label: "لغو"
                    accent: Qt.rgba(1, 1, 1, 0.75)
                    onClicked: dialog.answered(false)
                }
                DsButton {
                    objectName: "confirmClear"
                    variant: "text"
                    label: "پاک کردن"
                    accent: Theme.error
                    onClicked: dialog.answered(true)
                }
            }
        }
    }
}
