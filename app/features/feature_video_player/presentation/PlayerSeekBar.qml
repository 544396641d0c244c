import QtQuick
import Lunaveo

// The seek bar: elapsed time on the left, the track filling left to right,
// the duration on the right, whatever the text direction. A press or drag
// moves only the thumb; the release seeks once, a cancel not at all.
Item {
    id: bar
    property var engine: null
    property var player: null
    property var overlay: null
    readonly property real duration: engine ? engine.duration : 0
    // The page hands in the engine's position at most ten times a second;
    // alone, the bar reads the engine directly.
    property real position: engine ? engine.position : 0
    readonly property real bufferEnd: engine ? engine.bufferEnd : 0
    property bool dragging: false
    property real dragFraction: 0
    readonly property real playedFraction: dragging ? dragFraction
                                                    : (duration > 0 ? Math.max(0, Math.min(1, position / duration)) : 0)
    readonly property real bufferedFraction: duration > 0 ? Math.max(playedFraction, Math.min(1, bufferEnd / duration)) : 0
    readonly property real inset: 7

    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true
    implicitHeight: 36

    Text {
        id: elapsed
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        text: PlayerViewHelpers.formatPlaybackTime(bar.dragging ? bar.dragFraction * bar.duration : bar.position)
        color: "white"
        font.pixelSize: 12
    }
    Text {
        id: total
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        text: PlayerViewHelpers.formatPlaybackTime(bar.duration)
        color: "white"
        font.pixelSize: 12
        TapHandler { onTapped: if (bar.overlay) bar.overlay.showControlsBriefly() }
    }
    Item {
        id: track
        anchors.left: elapsed.right
        anchors.right: total.left
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        height: 20
        readonly property real usable: width - 2 * bar.inset

        Rectangle {
            x: bar.inset
            width: track.usable
            anchors.verticalCenter: parent.verticalCenter
            height: 4
            radius: 2
            color: "#40FFFFFF"
        }
        Rectangle {
            x: bar.inset + track.usable * bar.playedFraction
            width: track.usable * (bar.bufferedFraction - bar.playedFraction)
            visible: width > 0.5
            anchors.verticalCenter: parent.verticalCenter
            height: 4
            color: "#CCFFFFFF"
        }
        Rectangle {
            x: bar.inset
            width: track.usable * bar.playedFraction
            anchors.verticalCenter: parent.verticalCenter
            height: 4
            radius: 2
            color: "#D32F2F"
        }
        Rectangle {
            objectName: "seekThumb"
            width: 14
            height: 14
            radius: 7
            color: "#D32F2F"
            x: bar.inset + track.usable * bar.playedFraction - width / 2
            anchors.verticalCenter: parent.verticalCenter
        }
        MouseArea {
            anchors.fill: parent
            enabled: bar.duration > 0
            preventStealing: true
            function fractionAt(x) { return Math.max(0, Math.min(1, (x - bar.inset) / Math.max(1, track.usable))) }
            onPressed: (mouse) => {
                bar.dragFraction = fractionAt(mouse.x)
                bar.dragging = true
                if (bar.overlay) bar.overlay.setSeekDragging(true)
            }
            onPositionChanged: (mouse) => { if (bar.dragging) bar.dragFraction = fractionAt(mouse.x) }
            onReleased: {
                if (!bar.dragging) return
                bar.dragging = false
                if (bar.player) bar.player.commitSeek(Math.round(bar.dragFraction * bar.duration))
                if (bar.overlay) bar.overlay.setSeekDragging(false)
            }
            onCanceled: {
                bar.dragging = false
                if (bar.overlay) bar.overlay.setSeekDragging(false)
            }
        }
    }
}
