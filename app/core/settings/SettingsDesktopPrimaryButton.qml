import QtQuick
import Lunaveo

// The pink action of a settings page, 46 high. While busy it shows a small
// white ring, fades and ignores presses.
DsPressable {
    id: button
    property string label: ""
    property string icon: ""
    property bool busy: false
    signal pressedAction()

    implicitWidth: 200
    implicitHeight: 46
    enabled: !busy
    onTapped: button.pressedAction()

    Rectangle {
        anchors.fill: parent
        radius: 11
        color: button.busy ? Qt.rgba(0xEE / 255, 0x19 / 255, 0x7B / 255, 0.35) : "#EE197B"
    }
    ProgressRing {
        objectName: "busyRing"
        visible: button.busy
        anchors.centerIn: parent
        width: 20
        height: 20
        color: "white"
        lineWidth: 2
    }
    Row {
        visible: !button.busy
        anchors.centerIn: parent
        spacing: 8
        // Scaled down to fit a narrow button.
        scale: Math.min(1, (button.width - 24) / Math.max(1, implicitWidth))
        AppIcon {
            visible: button.icon.length > 0
            anchors.verticalCenter: parent.verticalCenter
            name: button.icon
            size: 17
            color: "white"
        }
        MyText {
            anchors.verticalCenter: parent.verticalCenter
            text: button.label
            color: "white"
            size: 12
            fontWeight: Font.Bold
            maxLines: 2
        }
    }
}
