import QtQuick
import Lunaveo

// The home's pull-down refresh mark: it comes down with the list pulled past
// its top, turns with the pull and turns pink once letting go would refresh.
Item {
    id: mark
    objectName: "homePullRefresh"
    // How far the list is pulled past its top.
    property real pull: 0
    property real threshold: 80
    // Room kept free above it (a bar over the list).
    property real topInset: 0
    readonly property bool armed: pull > threshold

    width: 40
    height: 40
    visible: pull > 4
    opacity: Math.min(1, pull / threshold)
    y: topInset + Math.min(pull, threshold) / 2 - height / 2 + 12

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: "#1E1F25"
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.12)
        AppIcon {
            anchors.centerIn: parent
            name: "refresh"
            size: 22
            color: mark.armed ? "#EE197B" : "white"
            rotation: Math.min(mark.pull, 2 * mark.threshold) / mark.threshold * 180
        }
    }
}
