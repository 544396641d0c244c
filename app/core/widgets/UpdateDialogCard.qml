import QtQuick
import Lunaveo

// The optional update's card, right to left: the update icon on a red disc,
// the title, the version on offer, the release notes when there are any,
// and the buttons "بعداً" and "به‌روزرسانی".
Rectangle {
    id: card
    property string latestLabel: ""
    property string releaseNotes: ""
    signal later()
    signal update()

    implicitHeight: column.implicitHeight + 48
    radius: 24
    color: Theme.surface
    border.width: 1
    border.color: Qt.rgba(1, 1, 1, 0.06)
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    Column {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 24
        spacing: 14

        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 72
            height: 72
            radius: 36
            color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.16)
            AppIcon { anchors.centerIn: parent; name: "system_update"; size: 36; color: Theme.accent }
        }
        Text {
            width: parent.width
            text: "به‌روزرسانی جدید"
            font: Theme.headlineSmall.font
            color: Theme.text
            horizontalAlignment: Text.AlignHCenter
        }
        Text {
            objectName: "updateOffer"
            width: parent.width
            text: "نسخه " + card.latestLabel + " در دسترس است."
            font: Theme.bodyMedium.font
            color: Theme.secondaryText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
        }
        ReleaseNotesCard {
            width: parent.width
            visible: card.releaseNotes.trim().length > 0
            notes: card.releaseNotes.trim()
        }
        Row {
            width: parent.width
            spacing: 12
            DsButton {
                objectName: "laterButton"
                width: (parent.width - parent.spacing) / 2
                variant: "secondary"
                label: "بعداً"
                onClicked: card.later()
            }
            DsButton {
                objectName: "updateButton"
                width: (parent.width - parent.spacing) / 2
                label: "به‌روزرسانی"
                onClicked: card.update()
            }
        }
    }
}
