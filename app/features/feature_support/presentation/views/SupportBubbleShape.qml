import QtQuick

// A message bubble: corners of 16, except the one by the sender's tail, 4
// (the bottom left for the user's bubbles, the bottom right for the
// others'), with an optional outline.
Item {
    id: shape
    property color fill
    property bool tailLeft: false
    property color outline: "transparent"
    property real outlineWidth: 0

    Rectangle {
        anchors.fill: parent
        radius: 16
        color: shape.fill
    }
    Rectangle {
        width: 16
        height: 16
        anchors.bottom: parent.bottom
        anchors.left: shape.tailLeft ? parent.left : undefined
        anchors.right: shape.tailLeft ? undefined : parent.right
        radius: 4
        color: shape.fill
    }
    Rectangle {
        anchors.fill: parent
        visible: shape.outlineWidth > 0
        radius: 16
        color: "transparent"
        border.width: shape.outlineWidth
        border.color: shape.outline
    }
}
