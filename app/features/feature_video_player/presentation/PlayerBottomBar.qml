import QtQuick
import QtQuick.Layouts
import Lunaveo

// The bottom bar: the seek bar above a left-to-right row of the quality
// badge and the episodes, next-episode and full-screen buttons.
Rectangle {
    id: bottomBar
    property var player: null
    property var engine: null
    property var overlay: null
    property var settings: null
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
            player: bottomBar.player
            overlay: bottomBar.overlay
        }
        RowLayout {
            LayoutMirroring.enabled: false
            LayoutMirroring.childrenInherit: true
            Layout.fillWidth: true
            spacing: 4
            // The quality now playing (its picker list comes with the
            // settings panel).
            Rectangle {
                readonly property string label: PlayerViewHelpers.pickerBadge(PlayerViewHelpers.qualityLabel(bottomBar.player))
                visible: label.length > 0
                radius: 4
                color: "#33FFFFFF"
                implicitWidth: qualityText.implicitWidth + 12
                implicitHeight: 22
                Text {
                    id: qualityText
                    anchors.centerIn: parent
                    text: parent.label
                    color: "white"
                    font.pixelSize: 11
                    font.bold: true
                }
            }
            Item { Layout.fillWidth: true }
            PlayerIconButton {
                visible: bottomBar.player ? bottomBar.player.hasEpisodes : false
                icon: "video_library"
                tooltip: "قسمتها"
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
                visible: !bottomBar.isInline
                icon: bottomBar.player && bottomBar.player.isDesktopFullscreen ? "fullscreen_exit" : "fullscreen"
                tooltip: "تمام صفحه"
                compact: bottomBar.compact
                onTapped: bottomBar.player.toggleFullscreen()
            }
        }
    }
}
