import QtQuick
import QtQuick.Controls.Basic
import Lunaveo

// The app's switch, drawn from the theme: on, an accent track with the white
// knob at the end the reading direction ends at (the left in a right-to-left
// page); off, a grey track with a grey knob at its start.
Switch {
    id: control
    // The colour of the on state (the settings shell's switches are pink).
    property color accent: Theme.accent
    property real trackWidth: 52
    property real trackHeight: 32
    padding: 0
    spacing: 0
    implicitWidth: trackWidth
    implicitHeight: trackHeight

    indicator: Rectangle {
        objectName: "switchTrack"
        implicitWidth: control.trackWidth
        implicitHeight: control.trackHeight
        x: control.leftPadding + (control.availableWidth - width) / 2
        y: control.topPadding + (control.availableHeight - height) / 2
        radius: height / 2
        color: control.checked ? control.accent : Qt.rgba(Theme.unselected.r, Theme.unselected.g, Theme.unselected.b, 0.35)
        border.width: control.checked ? 0 : 2
        border.color: Theme.unselected
        opacity: control.enabled ? 1 : 0.5
        Behavior on color { ColorAnimation { duration: AppMotion.duration(150) } }

        Rectangle {
            objectName: "switchKnob"
            // On, the knob stands at the end of the line; mirrored pages
            // end on the left.
            readonly property bool onRight: control.checked !== control.mirrored
            readonly property real margin: (parent.height - width) / 2
            x: onRight ? parent.width - margin - width : margin
            anchors.verticalCenter: parent.verticalCenter
            width: control.checked ? parent.height * 0.75 : parent.height / 2
            height: width
            radius: width / 2
            color: control.checked ? Theme.onAccent : Theme.unselected
            Behavior on x {
                enabled: !control.down
                NumberAnimation { duration: AppMotion.duration(150); easing.type: Easing.OutCubic }
            }
        }
    }
    contentItem: Item {}
}
