import QtQuick
import Lunaveo

// One chat message of the lobby: the own ones at the right in the accent
// colour, the others at the left; the lower corner on the bubble's side is
// sharper. Holding another member's message opens its actions.
Item {
    id: row
    property string nameText: ""
    property string bodyText: ""
    property bool isMine: false
    property real maxWidth: 280
    signal longPressed()

    // Laid out as seen: right is the start of a line here.
    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true
    implicitHeight: bubble.height

    Rectangle {
        id: bubble
        objectName: "lobbyMessageBubble"
        readonly property real textWidth: Math.max(nameLabel.implicitWidth, bodyLabel.implicitWidth)
        width: Math.min(row.maxWidth, textWidth + 24)
        height: content.implicitHeight + 16
        anchors.right: row.isMine ? parent.right : undefined
        anchors.left: row.isMine ? undefined : parent.left
        radius: 14
        // Solid (the tint over the page's background), so the sharper corner
        // drawn over it does not show.
        color: row.isMine ? Qt.tint(Theme.background, Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.22))
                          : Qt.tint(Theme.background, Qt.rgba(1, 1, 1, 0.10))

        // The sharper corner at the bottom on the bubble's own side.
        Rectangle {
            width: 14
            height: 14
            anchors.bottom: parent.bottom
            anchors.right: row.isMine ? parent.right : undefined
            anchors.left: row.isMine ? undefined : parent.left
            radius: 4
            color: parent.color
        }

        Column {
            id: content
            x: 12
            y: 8
            width: bubble.width - 24
            spacing: 2
            MyText {
                id: nameLabel
                width: parent.width
                text: row.nameText
                size: 11
                fontWeight: Font.Bold
                color: row.isMine ? Theme.accent : Qt.rgba(1, 1, 1, 0.7)
                textAlign: row.isMine ? Text.AlignRight : Text.AlignLeft
            }
            MyText {
                id: bodyLabel
                width: parent.width
                text: row.bodyText
                size: 13
                color: "white"
                textAlign: row.isMine ? Text.AlignRight : Text.AlignLeft
            }
        }
        TapHandler { onLongPressed: row.longPressed() }
    }
}
