import QtQuick
import Lunaveo

// The lobby's inline player, a black 16:9 panel centred in its slot: the
// session's error with a retry, a ring while the playback is prepared, or
// the player page in its embedded form with a veil while it prepares again
// and a small ring until the playback is ready.
Item {
    id: inline
    property string partyId: ""
    // The lobby's page, which the embedded player stands in.
    property var page: ({})
    // The party's session controller.
    property WatchPartyController session: null
    readonly property bool showsError: session !== null && session.inlineError !== ""
    readonly property bool showsPlayer: session !== null && !showsError && session.hasInlineArgs
                                        && session.inlinePlayerView !== ""
    // A party change makes a new player.
    readonly property string playerKey: "wp-inline-" + partyId

    component PreparingNote: Column {
        spacing: 8
        ProgressRing { anchors.horizontalCenter: parent.horizontalCenter; width: 28; height: 28 }
        MyText {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "در حال آماده‌سازی پخش…"
            size: 13
            color: Qt.rgba(1, 1, 1, 0.8)
        }
    }

    Rectangle {
        id: panel
        objectName: "inlinePlayerPanel"
        anchors.centerIn: parent
        width: Math.min(parent.width, parent.height * 16 / 9)
        height: width * 9 / 16
        color: "black"
        radius: inline.showsPlayer ? 12 : 0
        clip: true

        Column {
            objectName: "inlinePlayerError"
            visible: inline.showsError
            anchors.centerIn: parent
            width: parent.width - 32
            spacing: 8
            AppIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: "error_outline"
                size: 36
                color: "#FF6B6B"
            }
            MyText {
                width: parent.width
                textAlign: Text.AlignHCenter
                text: inline.session.inlineError
                size: 13
                color: "white"
            }
            DsPressable {
                objectName: "inlinePlayerRetry"
                anchors.horizontalCenter: parent.horizontalCenter
                width: retryText.implicitWidth + 24
                height: 36
                onTapped: inline.session.retryInlinePlayback()
                MyText {
                    id: retryText
                    anchors.centerIn: parent
                    text: "تلاش مجدد"
                    size: 14
                    fontWeight: Font.Bold
                    color: "#FF6B6B"
                }
            }
        }

        PreparingNote {
            objectName: "inlinePlayerPreparing"
            visible: !inline.showsError && !inline.showsPlayer
            anchors.centerIn: parent
        }

        Loader {
            id: player
            anchors.fill: parent
            active: false
            function rebuild() {
                active = false
                if (!inline.showsPlayer)
                    return
                setSource(inline.session.inlinePlayerView, { isInline: true, page: inline.page })
                active = true
            }
            onLoaded: item.objectName = inline.playerKey
        }

        // While the session prepares the playback again.
        Rectangle {
            objectName: "inlinePlayerVeil"
            anchors.fill: parent
            visible: inline.showsPlayer && inline.session.inlinePreparing
            color: Qt.rgba(0, 0, 0, 0.72)
            PreparingNote { anchors.centerIn: parent }
        }

        Rectangle {
            objectName: "inlinePlayerWaiting"
            anchors.centerIn: parent
            visible: inline.showsPlayer && !inline.session.inlinePreparing && !inline.session.playbackReady
            width: 44
            height: 44
            radius: 22
            color: Qt.rgba(0, 0, 0, 0.45)
            ProgressRing { anchors.centerIn: parent; width: 28; height: 28 }
        }
    }

    // A full player page took the embedded player's engine and has closed:
    // a new player, which the party binds and aligns again.
    Connections {
        target: inline.session
        function onInlinePlayerGenerationChanged() { player.rebuild() }
    }

    onShowsPlayerChanged: player.rebuild()
    onPlayerKeyChanged: player.rebuild()
    Component.onCompleted: player.rebuild()
}
