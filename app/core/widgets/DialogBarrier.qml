import QtQuick
import Qt5Compat.GraphicalEffects
import Lunaveo

// What lies between a dialog and the screen behind it: the screen, blurred
// when asked, under a dimming colour. A tap on it emits tapped().
Item {
    id: barrier
    property color color: Qt.rgba(0, 0, 0, 0.54)
    // The screen behind the dialog; blurred when `blurDeviation` is above 0.
    property Item backdrop: null
    property real blurDeviation: 0

    signal tapped()

    anchors.fill: parent

    GaussianBlur {
        objectName: "barrierBlur"
        anchors.fill: parent
        visible: barrier.blurDeviation > 0 && barrier.backdrop !== null
        source: ShaderEffectSource {
            sourceItem: barrier.blurDeviation > 0 ? barrier.backdrop : null
            live: true
            hideSource: false
        }
        deviation: barrier.blurDeviation
        radius: Math.ceil(barrier.blurDeviation * 3)
        samples: radius * 2 + 1
    }
    Rectangle {
        objectName: "barrierColour"
        anchors.fill: parent
        color: barrier.color
    }
    MouseArea {
        anchors.fill: parent
        onClicked: barrier.tapped()
        // Keeps the wheel from scrolling the screen behind.
        onWheel: function(wheel) { wheel.accepted = true }
    }
}
