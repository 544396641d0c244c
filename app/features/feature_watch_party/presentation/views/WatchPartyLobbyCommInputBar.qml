import QtQuick
import QtQuick.Controls
import Lunaveo

// The lobby's bottom bar: the speaker badge's place (rooms that are not
// public), the slow-mode note (public rooms), the compact reactions, and the
// input row with the push-to-talk slot, the message field and the send
// button. Enter sends, Shift+Enter starts a new line.
Rectangle {
    id: commBar
    signal send()

    readonly property bool hasText: barState.hasText
    // Laid out as seen: right is the start of a line here.
    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true
    implicitHeight: column.implicitHeight + 12
    color: Qt.rgba(Theme.background.r, Theme.background.g, Theme.background.b, 0.45)

    WatchPartyLobbyCommInputBarState { id: barState }

    function submit() {
        if (barState.canSubmit())
            commBar.send()
    }

    Column {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 8
        anchors.topMargin: 6
        spacing: 6

        // Push-to-talk's speaker badge: who holds the floor.
        Item {
            objectName: "commBarSpeakerBadgeSlot"
            visible: !barState.keyboardOpen && !barState.isPublic && speakerBadge.text !== ""
            anchors.right: parent.right
            width: speakerBadge.implicitWidth
            height: speakerBadge.implicitHeight
            WatchPartyVoiceSpeakerBadge {
                id: speakerBadge
                objectName: "commBarSpeakerBadge"
                anchors.right: parent.right
            }
        }

        Rectangle {
            objectName: "commBarSlowModeNote"
            visible: barState.slowModeNote.length > 0
            anchors.right: parent.right
            width: noteRow.implicitWidth + 16
            height: 26
            radius: 13
            color: Qt.rgba(1, 1, 1, 0.08)
            Row {
                id: noteRow
                anchors.centerIn: parent
                spacing: 4
                layoutDirection: Qt.RightToLeft
                AppIcon { anchors.verticalCenter: parent.verticalCenter; name: "schedule"; size: 14; color: Qt.rgba(1, 1, 1, 0.7) }
                MyText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: barState.slowModeNote
                    size: 11
                    color: Qt.rgba(1, 1, 1, 0.75)
                }
            }
        }

        Item {
            visible: !barState.keyboardOpen
            width: parent.width
            height: reactions.implicitHeight
            WatchPartyQuickReactionBar {
                id: reactions
                objectName: "lobbyReactionBar"
                compact: true
                anchors.right: parent.right
                width: Math.min(implicitWidth, parent.width - 52)
                height: implicitHeight
                lastSentAt: barState.lastSentAt
                onReaction: (emoji, origin) => barState.sendReaction(reactions, emoji, origin)
            }
        }

        Row {
            width: parent.width
            spacing: 8

            // The send slot at the end of the line (the left).
            Item {
                id: sendSlot
                width: 44
                height: 44
                anchors.bottom: parent.bottom
                DsPressable {
                    objectName: "commBarSend"
                    width: 44
                    height: 44
                    opacity: barState.hasText ? 1 : 0
                    visible: opacity > 0
                    Behavior on opacity { NumberAnimation { duration: 180 } }
                    onTapped: commBar.submit()
                    AppIcon { anchors.centerIn: parent; name: "send"; size: 22; color: Theme.accent }
                }
            }
            Rectangle {
                width: parent.width - sendSlot.width - (pttSlot.visible ? pttSlot.width + 8 : 0) - 8
                height: field.implicitHeight
                anchors.bottom: parent.bottom
                radius: 14
                color: Qt.rgba(1, 1, 1, 0.07)
                TextArea {
                    id: field
                    objectName: "commBarField"
                    anchors.fill: parent
                    text: barState.chatInput
                    onTextChanged: if (text !== barState.chatInput) barState.chatInput = text
                    placeholderText: "چیزی بنویسید..."
                    wrapMode: TextEdit.Wrap
                    horizontalAlignment: TextEdit.AlignRight
                    color: "white"
                    font.family: Theme.fontFamily
                    font.pixelSize: 14
                    background: null
                    readonly property real lineHeight: fontMetrics.height
                    readonly property int maxLines: barState.keyboardOpen ? 4 : 6
                    implicitHeight: Math.max(2, Math.min(maxLines, Math.ceil(contentHeight / lineHeight))) * lineHeight
                                    + topPadding + bottomPadding
                    FontMetrics { id: fontMetrics; font: field.font }
                    Keys.onReturnPressed: (event) => {
                        if (event.modifiers & Qt.ShiftModifier) {
                            event.accepted = false
                            return
                        }
                        commBar.submit()
                    }
                    Keys.onEnterPressed: (event) => { commBar.submit() }
                }
            }
            // Push-to-talk's 44 × 44 button (rooms that are not public); its
            // pill stands above it, growing towards the field.
            Item {
                id: pttSlot
                objectName: "commBarPttSlot"
                visible: !barState.isPublic
                width: 44
                height: 44
                anchors.bottom: parent.bottom
                WatchPartyPttButton {
                    objectName: "commBarPttButton"
                    size: 44
                    floaterAtRight: true
                    anchors.left: parent.left
                    anchors.bottom: parent.bottom
                }
            }
        }
    }
}
