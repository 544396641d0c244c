import QtQuick
import Lunaveo

// Names the member who holds the floor: "<name> صحبت می‌کند".
Item {
    id: badge
    readonly property alias text: label.text

    WatchPartyVoiceLink { id: link }

    visible: link.speakerText !== ""
    implicitWidth: visible ? pill.width : 0
    implicitHeight: visible ? pill.height : 0

    Rectangle {
        id: pill
        width: row.implicitWidth + 16
        height: 26
        radius: height / 2
        color: WatchPartyPttLook.badgeFill

        Row {
            id: row
            anchors.centerIn: parent
            spacing: 4
            layoutDirection: Qt.RightToLeft
            // Persian runs right to left whether or not the page mirrors.
            LayoutMirroring.enabled: false
            AppIcon {
                name: "mic"
                size: 14
                color: WatchPartyPttLook.badgeText
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                id: label
                text: link.speakerText
                color: WatchPartyPttLook.badgeText
                font.family: Theme.fontFamily
                font.pixelSize: 12
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
}
