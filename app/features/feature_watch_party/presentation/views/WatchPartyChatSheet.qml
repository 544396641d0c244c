import QtQuick
import QtQuick.Controls
import Lunaveo

// The room's chat over the player, as a sheet at the bottom: at most 460
// wide (48 short of the window), 55 % of the window high, rounded at the
// top. The messages (own ones at the right), the sheet's reaction bar and
// the message field; Enter sends, Shift+Enter starts a new line. Reactions
// sent here float inside the sheet. Dismissed by the barrier or Escape.
Item {
    id: dialog
    property Item backdrop: null
    signal answered(var answer)
    // Within 72 of the end the list follows new messages.
    property bool stickToBottom: true

    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true
    focus: true
    Keys.onEscapePressed: dialog.answered(undefined)

    WatchPartyChatSheetState { id: sheetState }

    function dismissKeyboard() { dialog.forceActiveFocus() }
    function chatEnd() { return Math.max(list.originY, list.originY + list.contentHeight - list.height) }
    function scrollToEnd() {
        endAnimation.stop()
        const from = list.contentY
        list.positionViewAtEnd()
        const to = list.contentY
        list.contentY = from
        endAnimation.from = from
        endAnimation.to = to
        endAnimation.restart()
    }
    function sendMessage() {
        sheetState.sendMessage()
        dialog.stickToBottom = true
        Qt.callLater(dialog.scrollToEnd)
    }

    DialogBarrier { onTapped: dialog.answered(undefined) }

    Rectangle {
        id: sheet
        objectName: "watchPartyChatSheet"
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.max(0, Math.min(460, dialog.width - 48))
        height: dialog.height * 0.55
        radius: 20
        color: "#17171C"
        // Square at the bottom edge.
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: parent.radius
            color: parent.color
        }
        MouseArea { anchors.fill: parent }

        WatchPartyReactionFloatHost {
            anchors.fill: parent

            Column {
                anchors.fill: parent
                MyText {
                    id: header
                    objectName: "chatSheetHeader"
                    width: parent.width
                    padding: 14
                    text: "چت اتاق"
                    size: 15
                    fontWeight: Font.Bold
                    color: "white"
                    textAlign: Text.AlignHCenter
                    TapHandler { onTapped: dialog.dismissKeyboard() }
                }

                ListView {
                    id: list
                    objectName: "chatSheetList"
                    width: parent.width - 24
                    x: 12
                    height: parent.height - header.height - bottomBlock.height
                    clip: true
                    spacing: 8
                    boundsBehavior: Flickable.DragOverBounds
                    model: sheetState.messages
                    delegate: WatchPartyLobbyMessageBubble {
                        required property string nameLine
                        required property string body
                        required property bool mine
                        width: list.width
                        maxWidth: list.width * 0.78
                        nameText: nameLine
                        bodyText: body
                        isMine: mine
                    }
                    TapHandler { onTapped: dialog.dismissKeyboard() }
                    onMovementStarted: dialog.dismissKeyboard()
                    onContentYChanged: {
                        if (moving && !endAnimation.running)
                            dialog.stickToBottom = dialog.chatEnd() - contentY <= 72
                    }
                    onMovementEnded: dialog.stickToBottom = dialog.chatEnd() - contentY <= 72
                    onCountChanged: if (dialog.stickToBottom) Qt.callLater(dialog.scrollToEnd)
                    Component.onCompleted: Qt.callLater(list.positionViewAtEnd)
                    NumberAnimation {
                        id: endAnimation
                        target: list
                        property: "contentY"
                        duration: 220
                        easing.type: Easing.OutCubic
                        onFinished: list.returnToBounds()
                    }
                    ScrollBar.vertical: ScrollBar {}
                }

                Column {
                    id: bottomBlock
                    width: parent.width
                    padding: 10
                    spacing: 8
                    WatchPartyQuickReactionBar {
                        id: sheetReactions
                        objectName: "chatSheetReactionBar"
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: Math.min(implicitWidth, bottomBlock.width - 20)
                        height: implicitHeight
                        onReaction: (emoji, origin) => sheetState.sendReaction(sheetReactions, emoji, origin)
                    }
                    Row {
                        width: bottomBlock.width - 20
                        spacing: 8
                        DsPressable {
                            objectName: "chatSheetSend"
                            anchors.bottom: parent.bottom
                            width: 44
                            height: 44
                            onTapped: dialog.sendMessage()
                            AppIcon {
                                anchors.centerIn: parent
                                name: "send"
                                size: 22
                                color: Theme.accent
                            }
                        }
                        Rectangle {
                            width: parent.width - 52
                            height: field.implicitHeight
                            anchors.bottom: parent.bottom
                            radius: 14
                            color: Qt.rgba(1, 1, 1, 0.07)
                            TextArea {
                                id: field
                                objectName: "chatSheetField"
                                anchors.fill: parent
                                text: sheetState.chatInput
                                onTextChanged: if (text !== sheetState.chatInput) sheetState.chatInput = text
                                placeholderText: "پیام…"
                                wrapMode: TextEdit.Wrap
                                horizontalAlignment: TextEdit.AlignRight
                                color: "white"
                                font.family: Theme.fontFamily
                                font.pixelSize: 14
                                background: null
                                readonly property real lineHeight: fieldMetrics.height
                                implicitHeight: Math.max(2, Math.min(6, Math.ceil(contentHeight / lineHeight))) * lineHeight
                                                + topPadding + bottomPadding
                                FontMetrics { id: fieldMetrics; font: field.font }
                                Keys.onReturnPressed: (event) => {
                                    if (event.modifiers & Qt.ShiftModifier) {
                                        event.accepted = false
                                        return
                                    }
                                    dialog.sendMessage()
                                }
                                Keys.onEnterPressed: (event) => { dialog.sendMessage() }
                            }
                        }
                    }
                }
            }
        }
    }
}
