import QtQuick
import QtQuick.Controls.Basic
import Lunaveo

// The legacy server's optional update: a plain dialog with the title, the
// changelog (or the message), "بعداً" (answers "later") and "به‌روزرسانی",
// which opens the address and leaves the dialog open. A tap outside closes it.
Item {
    id: dialog
    property string title: ""
    property string changelog: ""
    property string message: ""
    property string url: ""
    property Item backdrop: null

    signal answered(var answer)

    readonly property var inset: DialogInset.dialogInsetPadding(width)
    readonly property string shownTitle: title.length > 0 ? title : "به‌روزرسانی جدید"
    readonly property string shownText: changelog.length > 0 ? changelog
                                        : message.length > 0 ? message : "نسخهٔ جدید در دسترس است."

    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    focus: true
    Keys.onEscapePressed: dialog.answered(undefined)

    UpdateLinks { id: links }

    DialogBarrier {
        onTapped: dialog.answered(undefined)
    }

    Rectangle {
        objectName: "legacyUpdateCard"
        anchors.centerIn: parent
        width: Math.min(dialog.width - dialog.inset.left - dialog.inset.right, 420)
        height: Math.min(column.implicitHeight + 48, dialog.height - dialog.inset.top - dialog.inset.bottom)
        radius: Theme.dialogRadius
        color: Theme.surface
        MouseArea { anchors.fill: parent }

        Column {
            id: column
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 24
            spacing: 16
            Text {
                id: heading
                width: parent.width
                text: dialog.shownTitle
                font: Theme.headlineSmall.font
                color: Theme.text
                wrapMode: Text.WordWrap
            }
            Flickable {
                width: parent.width
                // The text scrolls when the dialog would outgrow the window.
                height: Math.min(body.implicitHeight,
                                 dialog.height - dialog.inset.top - dialog.inset.bottom - 48
                                 - heading.height - buttons.height - 2 * column.spacing)
                contentHeight: body.implicitHeight
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                Text {
                    id: body
                    objectName: "legacyUpdateText"
                    width: parent.width
                    text: dialog.shownText
                    font: Theme.bodyMedium.font
                    color: Theme.secondaryText
                    wrapMode: Text.WordWrap
                    textFormat: Text.PlainText
                }
            }
            Row {
                id: buttons
                // At the end of the line: the left side, right to left.
                anchors.right: parent.right
                spacing: 8
                DsButton {
                    objectName: "legacyLaterButton"
                    variant: "text"
                    accent: Theme.secondaryText
                    label: "بعداً"
                    onClicked: dialog.answered("later")
                }
                DsButton {
                    objectName: "legacyUpdateButton"
                    variant: "text"
                    label: "به‌روزرسانی"
                    onClicked: links.openSafe(dialog.url)
                }
            }
        }
    }
}
