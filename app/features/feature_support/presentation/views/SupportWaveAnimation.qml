import QtQuick
import Lunaveo

// The empty chat's greeting: a support badge with two rings widening out of
// it once.
Item {
    id: wave
    implicitWidth: 180
    implicitHeight: 180

    Repeater {
        model: 2
        Rectangle {
            required property int index
            anchors.centerIn: parent
            width: 72
            height: 72
            radius: width / 2
            color: "transparent"
            border.width: 2
            border.color: Theme.accent
            opacity: 0
            SequentialAnimation on scale {
                running: true
                PauseAnimation { duration: index * 350 }
                NumberAnimation { from: 1; to: 2.4; duration: 1200; easing.type: Easing.OutCubic }
            }
            SequentialAnimation on opacity {
                running: true
                PauseAnimation { duration: index * 350 }
                NumberAnimation { from: 0.6; to: 0; duration: 1200 }
            }
        }
    }
    Rectangle {
        anchors.centerIn: parent
        width: 72
        height: 72
        radius: 36
        color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.15)
        AppIcon { anchors.centerIn: parent; name: "support_agent"; size: 40; color: Theme.accent }
    }
}
