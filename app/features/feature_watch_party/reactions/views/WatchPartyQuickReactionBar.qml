import QtQuick
import Lunaveo

// The six reactions in a row, left to right. The compact bar is the
// lobby's; the other, in a dark capsule that scrolls when short of room, is
// the player's and its chat sheet's. The bar on screen is the anchor its
// kind's received reactions start from.
Item {
    id: bar
    property bool compact: false
    // When the last reaction went out through the throttled sender; 0: none.
    property real lastSentAt: 0
    // Whether this bar holds its kind's anchor (the chat sheet's bar takes the
    // player's while it is open).
    property bool holdsAnchor: true
    signal reaction(string emoji, point origin)

    readonly property real emojiSize: compact ? 16 : 26
    readonly property real padding: compact ? 3 : 8
    readonly property real spacing: compact ? 1 : 2
    readonly property string anchorKey: compact ? WatchPartyReactionBarAnchor.lobbyBarKey
                                                : WatchPartyReactionBarAnchor.overlayBarKey

    implicitWidth: compact ? row.implicitWidth : Math.min(row.implicitWidth + 16, parent ? parent.width : row.implicitWidth + 16)
    implicitHeight: row.implicitHeight + (compact ? 0 : 8)

    function holdAnchor() {
        if (bar.holdsAnchor && bar.visible)
            WatchPartyReactionBarAnchor.hold(bar.anchorKey, row)
        else
            WatchPartyReactionBarAnchor.release(bar.anchorKey, row)
    }
    Component.onCompleted: holdAnchor()
    Component.onDestruction: WatchPartyReactionBarAnchor.release(bar.anchorKey, row)
    onVisibleChanged: holdAnchor()
    onHoldsAnchorChanged: holdAnchor()

    Rectangle {
        visible: !bar.compact
        anchors.fill: parent
        radius: height / 2
        color: Qt.rgba(0, 0, 0, 0.45)
        border.color: Qt.rgba(1, 1, 1, 0.12)
    }

    Flickable {
        anchors.fill: parent
        anchors.margins: bar.compact ? 0 : 4
        contentWidth: row.implicitWidth
        contentHeight: height
        interactive: contentWidth > width
        flickableDirection: Flickable.HorizontalFlick
        clip: !bar.compact
        // The reactions read left to right in either direction.
        LayoutMirroring.enabled: false
        LayoutMirroring.childrenInherit: true

        Row {
            id: row
            objectName: "reactionBarRow"
            anchors.verticalCenter: parent.verticalCenter
            Repeater {
                model: WatchPartyReactions.emojis
                delegate: Item {
                    id: cell
                    required property string modelData
                    objectName: "reactionButton"
                    width: bar.emojiSize + 2 * bar.padding + 2 * bar.spacing
                    height: bar.emojiSize + 2 * bar.padding

                    function tap() {
                        if (WatchPartyReactions.tapIgnored(bar.lastSentAt))
                            return
                        const origin = cell.width > 0 && cell.Window.window
                            ? cell.mapToItem(null, cell.width / 2, cell.height / 2) : Qt.point(0, 0)
                        bar.reaction(cell.modelData, Qt.point(origin.x, origin.y))
                    }

                    Rectangle {
                        anchors.fill: parent
                        anchors.leftMargin: bar.spacing
                        anchors.rightMargin: bar.spacing
                        radius: bar.compact ? 10 : 20
                        color: press.pressed ? Qt.rgba(1, 1, 1, 0.14) : (hover.hovered ? Qt.rgba(1, 1, 1, 0.08) : "transparent")
                    }
                    WatchPartyEmojiText {
                        anchors.centerIn: parent
                        text: cell.modelData
                        size: bar.emojiSize
                    }
                    HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
                    TapHandler { id: press; onTapped: cell.tap() }
                }
            }
        }
    }
}
