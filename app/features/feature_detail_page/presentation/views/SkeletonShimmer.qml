import QtQuick
import Qt5Compat.GraphicalEffects
import Lunaveo

// Paints the white blocks of its content in the shimmer's colours: a
// highlight band sweeping over the base colour every 1600 ms.
Item {
    id: shimmer
    default property alias content: blocks.data
    property color baseColor: "#1B1B20"
    property color highlightColor: "#303037"
    property int period: 1600
    property real phase

    Item {
        id: blocks
        anchors.fill: parent
        visible: false
        layer.enabled: true
    }
    Rectangle {
        id: sweep
        anchors.fill: parent
        visible: false
        layer.enabled: true
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: Math.max(0, shimmer.phase - 0.25); color: shimmer.baseColor }
            GradientStop { position: shimmer.phase; color: shimmer.highlightColor }
            GradientStop { position: Math.min(1, shimmer.phase + 0.25); color: shimmer.baseColor }
        }
    }
    OpacityMask {
        anchors.fill: parent
        source: sweep
        maskSource: blocks
    }
    NumberAnimation on phase {
        from: -0.25
        to: 1.25
        duration: shimmer.period
        loops: Animation.Infinite
        running: shimmer.visible && !AppMotion.reduceMotion
    }
}
