import QtQuick
import Lunaveo

// The page dots of a slider: `count` dots (at least 1, at most `maxDots`),
// the active one wider and in the accent colour. The width change animates
// also under reduced motion.
Row {
    id: dots
    property int count: 0
    property int activeIndex: 0
    property int maxDots: 8
    readonly property int dotCount: Math.max(1, Math.min(count, maxDots))

    spacing: 0

    Repeater {
        model: dots.dotCount
        Item {
            readonly property bool active: index === dots.activeIndex
            width: dot.width + 6
            height: 6
            Rectangle {
                id: dot
                objectName: "dot" + index
                x: 3
                width: parent.active ? 18 : 6
                height: 6
                radius: 3
                color: parent.active ? Theme.accent : Qt.rgba(1, 1, 1, 0.35)
                Behavior on width { NumberAnimation { duration: AppMotion.sliderDotDuration } }
            }
        }
    }
}
