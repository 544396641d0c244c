import QtQuick
import Lunaveo

// Three dots orbiting a pulsing core: the assistant weighing a taste. Drawn
// here; still under reduced motion.
Item {
    id: loader
    property color tint: AiLook.primary
    readonly property bool animated: visible && !AppMotion.reduceMotion
    readonly property real side: Math.min(width, height)
    implicitWidth: 48
    implicitHeight: 48

    Rectangle {
        id: core
        anchors.centerIn: parent
        width: loader.side * 0.34
        height: width
        radius: width / 2
        color: loader.tint
        SequentialAnimation on scale {
            running: loader.animated
            loops: Animation.Infinite
            NumberAnimation { from: 0.85; to: 1.1; duration: 650; easing.type: Easing.InOutSine }
            NumberAnimation { to: 0.85; duration: 650; easing.type: Easing.InOutSine }
        }
    }
    Item {
        anchors.fill: parent
        NumberAnimation on rotation {
            running: loader.animated
            loops: Animation.Infinite
            from: 0
            to: 360
            duration: 1800
        }
        Repeater {
            model: 3
            Rectangle {
                readonly property real a: index * 2 * Math.PI / 3
                width: loader.side * 0.14
                height: width
                radius: width / 2
                color: AiLook.secondary
                x: loader.width / 2 + Math.cos(a) * loader.side * 0.38 - width / 2
                y: loader.height / 2 + Math.sin(a) * loader.side * 0.38 - height / 2
            }
        }
    }
}
