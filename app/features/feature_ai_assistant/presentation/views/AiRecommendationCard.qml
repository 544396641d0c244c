import QtQuick
import Lunaveo

// One recommended title of an answer: its poster, title, why, and rating;
// a tap opens the title.
DsPressable {
    id: card
    property string posterUrl: ""
    property string title: ""
    property string desc: ""
    // One decimal; empty: not shown.
    property string rating: ""

    implicitHeight: 110 + 16
    pressedScale: 0.98

    Rectangle {
        anchors.fill: parent
        radius: 12
        color: Qt.rgba(0, 0, 0, 0.18)

        Item {
            id: poster
            objectName: "poster"
            x: parent.width - width - 8
            y: 8
            width: 80
            height: 110
            Rectangle {
                objectName: "posterPlaceholder"
                anchors.fill: parent
                radius: 8
                color: AiLook.surfaceVariant
                visible: image.failed
                AppIcon { anchors.centerIn: parent; name: "movie"; size: 28; color: Qt.rgba(1, 1, 1, 0.5) }
            }
            CustomCachedImage {
                id: image
                anchors.fill: parent
                visible: !failed
                imageUrl: card.posterUrl
                borderRadius: 8
            }
        }
        Column {
            x: 32
            width: poster.x - 12 - x
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4
            Text {
                objectName: "cardTitle"
                width: parent.width
                text: card.title
                textFormat: Text.PlainText
                font.family: Theme.fontFamily
                font.pixelSize: 14
                font.bold: true
                color: Theme.text
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignRight
            }
            Text {
                objectName: "cardDesc"
                visible: card.desc.length > 0
                width: parent.width
                text: card.desc
                textFormat: Text.PlainText
                font.family: Theme.fontFamily
                font.pixelSize: 12
                color: Qt.rgba(1, 1, 1, 0.6)
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignRight
            }
            Row {
                objectName: "cardRating"
                visible: card.rating.length > 0
                anchors.right: parent.right
                spacing: 4
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: card.rating
                    font.family: Theme.fontFamily
                    font.pixelSize: 13
                    font.bold: true
                    color: Theme.text
                }
                AppIcon { anchors.verticalCenter: parent.verticalCenter; name: "star"; size: 16; color: AiLook.amber }
            }
        }
        AppIcon {
            x: 8
            anchors.verticalCenter: parent.verticalCenter
            name: "chevron_left"
            size: 20
            color: Qt.rgba(1, 1, 1, 0.6)
        }
    }
}
