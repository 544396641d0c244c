import QtQuick
import Lunaveo

// A magnifier circling over a line of dots: the assistant looking for a
// title. Drawn here; still under reduced motion.
Item {
    id: searching
    property color tint: AiLook.primary
    readonly property bool animated: visible && !AppMotion.reduceMotion
    readonly property real side: Math.min(width, height)
    implicitWidth: 40
    implicitHeight: 40

    Row {
        anchors.centerIn: parent
        spacing: searching.side * 0.08
        Repeater {
            model: 3
            Rectangle {
                width: searching.side * 0.12
                height: width
                radius: width / 2
                color: searching.tint
                opacity: 0.35
                SequentialAnimation on opacity {
                    running: searching.animated
                    loops: Animation.Infinite
                    PauseAnimation { duration: index * 200 }
                    NumberAnimation { to: 1; duration: 300 }
                    NumberAnimation { to: 0.35; duration: 300 }
                    PauseAnimation { duration: (2 - index) * 200 }
                }
            }
        }
    }
    Item {
        id: lens
        width: searching.side * 0.62
        height: width
        property real angle: 0
        x: searching.width / 2 - width * 0.4 + Math.cos(angle) * searching.side * 0.12
        y: searching.height / 2 - height * 0.45 + Math.sin(angle) * searching.side * 0.12
        NumberAnimation on angle {
            running: searching.animated
            loops: Animation.Infinite
            from: 0
            to: Math.PI * 2
            duration: 2200
        }
        Rectangle {
            width: parent.width * 0.7
            height: width
            radius: width / 2
            color: "transparent"
            border.width: Math.max(2, searching.side * 0.07)
            border.color: searching.tint
        }
        Rectangle {
            width: Math.max(2, searching.side * 0.08)
            height: parent.width * 0.36
            radius: width / 2
            color: searching.tint
            x: parent.width * 0.62
            y: parent.width * 0.56
            rotation: -45
            transformOrigin: Item.Top
        }
    }
}
