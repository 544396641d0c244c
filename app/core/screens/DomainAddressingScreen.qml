import QtQuick
import Lunaveo

// Shown when no API base answers: it says why the app cannot connect, keeps
// trying by itself and offers a manual retry. Right to left.
Rectangle {
    id: screen
    property var page: ({})
    // Tests show the view without starting the search.
    property bool autoStart: true
    readonly property alias controller: controller

    color: Theme.background
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    DomainAddressingScreenController {
        id: controller
        page: screen.page
    }

    Component.onCompleted: {
        FirstFrameGate.releaseAfterFirstFrame(screen)
        if (autoStart)
            controller.start()
    }

    Item {
        id: content
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.topMargin: Math.max(32, parent.height * 0.14)
        anchors.bottomMargin: Math.max(32, parent.height * 0.12)
        width: Math.min(parent.width - 48, 440)

        Column {
            id: head
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            spacing: 20
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 104
                height: 104
                radius: 52
                color: controller.failed ? Qt.rgba(Theme.error.r, Theme.error.g, Theme.error.b, 0.12)
                                         : Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.12)
                AppIcon {
                    objectName: "addressingIcon"
                    anchors.centerIn: parent
                    name: controller.failed ? "wifi_off" : "cloud_sync"
                    size: 56
                    color: controller.failed ? Theme.error : Theme.accent
                }
            }
            Text {
                objectName: "addressingTitle"
                width: parent.width
                text: "آدرس‌دهی سرور"
                font: Theme.headlineMedium.font
                color: Theme.text
                horizontalAlignment: Text.AlignHCenter
            }
        }

        // The status fills the free height, centred.
        Item {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: head.bottom
            anchors.bottom: foot.top
            SplashStatusText {
                objectName: "addressingStatus"
                anchors.centerIn: parent
                width: parent.width
                text: controller.statusText
                maximumLineCount: 4
                font: Theme.bodyLarge.font
                color: controller.failed ? Theme.text : Theme.secondaryText
            }
        }

        Item {
            id: foot
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 52
            TwoColourLoader {
                objectName: "addressingLoader"
                anchors.centerIn: parent
                visible: controller.busy
            }
            DsButton {
                objectName: "retryButton"
                anchors.fill: parent
                visible: !controller.busy
                expand: true
                icon: "refresh"
                label: "تلاش مجدد"
                onClicked: controller.retry()
            }
        }
    }
}
