import QtQuick
import Lunaveo

// The subtitle tools: load an external file (and remove it while one is
// recorded), the sync, style and encoding pages, and reload the file.
Column {
    id: tools
    property PlayerSettingsHostState host: null
    readonly property var settings: host ? host.settings : null

    width: parent ? parent.width : 0
    Rectangle { width: parent.width; height: 1; color: "#1FFFFFFF" }
    PlayerSettingsSectionTitle { text: "ابزارها" }
    PlayerSettingsNavTile {
        objectName: "toolsLoad"
        icon: "file_upload"
        title: "بارگذاری زیرنویس خارجی"
        onTapped: tools.host.pickExternalSubtitle()
    }
    DsPressable {
        objectName: "toolsRemove"
        visible: tools.settings !== null && tools.settings.hasExternalSubtitle
        width: parent.width
        height: 48
        Row {
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            spacing: 14
            PlayerIcon { name: "delete"; size: 22; color: PlayerSettingsKit.muted; anchors.verticalCenter: parent.verticalCenter }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "حذف زیرنویس خارجی"
                color: PlayerSettingsKit.muted
                font.pixelSize: 15
            }
        }
        onTapped: tools.settings.removeExternalSubtitle()
    }
    PlayerSettingsNavTile {
        objectName: "toolsSync"
        icon: "sync"
        title: "همگام‌سازی"
        subtitle: tools.settings ? PlayerSettingsKit.formatSubtitleDelayShort(tools.settings.subtitleSyncOffset) : ""
        onTapped: tools.host._push(PlayerSettingsRoutes.Route.subtitleSync)
    }
    PlayerSettingsNavTile {
        objectName: "toolsStyle"
        icon: "text_fields"
        title: "ظاهر زیرنویس"
        onTapped: tools.host._push(PlayerSettingsRoutes.Route.subtitleStyle)
    }
    PlayerSettingsNavTile {
        objectName: "toolsEncoding"
        icon: "translate"
        title: "Encoding / فارسی-عربی"
        onTapped: tools.host._push(PlayerSettingsRoutes.Route.subtitleEncoding)
    }
    DsPressable {
        objectName: "toolsReload"
        width: parent.width
        height: 48
        Row {
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            spacing: 14
            PlayerIcon { name: "refresh"; size: 22; color: "#E6FFFFFF"; anchors.verticalCenter: parent.verticalCenter }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "بارگذاری مجدد"
                color: "white"
                font.pixelSize: 15
            }
        }
        onTapped: tools.host.reloadExternalSubtitle()
    }
}
