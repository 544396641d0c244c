import QtQuick
import Lunaveo

// The player page: the picture of the page's engine on black with what lies
// over it (subtitles, gestures, feedback, controls) and the page's keys.
Rectangle {
    id: playerPage
    property var page: ({})
    property bool isInline: false
    readonly property alias state_: state
    readonly property alias surface: picture.surface
    // In picture-in-picture the picture shows with its subtitles only.
    readonly property bool pipActive: state.pip !== null && state.pip.isActive

    color: "black"
    // The page takes the keyboard focus when it opens (the player's keys
    // are bound on it); a held key repeats its command. Focus alone would
    // stay inside the navigator's stack, which itself has none, so the page
    // asks for the window's active focus.
    focus: true
    Keys.onPressed: (event) => { event.accepted = keyboard.handleKey(event.key, event.modifiers) }

    Component.onCompleted: {
        FirstFrameGate.release()
        forceActiveFocus()
    }
    Component.onDestruction: state.dispose()

    FeatureNewVideoPlayerState {
        id: state
        isInline: playerPage.isInline
        page: playerPage.page
        lifecycleWindow: playerPage.Window.window
    }

    // The hover layer: the pointer entering or moving shows the controls
    // (they hide 2 s after it rests); leaving the window hides them at once.
    // The scene repeats the last hover on every frame it draws, so only a
    // point that moved counts as movement.
    HoverHandler {
        property point lastPoint: Qt.point(-1, -1)
        onPointChanged: {
            const at = point.scenePosition
            if (!hovered || (at.x === lastPoint.x && at.y === lastPoint.y))
                return
            lastPoint = at
            if (state.overlay)
                state.overlay.showControlsBriefly()
        }
        onHoveredChanged: {
            if (hovered)
                return
            lastPoint = Qt.point(-1, -1)
            if (state.overlay)
                state.overlay.hideControls()
        }
    }

    PlayerKeyboard {
        id: keyboard
        player: state.player
    }

    // The side panel beside the picture (below it in a window taller than
    // wide): settings over episodes, none while inline.
    readonly property bool portrait: height > width
    readonly property int sidePanel: {
        if (isInline || !state.player)
            return 0
        if (state.player.settingsPanelOpen)
            return 1
        return state.player.episodePanelOpen && state.player.showEpisodesEntry ? 2 : 0
    }
    readonly property real slotWidth: portrait ? width : PlayerViewHelpers.sidePanelWidth(sidePanel, width)
    readonly property real slotHeight: portrait && sidePanel !== 0
                                       ? Math.max(height - PlayerViewHelpers.portraitVideoHeight(width, height, height), 0)
                                       : height

    // The video area: the picture and what lies over it.
    Item {
        id: videoArea
        objectName: "videoArea"
        x: 0
        y: 0
        width: playerPage.portrait ? playerPage.width : playerPage.width - sideSlot.width
        height: playerPage.portrait ? playerPage.height - sideSlot.height : playerPage.height

        // The picture: aspect mode, zoom and colour filter.
        PlayerVideoSurface {
            id: picture
            anchors.fill: parent
            engine: state.engine
            display: state.display
            onFirstFrameDrawn: state.onFirstFrame()
        }

        PlayerGestureLayer {
            anchors.fill: parent
            visible: !playerPage.pipActive
            engine: state.engine
            overlay: state.overlay
            display: state.display
            settings: state.settings
            onSwipeDown: if (!playerPage.isInline) Router.back()
        }

        PlayerSubtitleOverlay {
            objectName: "subtitleOverlay"
            anchors.fill: parent
            engine: state.engine
            settings: state.settings
        }

        PlayerGestureHud {
            anchors.fill: parent
            visible: !playerPage.pipActive
            overlay: state.overlay
        }

        // The zoom chip: bright just after each zoom change, faint while the
        // picture stays zoomed; a tap then resets the zoom.
        PlayerZoomIndicatorState {
            id: zoomChip
            display: state.display
        }
        Connections {
            target: state.display
            function onDisplayChanged() { zoomChip.observe(state.display.zoom) }
        }
        Rectangle {
            visible: zoomChip.shown && !playerPage.pipActive
            anchors.top: parent.top
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.topMargin: 10
            radius: 10
            width: zoomText.implicitWidth + 20
            height: 24
            color: zoomChip.zoomed ? "#47000000" : "#73000000"
            opacity: zoomChip.active ? 0.95 : 0.38
            Behavior on opacity { NumberAnimation { duration: 280; easing.type: Easing.InOutQuad } }
            Text {
                id: zoomText
                anchors.centerIn: parent
                text: zoomChip.text
                color: zoomChip.zoomed ? "#D1FFFFFF" : "white"
                font.pixelSize: 12
            }
            TapHandler {
                enabled: zoomChip.zoomed
                onTapped: zoomChip.tap()
            }
        }

        PlayerOverlayStack {
            anchors.fill: parent
            visible: !playerPage.pipActive
            pipActive: playerPage.pipActive
            player: state.player
            engine: state.engine
            overlay: state.overlay
            display: state.display
            session: state.session
            settings: state.settings
            skip: state.skip
            pickers: state.pickers
            isInline: playerPage.isInline
            onBack: if (!state.player || !state.player.handleBack()) Router.back()
        }

        // Over the seek bar, for a party guest without control rights; read
        // again whenever the controls come or go.
        WatchPartySeekBarLock {
            objectName: "partySeekBarLock"
            visible: !playerPage.pipActive && !playerPage.isInline
            locked: state.player !== null && state.overlay !== null && state.overlay.controlsVisible
                    && state.player.partySeekLocked()
            onRefused: if (state.player) state.player.refusePartySeek()
        }

        // The ad layer: the app's custom ad view over the whole video area
        // while a pre-roll ad is set.
        Loader {
            id: adLayer
            objectName: "adLayer"
            anchors.fill: parent
            readonly property var config: state.player ? state.player.adConfigMap : ({})
            active: state.player !== null && state.player.adView !== "" && Object.keys(config).length > 0
            source: active ? state.player.adView : ""
            onLoaded: {
                item.adConfig = Qt.binding(() => adLayer.config)
                item.sessionId = Qt.binding(() => state.player ? state.player.adSessionId : "")
                item.finished.connect(() => { if (state.player) state.player.onCustomAdFinished() })
            }
        }

        // The watch party's layer over the video area, while neither inline
        // nor in full screen.
        Loader {
            id: partyLayer
            objectName: "partyLayer"
            anchors.fill: parent
            active: state.player !== null && state.player.partyOverlayView !== "" && !playerPage.isInline
                    && !state.player.isDesktopFullscreen
            source: active ? state.player.partyOverlayView : ""
            onLoaded: item.player = Qt.binding(() => state.player)
        }

        PlayerDesktopDropLayer {
            anchors.fill: parent
            visible: !playerPage.pipActive
            engine: state.engine
        }
    }


    // The side panel's slot: it grows and shrinks over 260 ms from the right
    // edge (from the top when the window is taller than wide); a panel that
    // appears fades in while sliding into place.
    Item {
        id: sideSlot
        objectName: "sidePanelSlot"
        clip: true
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        LayoutMirroring.enabled: false
        width: playerPage.portrait ? playerPage.width : (playerPage.sidePanel !== 0 ? playerPage.slotWidth : 0)
        height: playerPage.portrait ? (playerPage.sidePanel !== 0 ? playerPage.slotHeight : 0) : playerPage.height
        Behavior on width { enabled: !playerPage.portrait; NumberAnimation { duration: 260; easing.type: Easing.OutCubic } }
        Behavior on height { enabled: playerPage.portrait; NumberAnimation { duration: 260; easing.type: Easing.OutCubic } }

        // A panel that appears fades in over 240 ms while sliding 18 units
        // into place (14 when it comes from the top).
        component SidePanelLoader: Loader {
            id: panel
            property bool fromTop: false
            opacity: 0
            onLoaded: appear.restart()
            ParallelAnimation {
                id: appear
                NumberAnimation { target: panel; property: "opacity"; from: 0; to: 1; duration: 240; easing.type: Easing.OutCubic }
                NumberAnimation {
                    target: panel
                    property: panel.fromTop ? "y" : "x"
                    from: panel.fromTop ? 14 : 18
                    to: 0
                    duration: 240
                    easing.type: Easing.OutCubic
                }
            }
        }

        // The settings panel, when the app has one.
        SidePanelLoader {
            objectName: "settingsPanel"
            fromTop: playerPage.portrait
            width: playerPage.portrait ? playerPage.width : playerPage.slotWidth
            height: playerPage.portrait ? playerPage.slotHeight : playerPage.height
            active: playerPage.sidePanel === 1 && state.player !== null && state.player.settingsPanelView !== ""
            source: active ? state.player.settingsPanelView : ""
            onLoaded: item.player = Qt.binding(() => playerPage.state_.player)
            // The player's keys come back to the page with the panel gone.
            onActiveChanged: if (!active) playerPage.forceActiveFocus()
        }

        SidePanelLoader {
            id: episodesPanel
            fromTop: playerPage.portrait
            width: playerPage.portrait ? playerPage.width : playerPage.slotWidth
            height: playerPage.portrait ? playerPage.slotHeight : playerPage.height
            active: playerPage.sidePanel === 2
            sourceComponent: PlayerEpisodesPanel {
                entries: playerPage.state_.player ? playerPage.state_.player.episodeEntries : null
                currentIndex: playerPage.state_.player ? playerPage.state_.player.episodeIndex : 0
                switching: playerPage.state_.player ? playerPage.state_.player.switchingEpisode : false
                safeTop: !playerPage.portrait
                onPlay: (index) => playerPage.state_.player.playEpisodeAt(index)
                onClose: playerPage.state_.player.closeEpisodePanel()
            }
        }
    }
}
