import QtQuick
import QtQuick.Layouts
import Lunaveo

// The bottom bar: the seek bar above a left-to-right row of the quality,
// subtitle and audio pickers and the episodes, next-episode and full-screen
// buttons.
Rectangle {
    id: bottomBar
    property var player: null
    property var engine: null
    // The engine's position as the page shows it.
    property real position: engine ? engine.position : 0
    property var overlay: null
    // The quality, subtitle and audio pickers' choices and what they do.
    property var pickers: null
    property bool isInline: false
    property bool compact: false

    implicitHeight: column.implicitHeight + 16
    gradient: Gradient {
        GradientStop { position: 0; color: "#00000000" }
        GradientStop { position: 1; color: "#CC000000" }
    }

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.bottomMargin: 8
        spacing: 2

        PlayerSeekBar {
            Layout.fillWidth: true
            engine: bottomBar.engine
            position: bottomBar.position
            player: bottomBar.player
            overlay: bottomBar.overlay
        }
        RowLayout {
            LayoutMirroring.enabled: false
            LayoutMirroring.childrenInherit: true
            Layout.fillWidth: true
            spacing: 4
            // The quality, subtitle and audio pickers: shrunk to fit when
            // compact, else a row that scrolls sideways.
            Flickable {
                id: pickerScroll
                Layout.fillWidth: true
                Layout.preferredHeight: pickerRow.height
                contentWidth: bottomBar.compact ? width : pickerRow.width
                interactive: !bottomBar.compact
                flickableDirection: Flickable.HorizontalFlick
                boundsBehavior: Flickable.DragOverBounds
                clip: true
                Row {
                    id: pickerRow
                    spacing: 4
                    transformOrigin: Item.Left
                    scale: bottomBar.compact && width > pickerScroll.width ? pickerScroll.width / width : 1
                    PlayerQuickPicker {
                        id: qualityPicker
                        objectName: "quality-picker"
                        readonly property string label: bottomBar.pickers ? bottomBar.pickers.qualityLabel : "Auto"
                        icon: "hd"
                        badge: PlayerViewHelpers.pickerBadge(label)
                        tooltip: "کیفیت: " + label
                        title: "کیفیت"
                        options: bottomBar.pickers ? bottomBar.pickers.qualityOptions : []
                        selected: label
                        compact: bottomBar.compact
                        overlay: bottomBar.overlay
                        onOptionSelected: (value) => bottomBar.pickers.chooseQuality(value)
                    }
                    PlayerQuickPicker {
                        objectName: "subtitle-picker"
                        icon: "subtitles"
                        tooltip: "زیرنویس"
                        title: "زیرنویس"
                        options: bottomBar.pickers ? bottomBar.pickers.subtitleOptions : []
                        selected: bottomBar.pickers ? bottomBar.pickers.subtitleValue : undefined
                        footerLabel: !bottomBar.isInline && bottomBar.player && bottomBar.player.settingsPanelAvailable ? "تنظیمات زیرنویس" : ""
                        footerIcon: "settings"
                        compact: bottomBar.compact
                        overlay: bottomBar.overlay
                        onOptionSelected: (value) => bottomBar.pickers.chooseSubtitle(value)
                        onFooter: bottomBar.player.openSubtitleTools()
                    }
                    PlayerQuickPicker {
                        objectName: "audio-picker"
                        readonly property string label: bottomBar.pickers ? bottomBar.pickers.audioLabel : "پیش‌فرض"
                        icon: "volume_up"
                        badge: PlayerViewHelpers.pickerBadge(label)
                        tooltip: "صدا: " + label
                        title: "صدا"
                        options: bottomBar.pickers ? bottomBar.pickers.audioOptions : []
                        selected: bottomBar.pickers ? bottomBar.pickers.audioValue : undefined
                        compact: bottomBar.compact
                        overlay: bottomBar.overlay
                        onOptionSelected: (value) => bottomBar.pickers.chooseAudio(value)
                    }
                }
            }
            // While the seasons load, a spinner in the episodes button's place.
            Item {
                visible: bottomBar.player && !bottomBar.isInline ? bottomBar.player.episodesOffered && bottomBar.player.episodesLoading === true : false
                implicitWidth: bottomBar.compact ? 32 : 40
                implicitHeight: implicitWidth
                ProgressRing { anchors.centerIn: parent; width: 14; height: 14; lineWidth: 2; color: "white" }
            }
            PlayerIconButton {
                objectName: "episodesButton"
                visible: bottomBar.player && !bottomBar.isInline ? bottomBar.player.episodesOffered && bottomBar.player.episodesLoading !== true : false
                icon: "video_library"
                tooltip: "قسمت‌ها و فصل‌ها"
                active: bottomBar.player ? bottomBar.player.episodePanelOpen : false
                compact: bottomBar.compact
                onTapped: bottomBar.player.toggleEpisodes()
            }
            PlayerIconButton {
                visible: bottomBar.player ? bottomBar.player.canPlayNext : false
                icon: "skip_next"
                tooltip: "قسمت بعدی"
                compact: bottomBar.compact
                onTapped: bottomBar.player.playNextEpisode()
            }
            PlayerIconButton {
                readonly property bool full: bottomBar.player ? bottomBar.player.isDesktopFullscreen : false
                visible: !bottomBar.isInline && !bottomBar.compact
                icon: full ? "fullscreen_exit" : "fullscreen"
                tooltip: full ? "خروج تمام‌صفحه" : "تمام‌صفحه"
                compact: bottomBar.compact
                onTapped: bottomBar.player.toggleFullscreen()
            }
        }
    }
}
