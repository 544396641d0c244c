import QtQuick
import Lunaveo

// The centre transport, left to right whatever the text direction: previous
// episode, back by the skip step, play/pause, forward, next episode.
Row {
    id: transport
    property var player: null
    property var engine: null
    property int step: 10
    property bool showEpisodes: false

    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true
    spacing: 28

    PlayerIconButton {
        visible: transport.showEpisodes
        anchors.verticalCenter: parent.verticalCenter
        icon: "skip_previous"
        tooltip: "قسمت قبلی"
        iconSize: 26
        enabled: transport.player ? transport.player.canPlayPrevious : false
        opacity: enabled ? 1 : 0.3
        onTapped: transport.player.playPreviousEpisode()
    }
    PlayerIconButton {
        anchors.verticalCenter: parent.verticalCenter
        icon: "replay_10"
        tooltip: transport.step + " ثانیه عقب"
        iconSize: 30
        onTapped: if (transport.player) transport.player.skipBy(-transport.step)
    }
    Rectangle {
        width: 72
        height: 72
        radius: 36
        color: "#66000000"
        PlayerIcon {
            anchors.centerIn: parent
            name: transport.engine && transport.engine.playing ? "pause" : "play_arrow"
            size: 44
        }
        TapHandler { onTapped: if (transport.player) transport.player.togglePlayPause() }
        Accessible.role: Accessible.Button
        Accessible.name: transport.engine && transport.engine.playing ? "توقف" : "پخش"
    }
    PlayerIconButton {
        anchors.verticalCenter: parent.verticalCenter
        icon: "forward_10"
        tooltip: transport.step + " ثانیه جلو"
        iconSize: 30
        onTapped: if (transport.player) transport.player.skipBy(transport.step)
    }
    PlayerIconButton {
        visible: transport.showEpisodes
        anchors.verticalCenter: parent.verticalCenter
        icon: "skip_next"
        tooltip: "قسمت بعدی"
        iconSize: 26
        enabled: transport.player ? transport.player.canPlayNext : false
        opacity: enabled ? 1 : 0.3
        onTapped: transport.player.playNextEpisode()
    }
}
