import QtQuick
import Lunaveo

// A sample subtitle line in the chosen style on a dark card 112 high: the
// size scaled to the card, the colour, the dark box, shadow and outline, at
// the chosen height; always right to left.
Rectangle {
    id: preview
    property real fontSize: 18
    property color colour: "white"
    property bool darkBackground: true
    property bool shadow: true
    property bool outline: true
    property bool rightToLeft: true
    property real position: 0.12

    width: parent ? parent.width : 0
    height: 112
    radius: 14
    clip: true
    border.width: 1
    border.color: "#14FFFFFF"
    gradient: Gradient {
        GradientStop { position: 0; color: "#2A2F38" }
        GradientStop { position: 1; color: "#0E1014" }
    }
    PlayerIcon {
        anchors.centerIn: parent
        name: "movie"
        size: 44
        color: "#14FFFFFF"
    }
    Text {
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 10
        LayoutMirroring.enabled: false
        text: "پیش‌نمایش"
        color: PlayerSettingsKit.muted
        font.pixelSize: 11
    }
    Rectangle {
        id: line
        objectName: "previewLine"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: PlayerSettingsKit.subtitlePreviewBottomSpace(preview.position)
        width: Math.min(sample.implicitWidth + 12, preview.width - 24)
        height: sample.implicitHeight + 4
        radius: 4
        color: preview.darkBackground ? "#8C000000" : "transparent"
        // The shadow: the same line in black, a unit right and down.
        Text {
            visible: preview.shadow
            x: sample.x + 1
            y: sample.y + 1
            width: sample.width
            text: sample.text
            horizontalAlignment: sample.horizontalAlignment
            LayoutMirroring.enabled: preview.rightToLeft
            color: "#E6000000"
            font: sample.font
            lineHeight: 1.35
            style: preview.outline ? Text.Outline : Text.Normal
            styleColor: "#80000000"
        }
        Text {
            id: sample
            objectName: "previewSample"
            anchors.centerIn: parent
            width: Math.min(implicitWidth, preview.width - 36)
            text: "این یک نمونه زیرنویس فارسی است"
            LayoutMirroring.enabled: preview.rightToLeft
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            color: preview.colour
            font.pixelSize: PlayerSettingsKit.subtitlePreviewFontSize(preview.fontSize)
            font.weight: Font.DemiBold
            lineHeight: 1.35
            style: preview.outline ? Text.Outline : Text.Normal
            styleColor: "#CC000000"
        }
    }
}
