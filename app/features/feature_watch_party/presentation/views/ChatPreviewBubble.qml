import QtQuick
import Lunaveo

// A short look at an incoming chat message under the overlay's chat button:
// the sender's first name in the accent colour, then the body, right to left.
Rectangle {
    id: bubble
    objectName: "chatPreviewBubble"
    property string name: ""
    property string body: ""
    signal tapped()

    width: Math.min(220, Math.max(nameLabel.implicitWidth, bodyLabel.implicitWidth) + 20)
    height: column.implicitHeight + 14
    radius: 12
    color: Qt.rgba(0.08, 0.08, 0.1, 0.92)
    border.color: Theme.accent
    border.width: 1

    Column {
        id: column
        x: 10
        y: 7
        width: bubble.width - 20
        spacing: 2
        MyText {
            id: nameLabel
            width: parent.width
            text: bubble.name
            size: 11
            fontWeight: Font.Bold
            color: Theme.accent
            maxLines: 1
        }
        MyText {
            id: bodyLabel
            width: parent.width
            text: bubble.body
            size: 12
            color: "white"
            maxLines: 4
        }
    }
    TapHandler { onTapped: bubble.tapped() }
    HoverHandler { cursorShape: Qt.PointingHandCursor }
}
