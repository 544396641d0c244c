import QtQuick
import Lunaveo

// The frame both genre cards share: rounded dark card with a thin light
// border, the picture filling it when there is one, a darkening gradient and
// the title (with the count line under it) at the bottom, right-aligned.
DsPressable {
    id: card
    property string title: ""
    property string imageUrl: ""
    property string subtitle: ""
    property real titleSize: 15
    // Gradient opacities [top, bottom] with and without a picture.
    property var shadeWithImage: [0.20, 0.78]
    property var shadeWithout: [0.35, 0.60]
    property real textMarginV: 12
    property real subtitleGap: 4
    readonly property bool hasImage: imageUrl.trim().length > 0
    readonly property var shade: hasImage ? shadeWithImage : shadeWithout

    Rectangle {
        id: frame
        anchors.fill: parent
        radius: 12
        color: "#2A2A2A"
        clip: true
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.12)

        CustomCachedImage {
            anchors.fill: parent
            visible: card.hasImage
            imageUrl: card.imageUrl
            borderRadius: 12
        }
        Rectangle {
            anchors.fill: parent
            visible: !card.hasImage
            radius: 12
            color: Qt.rgba(0.1, 0.1, 0.1, 0.95)
        }
        Rectangle {
            anchors.fill: parent
            radius: 12
            gradient: Gradient {
                GradientStop { position: 0; color: Qt.rgba(0, 0, 0, card.shade[0]) }
                GradientStop { position: 1; color: Qt.rgba(0, 0, 0, card.shade[1]) }
            }
        }
        Column {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            anchors.bottomMargin: card.textMarginV
            spacing: card.subtitleGap
            Text {
                width: parent.width
                text: card.title
                textFormat: Text.PlainText
                font.family: Theme.fontFamily
                font.pixelSize: card.titleSize
                font.weight: Font.ExtraBold
                color: "white"
                maximumLineCount: 4
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
            }
            Text {
                objectName: "genreCardSubtitle"
                visible: card.subtitle.length > 0
                width: parent.width
                text: card.subtitle
                textFormat: Text.PlainText
                font.family: Theme.fontFamily
                font.pixelSize: 12
                color: Qt.rgba(1, 1, 1, 0.75)
                maximumLineCount: 2
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
            }
        }
    }
}
