import QtQuick
import Lunaveo

// Three small white dots that pulse one after another with `t` (0..1).
Row {
    id: dots
    property real t: 0
    spacing: 3

    Repeater {
        model: 3
        delegate: Rectangle {
            objectName: "pulseDot" + index
            width: 5
            height: 5
            radius: 2.5
            color: "white"
            scale: WatchPartyPttLook.pulseDotScale(dots.t, index)
        }
    }
}
