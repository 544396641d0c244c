import QtQuick
import Qt5Compat.GraphicalEffects
import Lunaveo

// Paints the white blocks of its content in the shimmer's colours: a
// highlight band sweeping over the base colour every 1600 ms. The sweep is a
// mask, which only a scene graph that runs shaders draws; the software
// renderer draws the blocks themselves, faint enough over the dark page to
// take the base colour's lightness, brightening to the highlight's and back
// in the same period.
Item {
    id: shimmer
    default property alias content: blocks.data
    property color baseColor: "#1B1B20"
    property color highlightColor: "#303037"
    property int period: 1600
    property real phase
    readonly property bool masked: GraphicsInfo.api !== GraphicsInfo.Software

    // How strongly white over black shows the colour `c`.
    function faintness(c) { return c.hslLightness * c.a }

    Item {
        id: blocks
        anchors.fill: parent
        visible: !shimmer.masked
        layer.enabled: shimmer.masked
        opacity: shimmer.masked ? 1 : shimmer.faintness(shimmer.baseColor)
                 + (shimmer.faintness(shimmer.highlightColor) - shimmer.faintness(shimmer.baseColor))
                   * (1 - Math.min(1, Math.abs(shimmer.phase - 0.5) * 2))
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
        visible: shimmer.masked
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
