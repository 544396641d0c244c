import QtQuick
import Qt5Compat.GraphicalEffects
import Lunaveo

// An emoji in the system's colour emoji font, centred at its size.
Item {
    id: emojiText
    property string text: ""
    property real size: 16
    property bool shadow: false

    implicitWidth: size * 1.05
    implicitHeight: size * 1.05

    Text {
        id: glyph
        anchors.centerIn: parent
        text: emojiText.text
        font.family: WatchPartyReactions.emojiFontFamily
        font.pixelSize: emojiText.size
        lineHeight: 1.05
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        layer.enabled: emojiText.shadow
        layer.effect: DropShadow {
            color: Qt.rgba(0, 0, 0, 0.54)
            radius: 8
            samples: 17
            horizontalOffset: 0
            verticalOffset: 0
        }
    }
}
