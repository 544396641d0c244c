import QtQuick
import Lunaveo

// A small loading animation in two colours: two dots circling each other.
Item {
    id: loader
    property color firstColor: Theme.accent
    property color secondColor: "#FFFFFF"
    property real dotSize: 12
    property bool running: visible
    implicitWidth: dotSize * 3.4
    implicitHeight: dotSize * 3.4

    property real phase: 0
    NumberAnimation on phase {
        running: loader.running
        from: 0
        to: 2 * Math.PI
        duration: 1100
        loops: Animation.Infinite
    }

    readonly property real orbit: (Math.min(width, height) - dotSize) / 2

    Rectangle {
        objectName: "firstDot"
        width: loader.dotSize * (1 + 0.25 * Math.sin(loader.phase))
        height: width
        radius: width / 2
        color: loader.firstColor
        x: loader.width / 2 + loader.orbit * Math.cos(loader.phase) - width / 2
        y: loader.height / 2 + loader.orbit * 0.45 * Math.sin(loader.phase) - height / 2
        z: Math.sin(loader.phase) > 0 ? 1 : 0
    }
    Rectangle {
        objectName: "secondDot"
        width: loader.dotSize * (1 - 0.25 * Math.sin(loader.phase))
        height: width
        radius: width / 2
        color: loader.secondColor
        x: loader.width / 2 - loader.orbit * Math.cos(loader.phase) - width / 2
        y: loader.height / 2 - loader.orbit * 0.45 * Math.sin(loader.phase) - height / 2
    }
}
