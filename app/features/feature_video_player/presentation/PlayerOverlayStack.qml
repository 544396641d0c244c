import QtQuick
import Lunaveo

// What lies over the picture: the watermark, the controls (top bar, centre
// transport, bottom bar) that come with the pointer and go 2 s after it
// rests, the thin progress line while they are hidden, the resume prompt,
// the end screen's countdown, the buffering line and, while the controls are
// locked, nothing but the unlock pill. Texts and panels read right to left;
// the seek bar, the progress line and the transport do not mirror.
Item {
    id: stack
    property var player: null
    property var engine: null
    property var overlay: null
    property var display: null
    property var session: null
    property var settings: null
    property var skip: null
    // The bottom bar's quality, subtitle and audio pickers.
    property var pickers: null
    property bool isInline: false
    property bool pipActive: false
    signal back()

    readonly property bool locked: display ? display.controlsLocked : false
    readonly property bool controlsShown: overlay ? overlay.controlsVisible : true
    readonly property bool buffering: engine ? engine.buffering : false
    // The engine's position at most ten times a second.
    readonly property real position: viewPosition.position
    readonly property bool earlyBuffering: buffering && engine && position <= 10999
    PlayerViewPosition { id: viewPosition; engine: stack.engine }
    // A side panel (settings or episodes) beside the picture.
    readonly property bool sidePanelOpen: player !== null && (player.episodePanelOpen === true || player.settingsPanelOpen === true)
    readonly property bool countdown: session ? session.autoNextVisible : false

    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    // The watermark: a faint, tilted part of the viewer's id.
    Text {
        readonly property string mark: PlayerViewHelpers.watermark()
        visible: mark.length > 0
        text: mark
        color: "#0AFFFFFF"
        font.pixelSize: 11
        font.weight: Font.Medium
        font.letterSpacing: 1.5
        rotation: -20
        LayoutMirroring.enabled: false
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.rightMargin: 14
        anchors.bottomMargin: 72
    }

    // The thin progress line while the controls are hidden.
    Item {
        visible: !stack.locked && !stack.controlsShown && !stack.countdown
        LayoutMirroring.enabled: false
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 3
        readonly property real total: Math.max(stack.engine ? stack.engine.duration : 0, 1)
        readonly property real played: Math.min(1, Math.max(0, stack.position / total))
        readonly property real buffered: Math.min(1, Math.max(played, (stack.engine ? stack.engine.bufferEnd : 0) / total))
        Rectangle { anchors.fill: parent; color: "#40FFFFFF" }
        Rectangle { x: parent.width * parent.played; width: parent.width * (parent.buffered - parent.played); height: 3; color: "#CCFFFFFF" }
        Rectangle { width: parent.width * parent.played; height: 3; color: "#D32F2F" }
    }

    // The controls.
    Item {
        id: controls
        objectName: "playerControls"
        anchors.fill: parent
        visible: opacity > 0
        opacity: !stack.locked && stack.controlsShown ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 280 } }

        PlayerTopBar {
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.right: parent.right
            player: stack.player
            display: stack.display
            pipActive: stack.pipActive
            isInline: stack.isInline
            compact: stack.isInline || stack.sidePanelOpen
            onBack: stack.back()
        }
        PlayerCenterTransport {
            anchors.centerIn: parent
            visible: !stack.earlyBuffering
            player: stack.player
            engine: stack.engine
            step: stack.settings ? stack.settings.skipSeconds : 10
            showEpisodes: stack.player ? stack.player.hasEpisodes && !stack.sidePanelOpen : false
        }
        PlayerBottomBar {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            player: stack.player
            engine: stack.engine
            position: stack.position
            overlay: stack.overlay
            pickers: stack.pickers
            isInline: stack.isInline
            // Compact beside a side panel or inline.
            compact: stack.isInline || stack.sidePanelOpen
        }
    }

    // The end screen while the next episode counts down, over the controls:
    // the centre transport would otherwise stand on its buttons.
    PlayerEndScreen {
        objectName: "endScreen"
        anchors.fill: parent
        visible: !stack.locked && stack.countdown
        posterUrl: stack.player && stack.player.posterUrl ? stack.player.posterUrl : ""
        nextTitle: stack.player && stack.player.nextEpisodeTitle ? stack.player.nextEpisodeTitle : ""
        seconds: stack.session ? stack.session.autoNextSeconds : 0
        hasNextEpisode: stack.player ? stack.player.canPlayNext === true : false
        onPlayNow: stack.player.playNextEpisode()
        onCancel: stack.player.cancelAutoNext()
        onReplay: stack.player.replay()
        onDetails: stack.back()
    }

    // The resume prompt, 16 from the left and 100 above the bottom; its
    // 5 s timer runs from when it shows.
    Loader {
        objectName: "resumePrompt"
        active: stack.player !== null && stack.player.showResumeButton
        visible: !stack.locked
        LayoutMirroring.enabled: false
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.leftMargin: 16
        anchors.bottomMargin: 100
        width: 180
        height: 60
        sourceComponent: ResumePlaybackButton {
            positionText: stack.player ? PlayerViewHelpers.resumePositionText(stack.player.resumeTargetSec) : ""
            onResume: stack.player.resumePlayback()
            onDismiss: stack.player.hideResumeButton()
        }
    }

    // The next-episode prompt, in the resume prompt's place.
    Loader {
        objectName: "nextEpisodePrompt"
        active: stack.player !== null && stack.player.showNextEpisodeButton === true
        visible: !stack.locked
        LayoutMirroring.enabled: false
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.leftMargin: 16
        anchors.bottomMargin: 100
        sourceComponent: NextEpisodeButton {
            title: stack.player.nextEpisodeTitle || ""
            onPlayNext: stack.player.playNextEpisode()
            onDismiss: stack.player.hideNextEpisodeButton()
        }
    }

    // The skip chip, 24 from the left and 120 above the bottom.
    PlayerSkipChip {
        objectName: "skipChip"
        readonly property bool intro: stack.skip ? stack.skip.showSkipIntro : false
        readonly property bool recap: stack.skip ? stack.skip.showSkipRecap : false
        visible: !stack.locked && (intro || recap)
        LayoutMirroring.enabled: false
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.leftMargin: 24
        anchors.bottomMargin: 120
        label: intro ? "رد کردن تیتراژ" : "رد کردن خلاصه"
        onTapped: stack.player.skipIntroOrRecap()
    }

    // The seek ripple of the step seeks.
    PlayerSeekRippleOverlay {
        anchors.fill: parent
        visible: !stack.locked
        overlay: stack.overlay
    }

    // The weak-network notice along the top.
    PlayerNetworkBanner {
        objectName: "networkBanner"
        visible: !stack.locked && stack.session !== null && stack.session.weakNetwork === true
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.topMargin: 8
    }

    // The buffering line along the top, with a spinner in the first seconds.
    Item {
        anchors.fill: parent
        visible: stack.buffering
        Rectangle {
            id: bufferLine
            anchors.top: parent.top
            height: 2
            width: parent.width / 3
            color: "#D32F2F"
            SequentialAnimation on x {
                running: stack.buffering
                loops: Animation.Infinite
                NumberAnimation { from: -bufferLine.width; to: stack.width; duration: 1200 }
            }
        }
        Rectangle {
            visible: stack.earlyBuffering
            anchors.centerIn: parent
            width: 64
            height: 64
            radius: 16
            color: "#99000000"
            ProgressRing { anchors.centerIn: parent; width: 28; height: 28 }
        }
    }

    // The locked form: everything absorbed but the unlock pill.
    MouseArea {
        anchors.fill: parent
        visible: stack.locked
        hoverEnabled: true
        acceptedButtons: Qt.AllButtons
        onWheel: (wheel) => wheel.accepted = true
    }
    Rectangle {
        visible: stack.locked
        LayoutMirroring.enabled: false
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.margins: 12
        radius: 22
        height: 44
        width: pillRow.implicitWidth + 28
        color: "#B3000000"
        Row {
            id: pillRow
            anchors.centerIn: parent
            spacing: 6
            LayoutMirroring.enabled: true
            PlayerIcon { name: "lock_open"; color: "#D32F2F"; size: 20; anchors.verticalCenter: parent.verticalCenter }
            Text { text: "باز کردن قفل"; color: "white"; font.pixelSize: 14; anchors.verticalCenter: parent.verticalCenter }
        }
        Accessible.role: Accessible.Button
        Accessible.name: "باز کردن قفل کنترل‌ها"
        TapHandler {
            onTapped: {
                stack.display.toggleControlsLock()
                stack.overlay.showControlsBriefly()
            }
        }
    }
}
