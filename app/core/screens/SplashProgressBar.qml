import QtQuick
import Lunaveo

// A thin indeterminate progress bar: a short segment sweeping across the
// track, from the start side (right to left under a mirrored layout).
Item {
    id: bar
    property color trackColor: Qt.rgba(1, 1, 1, 0.12)
    property color barColor: Theme.accent
    implicitHeight: 3
    clip: true

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: bar.trackColor
    }
    Rectangle {
        id: segment
        width: bar.width * 0.35
        height: bar.height
        radius: height / 2
        color: bar.barColor
        // Mirrored layouts sweep from the right.
        readonly property bool rtl: bar.LayoutMirroring.enabled
        x: rtl ? bar.width - sweep * (bar.width + width) : sweep * (bar.width + width) - width
        property real sweep: AppMotion.reduceMotion ? 0.5 : 0
        NumberAnimation on sweep {
            running: !AppMotion.reduceMotion && bar.visible
            from: 0
            to: 1
            duration: 1400
            loops: Animation.Infinite
            easing.type: Easing.InOutCubic
        }
    }
}
