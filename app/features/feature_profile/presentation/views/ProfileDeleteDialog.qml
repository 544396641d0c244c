import QtQuick
import QtQuick.Controls.Basic
import Lunaveo

// Asks before a profile is deleted: answers true for "حذف", false for
// "انصراف" or when left.
Item {
    id: dialog
    property string profileName: ""
    signal answered(var answer)

    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    Keys.onEscapePressed: dialog.answered(false)

    Rectangle {
        anchors.fill: parent
        color: "black"
        opacity: 0.7
        MouseArea { anchors.fill: parent; onClicked: dialog.answered(false) }
    }
    Rectangle {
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
                text: "حذف پروفایل"
                font.family: Theme.fontFamily
                font.pixelSize: 17
                font.bold: true
                color: "white"
            }
            Text {
                width: parent.width
                wrapMode: Text.WordWrap
                text: "پروفایل «" + dialog.profileName + "» حذف شود؟"
                font.family: Theme.fontFamily
                font.pixelSize: 14
                color: Qt.rgba(1, 1, 1, 0.8)
            }
            Row {
                anchors.left: parent.left
                spacing: 12
                DsButton { objectName: "deleteConfirm"; label: "حذف"; accent: Theme.error; onClicked: dialog.answered(true) }
                DsButton {
                    variant: "text"
                    label: "انصراف"
                    accent: Qt.rgba(1, 1, 1, 0.75)
                    onClicked: dialog.answered(false)
                }
            }
        }
    }
}
