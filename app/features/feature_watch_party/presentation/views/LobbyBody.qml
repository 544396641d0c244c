import QtQuick
import QtQuick.Controls
import Lunaveo

// The room under the lobby's app bar: the inline player on top (16:9, at
// most 45 % of the page so the chat keeps room on a wide window; none while
// the on-screen keyboard is open), the chat with the header card as its
// first item, and the communication bar at the bottom.
Item {
    id: lobbyBody
    property WatchPartyLobbyPageState lobbyState: null
    // Within 80 of the end the chat follows new messages.
    property bool stickToBottom: true

    function dismissKeyboard() { lobbyBody.forceActiveFocus() }
    // The chat's end: its content runs from originY (the header card first).
    function chatEnd() { return Math.max(chat.originY, chat.originY + chat.contentHeight - chat.height) }
    // The list lays its end out itself; the move there is animated.
    function scrollToEnd() {
        endAnimation.stop()
        const from = chat.contentY
        chat.positionViewAtEnd()
        const to = chat.contentY
        chat.contentY = from
        endAnimation.from = from
        endAnimation.to = to
        endAnimation.restart()
    }
    function sendMessage() {
        lobbyBody.lobbyState.sendMessage()
        lobbyBody.stickToBottom = true
        Qt.callLater(lobbyBody.scrollToEnd)
    }

    Component.onCompleted: lobbyState.ensureInlinePlayback()

    Item {
        id: inlineSlot
        objectName: "lobbyInlinePlayerSlot"
        width: parent.width
        height: lobbyBody.lobbyState.keyboardOpen ? 0 : Math.min(width * 9 / 16, (lobbyBody.height + 60) * 0.45)
        enabled: !lobbyBody.lobbyState.keyboardOpen
        clip: true
        WatchPartyInlinePlayer {
            objectName: "lobbyInlinePlayer"
            anchors.fill: parent
            partyId: lobbyBody.lobbyState.partyId
            page: lobbyBody.lobbyState.page
            session: WatchPartyController
        }
    }

    Item {
        id: middle
        anchors.top: inlineSlot.bottom
        anchors.bottom: commBar.top
        width: parent.width

        TapHandler { onTapped: lobbyBody.dismissKeyboard() }

        ListView {
            id: chat
            objectName: "lobbyChat"
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            clip: true
            spacing: 8
            boundsBehavior: Flickable.DragOverBounds
            model: lobbyBody.lobbyState.messages
            header: Column {
                width: chat.width
                bottomPadding: 10
                LobbyCompactHeader {
                    width: parent.width
                    lobbyState: lobbyBody.lobbyState
                }
                MyText {
                    objectName: "lobbyEmptyChat"
                    visible: chat.count === 0
                    width: parent.width
                    topPadding: 40
                    textAlign: Text.AlignHCenter
                    text: lobbyBody.lobbyState.emptyChatHint
                    color: Qt.rgba(1, 1, 1, 0.45)
                    size: 13
                }
            }
            delegate: WatchPartyLobbyMessageBubble {
                required property int index
                required property string nameLine
                required property string body
                required property bool mine
                width: chat.width
                maxWidth: (lobbyBody.Window.width > 0 ? lobbyBody.Window.width : chat.width) * 0.72
                nameText: nameLine
                bodyText: body
                isMine: mine
                onLongPressed: if (!mine) lobbyBody.lobbyState.showMessageActions(index)
            }
            onMovementStarted: lobbyBody.dismissKeyboard()
            // Only the user's scrolling decides whether the chat follows new
            // messages (the list also moves while it lays itself out).
            onContentYChanged: {
                if (moving && !endAnimation.running)
                    lobbyBody.stickToBottom = lobbyBody.chatEnd() - contentY <= 80
            }
            onMovementEnded: lobbyBody.stickToBottom = lobbyBody.chatEnd() - contentY <= 80
            onCountChanged: if (lobbyBody.stickToBottom) Qt.callLater(lobbyBody.scrollToEnd)

            NumberAnimation {
                id: endAnimation
                target: chat
                property: "contentY"
                duration: 220
                easing.type: Easing.OutCubic
                // The list's sizes are estimates while delegates come in: end
                // inside its bounds whatever they were at the start.
                onFinished: chat.returnToBounds()
            }
            // The header card grows once laid out: keep the end in view.
            Connections {
                target: chat.headerItem
                function onHeightChanged() { if (lobbyBody.stickToBottom) Qt.callLater(lobbyBody.scrollToEnd) }
            }
            ScrollBar.vertical: ScrollBar {}
        }

        // Push-to-talk's voice sink stands over the chat.
        WatchPartyLobbyVoiceSink {
            objectName: "lobbyVoiceSinkSlot"
            anchors.top: parent.top
            anchors.horizontalCenter: parent.horizontalCenter
        }
    }

    WatchPartyLobbyCommInputBar {
        id: commBar
        anchors.bottom: parent.bottom
        width: parent.width
        onSend: lobbyBody.sendMessage()
    }
}
