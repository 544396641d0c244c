import QtQuick
import QtQuick.Controls
import Lunaveo

// The party over the player's video, laid out as seen (the sides are the
// screen's): at the top the banners, the member strip and the control row
// (the host's buttons at the left or the guest's line, the chat button with
// its preview at the right); at the bottom, 120 above the edge, the
// push-to-talk place at the left and the reactions at the right. Reactions
// float over the whole video area.
WatchPartyReactionFloatHost {
    id: body
    objectName: "watchPartyOverlayBody"
    property var engine: null
    // The player's top bar keeps its place above the band.
    property real topInset: 76
    readonly property alias bodyState: bodyState

    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true

    WatchPartyOverlayBodyState {
        id: bodyState
        engine: body.engine
    }

    // The remote voice keeps playing while the overlay is up.
    WatchPartyLobbyVoiceSink { objectName: "overlayVoiceSink" }

    component PartyBanner: Rectangle {
        id: banner
        property string text: ""
        property string icon: ""
        property bool ring: false
        visible: text.length > 0
        anchors.right: parent ? parent.right : undefined
        width: Math.min(parent ? parent.width : 0, bannerRow.implicitWidth + 24)
        height: 34
        radius: 17
        Row {
            id: bannerRow
            anchors.centerIn: parent
            spacing: 8
            layoutDirection: Qt.RightToLeft
            ProgressRing {
                visible: banner.ring
                width: 16
                height: 16
                anchors.verticalCenter: parent.verticalCenter
            }
            AppIcon {
                visible: banner.icon.length > 0
                name: banner.icon
                size: 18
                color: "white"
                anchors.verticalCenter: parent.verticalCenter
            }
            MyText {
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, banner.parent ? banner.parent.width - 64 : implicitWidth)
                text: banner.text
                size: 13
                color: "white"
                maxLines: 1
            }
        }
    }

    component OverlayRoundButton: DsPressable {
        id: roundButton
        property string icon: ""
        property string tip: ""
        width: 44
        height: 44
        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: Qt.rgba(0, 0, 0, 0.55)
            border.color: Qt.rgba(1, 1, 1, 0.16)
        }
        AppIcon {
            anchors.centerIn: parent
            name: roundButton.icon
            size: 24
            color: "white"
        }
        HoverHandler { id: roundHover }
        ToolTip.visible: roundHover.hovered && tip.length > 0
        ToolTip.text: tip
    }

    Column {
        id: topBand
        x: 12
        y: body.topInset
        width: body.width - 24
        spacing: 6

        PartyBanner {
            objectName: "overlayWaitingBanner"
            text: bodyState.waitingText
            ring: true
            color: "#CCB26A00"
        }
        PartyBanner {
            objectName: "overlaySpeakingBanner"
            text: bodyState.speakingText
            icon: "mic"
            color: "#CC1565C0"
        }
        PartyBanner {
            objectName: "overlayLeftPlaybackBanner"
            text: bodyState.leftPlaybackText
            icon: "exit_to_app"
            color: "#CCD84315"
        }

        // The members, right to left; only the avatars take the pointer.
        Item {
            width: parent.width
            height: 52
            ListView {
                id: strip
                objectName: "overlayMemberStrip"
                anchors.right: parent.right
                width: Math.min(contentWidth, parent.width)
                height: parent.height
                orientation: ListView.Horizontal
                layoutDirection: Qt.RightToLeft
                spacing: 8
                interactive: contentWidth > parent.width
                clip: true
                model: bodyState.members
                delegate: Item {
                    required property string initial
                    required property string name
                    required property string stripLabel
                    required property bool isOnline
                    required property bool isBuffering
                    width: 44
                    height: 52
                    Rectangle {
                        id: avatar
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 34
                        height: 34
                        radius: 17
                        color: isOnline ? "#2E7D32" : "#616161"
                        border.color: Qt.rgba(1, 1, 1, 0.25)
                        MyText {
                            anchors.centerIn: parent
                            text: initial
                            size: 14
                            fontWeight: Font.Bold
                            color: "white"
                            textAlign: Text.AlignHCenter
                        }
                        ProgressRing {
                            visible: isBuffering
                            width: 14
                            height: 14
                            anchors.right: parent.right
                            anchors.bottom: parent.bottom
                            anchors.rightMargin: -3
                            anchors.bottomMargin: -3
                        }
                    }
                    MyText {
                        anchors.top: avatar.bottom
                        anchors.topMargin: 2
                        width: parent.width
                        text: stripLabel
                        size: 10
                        color: Qt.rgba(1, 1, 1, 0.85)
                        textAlign: Text.AlignHCenter
                        maxLines: 1
                    }
                    HoverHandler { id: memberHover }
                    ToolTip.visible: memberHover.hovered
                    ToolTip.text: name
                }
            }
        }

        // The host's playback buttons or the guest's line at the left; the
        // chat button and the preview under it at the right.
        Item {
            objectName: "overlayControlRow"
            visible: bodyState.hasSession
            width: parent.width
            height: Math.max(controls.height, chatColumn.height)

            Item {
                id: controls
                anchors.left: parent.left
                width: parent.width - chatColumn.width - 12
                height: 44
                Row {
                    objectName: "overlayPlaybackButtons"
                    visible: bodyState.showPlaybackButtons
                    spacing: 8
                    OverlayRoundButton {
                        objectName: "overlayRewind"
                        icon: "replay_10"
                        tip: "۱۰ ثانیه عقب"
                        onTapped: bodyState.seekBy(-10)
                    }
                    OverlayRoundButton {
                        objectName: "overlayPlayPause"
                        icon: bodyState.playing ? "pause" : "play_arrow"
                        tip: bodyState.playing ? "توقف" : "پخش"
                        onTapped: bodyState.togglePlayPause()
                    }
                    OverlayRoundButton {
                        objectName: "overlayForward"
                        icon: "forward_10"
                        tip: "۱۰ ثانیه جلو"
                        onTapped: bodyState.seekBy(10)
                    }
                }
                Rectangle {
                    visible: !bodyState.showPlaybackButtons
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(parent.width, guestLine.implicitWidth + 20)
                    height: 28
                    radius: 14
                    color: Qt.rgba(0, 0, 0, 0.5)
                    MyText {
                        id: guestLine
                        objectName: "overlayGuestLine"
                        anchors.centerIn: parent
                        text: bodyState.guestLine
                        size: 12
                        color: bodyState.guestLineAmber ? "#FFC107" : Qt.rgba(1, 1, 1, 0.85)
                        maxLines: 1
                    }
                }
            }

            Column {
                id: chatColumn
                anchors.right: parent.right
                width: Math.max(44, previewSlot.width)
                spacing: 6
                OverlayRoundButton {
                    objectName: "overlayChatButton"
                    anchors.right: parent.right
                    icon: "chat_bubble_outline"
                    tip: "چت اتاق"
                    onTapped: bodyState.openChat()
                }
                // The preview fades in as each new message takes its place
                // and fades out when it goes.
                Item {
                    id: previewSlot
                    anchors.right: parent.right
                    width: bubble.width
                    height: bubble.height
                    opacity: 0
                    visible: opacity > 0
                    states: State {
                        name: "shown"
                        when: bodyState.preview.hasPreview
                        PropertyChanges { target: previewSlot; opacity: 1 }
                    }
                    transitions: [
                        Transition { to: "shown"; NumberAnimation { property: "opacity"; duration: 220; easing.type: Easing.OutCubic } },
                        Transition { from: "shown"; NumberAnimation { property: "opacity"; duration: 220; easing.type: Easing.InCubic } }
                    ]
                    Connections {
                        target: bodyState.preview
                        function onPreviewChanged() {
                            if (bodyState.preview.hasPreview && previewSlot.previewId !== bodyState.preview.previewId) {
                                previewSlot.previewId = bodyState.preview.previewId
                                bubble.name = bodyState.preview.previewName
                                bubble.body = bodyState.preview.previewBody
                                swapIn.restart()
                            }
                        }
                    }
                    property string previewId: ""
                    ChatPreviewBubble {
                        id: bubble
                        onTapped: bodyState.openChat()
                    }
                    NumberAnimation {
                        id: swapIn
                        target: bubble
                        property: "opacity"
                        from: 0
                        to: 1
                        duration: 220
                        easing.type: Easing.OutCubic
                    }
                }
            }
        }
    }

    Item {
        id: bottomBand
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        anchors.bottomMargin: 120
        height: Math.max(56, reactionBar.height)

        // Push-to-talk in private rooms; an empty place of the same size
        // otherwise. The button's pill may reach 150 × 150 above it.
        Item {
            id: pttSlot
            objectName: "overlayPttSlot"
            anchors.left: parent.left
            anchors.bottom: parent.bottom
            width: 56
            height: 56
            Loader {
                objectName: "overlayPttLoader"
                anchors.left: parent.left
                anchors.bottom: parent.bottom
                active: bodyState.hasSession && bodyState.isPrivateRoom
                sourceComponent: WatchPartyPttButton { size: 56 }
            }
        }

        WatchPartyQuickReactionBar {
            id: reactionBar
            objectName: "overlayReactionBar"
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            width: Math.min(implicitWidth, parent.width - pttSlot.width - 8)
            height: implicitHeight
            lastSentAt: bodyState.lastReactionAt
            // The open chat sheet's bar holds the player's anchor meanwhile.
            holdsAnchor: !bodyState.preview.sheetOpen
            onReaction: (emoji, origin) => bodyState.sendReaction(reactionBar, emoji, origin)
        }
    }
}
