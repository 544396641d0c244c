import QtQuick


// The plans' own hero: a crown of rays that turns and breathes, drawn here
// rather than loaded, so nothing can fail to load.
Item {
    id: burst
    property real size: 120
    property color color: "#FFC107"
    width: size
    height: size

    Repeater {
        model: 12
        delegate: Rectangle {
            required property int index
            width: burst.size * 0.06
            height: burst.size * 0.42
            radius: width / 2
            x: burst.size / 2 - width / 2
            y: 0
            color: burst.color
            opacity: index % 2 === 0 ? 0.9 : 0.45
            transform: Rotation { origin.x: width / 2; origin.y: burst.size / 2; angle: index * 30 }
        }
    }
    Text {
        anchors.centerIn: parent
        text: "👑"
        font.pixelSize: burst.size * 0.35
    }
    RotationAnimation on rotation { from: 0; to: 360; duration: 24000; loops: Animation.Infinite }
    SequentialAnimation on scale {
        loops: Animation.Infinite
        NumberAnimation { from: 0.92; to: 1.0; duration: 1400; easing.type: Easing.InOutQuad }
        NumberAnimation { from: 1.0; to: 0.92; duration: 1400; easing.type: Easing.InOutQuad }
    }
}
