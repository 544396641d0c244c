import QtQuick
import Lunaveo

// The first screen: it shows the start-up status and the app's version
// while the controller finds a server and decides where the user lands.
Rectangle {
    id: splash
    property var page: ({})
    // Tests show the view without running the start-up sequence.
    property bool autoStart: true
    readonly property alias controller: controller
    readonly property bool desktopLayout: width > 600

    color: Theme.background
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    SplashScreenController {
        id: controller
        page: splash.page
    }

    Item {
        id: body
        objectName: "body"
        anchors.fill: parent
        opacity: 0

        Loader {
            anchors.fill: parent
            sourceComponent: splash.desktopLayout ? desktopComponent : compactComponent
        }
    }

    // The whole body fades in over 600 ms.
    NumberAnimation {
        id: fade
        target: body
        property: "opacity"
        from: 0
        to: 1
        duration: AppMotion.duration(600)
        easing.type: Easing.InQuad
    }

    Component {
        id: desktopComponent
        SplashDesktopView {
            statusText: controller.statusText
            versionLabel: controller.versionLabel
        }
    }

    Component {
        id: compactComponent
        Item {
            Rectangle {
                anchors.fill: parent
                color: "#0B0912"
            }
            Image {
                objectName: "cover"
                anchors.fill: parent
                // A texture of its own, as on the desktop layout.
                source: "image://standalone/Lunaveo/assets/images/splash_screen.png"
                fillMode: Image.PreserveAspectCrop
                visible: status === Image.Ready
            }
            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: Math.min(parent.height * 0.45, 320)
                gradient: Gradient {
                    GradientStop { position: 0; color: "transparent" }
                    GradientStop { position: 0.55; color: Qt.rgba(0, 0, 0, 0.7) }
                    GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.92) }
                }
            }
            Column {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: 32
                spacing: 14
                SplashProgressBar {
                    width: Math.min(parent.width, 260)
                    height: 3
                    anchors.horizontalCenter: parent.horizontalCenter
                }
                SplashStatusText {
                    width: parent.width
                    text: controller.statusText
                    font: Theme.bodyMedium.font
                    color: Theme.text
                }
                Text {
                    objectName: "versionLabel"
                    width: parent.width
                    text: controller.versionLabel
                    font: Theme.bodySmall.font
                    color: Theme.secondaryText
                    horizontalAlignment: Text.AlignHCenter
                }
            }
        }
    }

    Component.onCompleted: {
        fade.start()
        if (autoStart) {
            controller.start()
            FirstFrameGate.releaseAfterFirstFrame(splash)
        }
    }
}
