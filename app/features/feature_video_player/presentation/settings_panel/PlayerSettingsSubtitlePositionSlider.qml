import QtQuick
import Lunaveo

// Where the subtitle line sits, from the bottom (0) to the top (1): "بالا"
// and "پایین" at the start, beside a 148-unit track with marks at a
// quarter, a half and three quarters and the thumb; a press or a vertical
// drag on the track moves it there. Under it the hint and the value.
Column {
    id: control
    property real position: 0
    signal moved(real position)

    width: parent ? parent.width : 0
    spacing: 8
    Row {
        width: parent.width
        spacing: 12
        Item {
            id: ends
            width: Math.max(top.implicitWidth, bottom.implicitWidth)
            height: 148
            Text { id: top; text: "بالا"; color: PlayerSettingsKit.muted; font.pixelSize: 12 }
            Text { id: bottom; anchors.bottom: parent.bottom; text: "پایین"; color: PlayerSettingsKit.muted; font.pixelSize: 12 }
        }
        Item {
            id: track
            objectName: "positionTrack"
            width: parent.width - ends.width - 12
            height: 148
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 4
                height: parent.height
                radius: 2
                color: "#33FFFFFF"
            }
            Repeater {
                model: [0.25, 0.5, 0.75]
                delegate: Rectangle {
                    required property real modelData
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: parent.height * modelData - 1
                    width: 14
                    height: 2
                    color: "#4DFFFFFF"
                }
            }
            Rectangle {
                id: thumb
                objectName: "positionThumb"
                anchors.horizontalCenter: parent.horizontalCenter
                y: PlayerSettingsKit.subtitlePositionThumbTop(control.position)
                width: Math.max(120, Math.min(220, track.width))
                height: 28
                radius: 8
                color: PlayerSettingsKit.accent
                PlayerIcon { anchors.centerIn: parent; name: "swap_vert"; size: 18 }
            }
            MouseArea {
                anchors.fill: parent
                preventStealing: true
                onPressed: (mouse) => control.moved(PlayerSettingsKit.subtitlePositionAt(mouse.y))
                onPositionChanged: (mouse) => { if (pressed) control.moved(PlayerSettingsKit.subtitlePositionAt(mouse.y)) }
            }
        }
    }
    Item {
        width: parent.width
        height: hint.implicitHeight
        Text {
            id: hint
            anchors.left: parent.left
            text: "روی نوار بکشید یا لمس کنید"
            color: PlayerSettingsKit.muted
            font.pixelSize: 12
        }
        Text {
            objectName: "positionValue"
            anchors.right: parent.right
            text: PlayerSettingsKit.subtitlePositionLabel(control.position)
            color: "white"
            font.pixelSize: 12
            font.weight: Font.DemiBold
        }
    }
}
