import QtQuick
import QtQuick.Shapes
import Lunaveo

// An indeterminate circular progress indicator: an arc turning round.
Item {
    id: ring
    property color color: Theme.accent
    property real lineWidth: 3
    property bool running: visible
    implicitWidth: 36
    implicitHeight: 36

    Shape {
        id: arc
        anchors.fill: parent
        antialiasing: true
        ShapePath {
            strokeColor: ring.color
            strokeWidth: ring.lineWidth
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            PathAngleArc {
                centerX: ring.width / 2
                centerY: ring.height / 2
                radiusX: (Math.min(ring.width, ring.height) - ring.lineWidth) / 2
                radiusY: radiusX
                startAngle: 0
                sweepAngle: 270
            }
        }
        RotationAnimation on rotation {
            running: ring.running
            from: 0
            to: 360
            duration: 1000
            loops: Animation.Infinite
        }
    }
}
