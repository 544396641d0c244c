import QtQuick
import QtQuick.Controls.Basic
import Lunaveo

// Asks for a PIN: the prompt, an obscured field of at most 4 digits (Persian
// digits typed become ASCII, other characters are dropped), "انصراف" and
// "تأیید". Answers the typed text, or null when left without "تأیید".
Item {
    id: dialog
    property string title: ""
    signal answered(var answer)

    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    Keys.onEscapePressed: dialog.answered(null)

    Rectangle {
        anchors.fill: parent
        color: "black"
        opacity: 0.7
        MouseArea { anchors.fill: parent; onClicked: dialog.answered(null) }
    }
    Rectangle {
        objectName: "pinDialogCard"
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
            spacing: 16
            Text {
                width: parent.width
                wrapMode: Text.WordWrap
                text: dialog.title
                font.family: Theme.fontFamily
                font.pixelSize: 16
                font.bold: true
                color: "white"
            }
            TextField {
                id: field
                objectName: "pinDialogField"
                width: parent.width
                focus: true
                echoMode: TextInput.Password
                passwordCharacter: "•"
                inputMethodHints: Qt.ImhDigitsOnly
                maximumLength: 4
                LayoutMirroring.enabled: false
                horizontalAlignment: TextInput.AlignHCenter
                font.pixelSize: 20
                color: "white"
                onTextEdited: {
                    const filtered = PersianToEnglishFormatter.filterEdit(text, cursorPosition)
                    const digits = filtered.text.replace(/[^0-9]/g, "").slice(0, 4)
                    if (digits !== text)
                        text = digits
                }
                Keys.onReturnPressed: dialog.answered(field.text)
                background: Rectangle {
                    radius: 12
                    color: Qt.rgba(1, 1, 1, 0.06)
                    border.color: field.activeFocus ? Theme.accent : Qt.rgba(1, 1, 1, 0.12)
                }
                Component.onCompleted: forceActiveFocus()
            }
            Row {
                anchors.left: parent.left
                spacing: 12
                DsButton { objectName: "pinDialogConfirm"; label: "تأیید"; onClicked: dialog.answered(field.text) }
                DsButton {
                    objectName: "pinDialogCancel"
                    variant: "text"
                    label: "انصراف"
                    accent: Qt.rgba(1, 1, 1, 0.75)
                    onClicked: dialog.answered(null)
                }
            }
        }
    }
}
