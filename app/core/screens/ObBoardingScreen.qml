import QtQuick
import Lunaveo

// The first run's welcome page: the cover picture under a dark veil, the
// welcome lines and the start button, which works once the app has
// registered the device. Enter and Select start too.
Rectangle {
    id: screen
    property var page: ({})
    // Tests show the view without registering.
    property bool autoStart: true
    readonly property alias controller: controller

    color: Theme.background
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    focus: true

    Keys.onReturnPressed: controller._start()
    Keys.onEnterPressed: controller._start()
    Keys.onSelectPressed: controller._start()

    ObBoardingScreenController {
        id: controller
        page: screen.page
    }

    Component.onCompleted: {
        FirstFrameGate.releaseAfterFirstFrame(screen)
        screen.forceActiveFocus()
        if (autoStart)
            controller.start()
    }

    Image {
        objectName: "cover"
        anchors.fill: parent
        source: "qrc:/Lunaveo/assets/images/cover.jpg"
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
    }
    // The dark veil, darker towards the bottom where the button stands.
    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.rgba(0, 0, 0, 0.55) }
            GradientStop { position: 0.6; color: Qt.rgba(0, 0, 0, 0.62) }
            GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.88) }
        }
    }

    Column {
        id: welcome
        anchors.verticalCenter: parent.verticalCenter
        anchors.verticalCenterOffset: -parent.height * 0.06
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: Math.max(24, parent.width * 0.08)
        anchors.rightMargin: Math.max(24, parent.width * 0.08)
        spacing: 14
        Text {
            objectName: "welcomeTitle"
            width: parent.width
            text: "به Lunaveo! خوش آمدید"
            font.family: Theme.designFontFamily
            font.pixelSize: screen.width > 600 ? 44 : 32
            font.weight: Font.Black
            color: "#FFFFFF"
            horizontalAlignment: Text.AlignLeft
            wrapMode: Text.WordWrap
        }
        Text {
            objectName: "welcomeText"
            width: parent.width
            text: "از دیدن فیلم‌های مورد علاقه‌تان در\nهمه‌جا لذت ببرید"
            font.family: Theme.designFontFamily
            font.pixelSize: screen.width > 600 ? 22 : 18
            color: Qt.rgba(1, 1, 1, 0.86)
            horizontalAlignment: Text.AlignLeft
            wrapMode: Text.WordWrap
        }
    }

    Rectangle {
        id: startButton
        objectName: "startButton"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: Math.max(40, parent.height * 0.1)
        width: parent.width * controller.buttonWidthFraction(parent.width)
        height: 56
        radius: 28
        color: startArea.pressed && controller.ready ? Qt.darker(Theme.accent, 1.15) : Theme.accent
        opacity: controller.ready ? 1.0 : 0.45
        Text {
            objectName: "startLabel"
            anchors.centerIn: parent
            text: controller.buttonLabel
            font.family: Theme.designFontFamily
            font.pixelSize: 18
            font.weight: Font.Bold
            color: "#FFFFFF"
        }
        MouseArea {
            id: startArea
            anchors.fill: parent
            cursorShape: controller.ready ? Qt.PointingHandCursor : Qt.ArrowCursor
            onClicked: controller._start()
        }
    }
}
