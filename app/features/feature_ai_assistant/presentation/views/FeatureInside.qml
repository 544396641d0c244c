import QtQuick
import Lunaveo

// A feature tile of the assistant's landing page: its view above its
// caption, tinted and outlined with the primary colour.
DsPressable {
    id: tile
    property string title: ""
    // The view above the caption (an emoji, an icon or an animation),
    // filling its space.
    property Component icon: null

    implicitHeight: 120

    Rectangle {
        anchors.fill: parent
        radius: 14
        color: Qt.rgba(AiLook.primary.r, AiLook.primary.g, AiLook.primary.b, 0.1)
        border.width: 1
        border.color: Qt.rgba(AiLook.primary.r, AiLook.primary.g, AiLook.primary.b, 0.5)
        Loader {
            objectName: "featureIcon"
            x: 8
            y: 10
            width: parent.width - 16
            height: parent.height - caption.height - 26
            sourceComponent: tile.icon
        }
        Text {
            id: caption
            objectName: "featureCaption"
            x: 6
            width: parent.width - 12
            y: parent.height - height - 12
            text: tile.title
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            maximumLineCount: 2
            font.family: Theme.fontFamily
            font.pixelSize: 13
            font.bold: true
            color: Theme.text
        }
    }
}
