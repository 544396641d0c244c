import QtQuick
import Lunaveo

// The assistant's robot, drawn here: a head that bobs gently, eyes that
// blink now and then, and an antenna light that pulses. Still under reduced
// motion.
Item {
    id: robot
    property color tint: "white"
    property color face: AiLook.primary
    readonly property bool animated: visible && !AppMotion.reduceMotion
    implicitWidth: 50
    implicitHeight: 50

    Item {
        id: body
        width: Math.min(robot.width, robot.height)
        height: width
        anchors.horizontalCenter: parent.horizontalCenter
        y: (robot.height - height) / 2

        SequentialAnimation on y {
            running: robot.animated
            loops: Animation.Infinite
            NumberAnimation { from: (robot.height - body.height) / 2; to: (robot.height - body.height) / 2 - body.height * 0.05; duration: 900; easing.type: Easing.InOutSine }
            NumberAnimation { to: (robot.height - body.height) / 2; duration: 900; easing.type: Easing.InOutSine }
        }

        // Antenna and its light.
        Rectangle {
            x: body.width / 2 - width / 2
            y: body.height * 0.08
            width: Math.max(2, body.width * 0.05)
            height: body.height * 0.16
            color: robot.tint
        }
        Rectangle {
            id: light
            width: body.width * 0.14
            height: width
            radius: width / 2
            x: body.width / 2 - width / 2
            y: body.height * 0.02
            color: robot.tint
            SequentialAnimation on opacity {
                running: robot.animated
                loops: Animation.Infinite
                NumberAnimation { from: 1; to: 0.35; duration: 700 }
                NumberAnimation { to: 1; duration: 700 }
            }
        }
        // Head.
        Rectangle {
            id: head
            x: body.width * 0.14
            y: body.height * 0.24
            width: body.width * 0.72
            height: body.height * 0.6
            radius: width * 0.28
            color: robot.tint
            // Ears.
            Rectangle { x: -width * 0.6; y: head.height * 0.35; width: head.width * 0.1; height: head.height * 0.3; radius: width / 2; color: robot.tint }
            Rectangle { x: head.width - width * 0.4; y: head.height * 0.35; width: head.width * 0.1; height: head.height * 0.3; radius: width / 2; color: robot.tint }
            // Face plate.
            Rectangle {
                id: plate
                anchors.centerIn: parent
                width: head.width * 0.78
                height: head.height * 0.62
                radius: height * 0.35
                color: robot.face
                Repeater {
                    model: 2
                    Rectangle {
                        id: eye
                        width: plate.width * 0.16
                        height: plate.height * 0.34 * eyeOpen
                        property real eyeOpen: 1
                        radius: width / 2
                        color: robot.tint
                        x: index === 0 ? plate.width * 0.24 : plate.width * 0.6
                        y: plate.height * 0.3 + plate.height * 0.17 * (1 - eyeOpen)
                        SequentialAnimation on eyeOpen {
                            running: robot.animated
                            loops: Animation.Infinite
                            PauseAnimation { duration: 2600 }
                            NumberAnimation { to: 0.1; duration: 90 }
                            NumberAnimation { to: 1; duration: 120 }
                        }
                    }
                }
                // Smile.
                Rectangle {
                    width: plate.width * 0.3
                    height: Math.max(1.5, plate.height * 0.07)
                    radius: height / 2
                    color: robot.tint
                    x: (plate.width - width) / 2
                    y: plate.height * 0.76
                }
            }
        }
    }
}
