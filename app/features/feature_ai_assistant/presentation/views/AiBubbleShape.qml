import QtQuick
import QtQuick.Shapes
import Lunaveo

// A bubble's background: corners of `radius`, the bottom one on the
// bubble's own side (`smallCornerLeft`) of `smallRadius`, filled with one
// colour or a diagonal gradient from `color` to `endColor`.
Shape {
    id: bubbleShape
    property real radius: 20
    property real smallRadius: 4
    property bool smallCornerLeft: false
    property color color: "transparent"
    property color endColor: color
    property bool gradientFill: false
    readonly property real bl: smallCornerLeft ? smallRadius : radius
    readonly property real br: smallCornerLeft ? radius : smallRadius

    antialiasing: true
    ShapePath {
        strokeWidth: -1
        fillColor: bubbleShape.color
        fillGradient: bubbleShape.gradientFill ? diagonal : null
        startX: bubbleShape.radius
        startY: 0
        PathLine { x: bubbleShape.width - bubbleShape.radius; y: 0 }
        PathArc { x: bubbleShape.width; y: bubbleShape.radius; radiusX: bubbleShape.radius; radiusY: bubbleShape.radius }
        PathLine { x: bubbleShape.width; y: bubbleShape.height - bubbleShape.br }
        PathArc { x: bubbleShape.width - bubbleShape.br; y: bubbleShape.height; radiusX: bubbleShape.br; radiusY: bubbleShape.br }
        PathLine { x: bubbleShape.bl; y: bubbleShape.height }
        PathArc { x: 0; y: bubbleShape.height - bubbleShape.bl; radiusX: bubbleShape.bl; radiusY: bubbleShape.bl }
        PathLine { x: 0; y: bubbleShape.radius }
        PathArc { x: bubbleShape.radius; y: 0; radiusX: bubbleShape.radius; radiusY: bubbleShape.radius }
    }
    LinearGradient {
        id: diagonal
        x1: 0
        y1: 0
        x2: bubbleShape.width
        y2: bubbleShape.height
        GradientStop { position: 0; color: bubbleShape.color }
        GradientStop { position: 1; color: bubbleShape.endColor }
    }
}
