import QtQuick
import QtQuick.Shapes
import Lunaveo

// The update picture, drawn and repeating: two arcs turning round a disc
// while an arrow drops into a tray. Square; its size is its width.
Item {
    id: art
    property color accent: Theme.accent
    property bool running: visible
    implicitWidth: 200
    implicitHeight: width

    readonly property real s: Math.min(width, height)

    // A soft glow.
    Rectangle {
        anchors.centerIn: parent
        width: art.s * 0.92
        height: width
        radius: width / 2
        color: Qt.rgba(art.accent.r, art.accent.g, art.accent.b, 0.10)
    }
    Rectangle {
        anchors.centerIn: parent
        width: art.s * 0.62
        height: width
        radius: width / 2
        color: Qt.rgba(art.accent.r, art.accent.g, art.accent.b, 0.18)
        border.width: Math.max(1, art.s * 0.01)
        border.color: Qt.rgba(art.accent.r, art.accent.g, art.accent.b, 0.45)
    }

    // Two arcs with arrow heads, turning.
    Shape {
        id: arcs
        anchors.centerIn: parent
        width: art.s * 0.8
        height: width
        antialiasing: true
        readonly property real r: width / 2 - art.s * 0.03
        readonly property real c: width / 2
        ShapePath {
            strokeColor: art.accent
            strokeWidth: Math.max(2, art.s * 0.035)
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            PathAngleArc { centerX: arcs.c; centerY: arcs.c; radiusX: arcs.r; radiusY: arcs.r; startAngle: -70; sweepAngle: 120 }
        }
        ShapePath {
            strokeColor: art.accent
            strokeWidth: Math.max(2, art.s * 0.035)
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            PathAngleArc { centerX: arcs.c; centerY: arcs.c; radiusX: arcs.r; radiusY: arcs.r; startAngle: 110; sweepAngle: 120 }
        }
        // Arrow heads at the arcs' ends.
        readonly property real k: art.s * 0.06
        readonly property real ax: c + r * Math.cos(50 * Math.PI / 180)
        readonly property real ay: c + r * Math.sin(50 * Math.PI / 180)
        readonly property real bx: c + r * Math.cos(230 * Math.PI / 180)
        readonly property real by: c + r * Math.sin(230 * Math.PI / 180)
        ShapePath {
            strokeColor: "transparent"
            fillColor: art.accent
            startX: arcs.ax + arcs.k; startY: arcs.ay - arcs.k * 0.4
            PathLine { x: arcs.ax - arcs.k * 0.9; y: arcs.ay - arcs.k * 0.6 }
            PathLine { x: arcs.ax + arcs.k * 0.1; y: arcs.ay + arcs.k * 1.1 }
            PathLine { x: arcs.ax + arcs.k; y: arcs.ay - arcs.k * 0.4 }
        }
        ShapePath {
            strokeColor: "transparent"
            fillColor: art.accent
            startX: arcs.bx - arcs.k; startY: arcs.by + arcs.k * 0.4
            PathLine { x: arcs.bx + arcs.k * 0.9; y: arcs.by + arcs.k * 0.6 }
            PathLine { x: arcs.bx - arcs.k * 0.1; y: arcs.by - arcs.k * 1.1 }
            PathLine { x: arcs.bx - arcs.k; y: arcs.by + arcs.k * 0.4 }
        }
        RotationAnimation on rotation {
            running: art.running && !AppMotion.reduceMotion
            from: 0
            to: 360
            duration: 3200
            loops: Animation.Infinite
        }
    }

    // The arrow dropping into the tray.
    Item {
        id: drop
        anchors.centerIn: parent
        width: art.s * 0.3
        height: width
        clip: true
        Item {
            id: arrow
            width: parent.width
            height: parent.height * 0.72
            property real travel: 0
            y: -height * 0.15 + travel * height * 0.35
            opacity: 1 - Math.max(0, travel - 0.7) / 0.3
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                y: 0
                width: art.s * 0.035
                height: parent.height * 0.62
                radius: width / 2
                color: "#FFFFFF"
            }
            Shape {
                anchors.fill: parent
                antialiasing: true
                ShapePath {
                    strokeColor: "#FFFFFF"
                    strokeWidth: art.s * 0.035
                    fillColor: "transparent"
                    capStyle: ShapePath.RoundCap
                    joinStyle: ShapePath.RoundJoin
                    startX: arrow.width * 0.22; startY: arrow.height * 0.5
                    PathLine { x: arrow.width * 0.5; y: arrow.height * 0.78 }
                    PathLine { x: arrow.width * 0.78; y: arrow.height * 0.5 }
                }
            }
            SequentialAnimation on travel {
                running: art.running && !AppMotion.reduceMotion
                loops: Animation.Infinite
                NumberAnimation { from: 0; to: 1; duration: 1300; easing.type: Easing.InOutCubic }
                PauseAnimation { duration: 250 }
            }
        }
        Rectangle {
            anchors.bottom: parent.bottom
            anchors.horizontalCenter: parent.horizontalCenter
            width: parent.width * 0.86
            height: art.s * 0.035
            radius: height / 2
            color: "#FFFFFF"
        }
    }
}
