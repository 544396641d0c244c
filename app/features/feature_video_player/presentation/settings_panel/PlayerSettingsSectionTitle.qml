import QtQuick
import Lunaveo

// A muted caption over a group of rows.
Item {
    id: caption
    property string text: ""
    implicitHeight: label.implicitHeight + 24
    width: parent ? parent.width : implicitWidth
    Text {
        id: label
        y: 16
        width: parent.width
        text: caption.text
        color: PlayerSettingsKit.muted
        font.pixelSize: 12
        font.weight: Font.DemiBold
        horizontalAlignment: Text.AlignLeft
    }
}
