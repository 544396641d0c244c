import QtQuick
import Lunaveo

// A full-width filled button in the accent colour; dimmed and deaf while
// disabled.
DsPressable {
    id: button
    property string text: ""
    implicitHeight: 48
    pressedScale: 0.98
    opacity: enabled ? 1 : 0.55
    Accessible.role: Accessible.Button
    Accessible.name: text
    Rectangle {
        width: button.width
        height: button.height
        radius: 12
        color: PlayerSettingsKit.accent
        Text {
            anchors.centerIn: parent
            text: button.text
            color: "white"
            font.pixelSize: 15
            font.weight: Font.DemiBold
        }
    }
}
