import QtQuick
import Lunaveo

// The ripple of a step seek: a faint circle with the direction and the
// seconds, 48 in from the right edge (forward) or the left (backward),
// growing while it fades over 600 ms. A further seek the same way by the
// same step leaves it running; anything else starts it again.
Item {
    id: ripple
    property var overlay: null
    readonly property string direction: overlay && overlay.seekDirection ? overlay.seekDirection : ""
    readonly property int seconds: overlay && overlay.seekSeconds !== undefined ? overlay.seekSeconds : 0
    readonly property string key: direction.length > 0 ? direction + "-" + seconds : ""
    property real t: 1

    LayoutMirroring.enabled: false
    enabled: false
    onKeyChanged: if (key.length > 0) grow.restart()

    NumberAnimation {
        id: grow
        target: ripple
        property: "t"
        from: 0.6
        to: 1.0
        duration: 600
    }

    Rectangle {
        objectName: "seekRipple"
        visible: ripple.key.length > 0
        width: 72
        height: 72
        radius: 36
        anchors.verticalCenter: parent.verticalCenter
        x: ripple.direction === "forward" ? ripple.width - 48 - width : 48
        color: "#33FFFFFF"
        scale: ripple.t
        opacity: 1 - (ripple.t - 0.6) / 0.4
        Column {
            anchors.centerIn: parent
            PlayerIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: ripple.direction === "forward" ? "fast_forward" : "fast_rewind"
                size: 24
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: ripple.seconds
                color: "white"
                font.pixelSize: 12
            }
        }
    }
}
