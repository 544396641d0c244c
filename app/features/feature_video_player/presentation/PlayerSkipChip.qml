import QtQuick
import Lunaveo

// The chip that offers to skip the intro or the recap.
DsPressable {
    id: chip
    property string label: ""
    pressedScale: 0.94
    implicitWidth: text.implicitWidth + 32
    implicitHeight: 40
    Accessible.role: Accessible.Button
    Accessible.name: label

    Rectangle {
        width: chip.width
        height: chip.height
        radius: 4
        color: "#24FFFFFF"
        border.width: 1
        border.color: "#40FFFFFF"
        Text {
            id: text
            anchors.centerIn: parent
            text: chip.label
            color: "white"
            font.pixelSize: 14
            font.weight: Font.DemiBold
        }
    }
}
