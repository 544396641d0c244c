import QtQuick
import QtQuick.Controls
import Lunaveo

// The panel's slider look: a thin track, filled in the accent from its
// start, and a white knob. In a right-to-left layout its start is on the
// right. It takes the keyboard's arrows while it has the focus.
Slider {
    id: slider
    implicitHeight: 32
    snapMode: Slider.SnapAlways
    background: Rectangle {
        x: slider.leftPadding
        y: slider.topPadding + slider.availableHeight / 2 - height / 2
        width: slider.availableWidth
        height: 4
        radius: 2
        color: "#33FFFFFF"
        // The filled part, from the slider's start.
        Rectangle {
            x: slider.mirrored ? parent.width * slider.visualPosition : 0
            width: parent.width * (slider.mirrored ? 1 - slider.visualPosition : slider.visualPosition)
            height: parent.height
            radius: 2
            color: PlayerSettingsKit.accent
        }
    }
    handle: Rectangle {
        x: slider.leftPadding + slider.visualPosition * (slider.availableWidth - width)
        y: slider.topPadding + slider.availableHeight / 2 - height / 2
        width: 18
        height: 18
        radius: 9
        color: "white"
        border.width: slider.activeFocus ? 2 : 0
        border.color: PlayerSettingsKit.accent
    }
}
