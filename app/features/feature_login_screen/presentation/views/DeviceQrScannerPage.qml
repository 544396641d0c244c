import QtQuick
import QtQuick.Controls.Basic
import Lunaveo

// The full-screen QR scanner: black, under the top bar "اسکن QR", with the
// overlay frame (green for a readable code, red for none) and the gallery
// button. This build has no camera stream, so the page stays black and the
// gallery is the way in; camera and torch controls show only with a camera.
Rectangle {
    id: screen
    property var page: ({})
    color: "black"
    focus: true

    DeviceQrScannerController {
        id: controller
        page: screen.page
    }

    Component.onCompleted: FirstFrameGate.releaseAfterFirstFrame(screen)
    Keys.onEscapePressed: Router.back()

    Rectangle {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        height: 56
        color: "black"
        LayoutMirroring.enabled: true
        LayoutMirroring.childrenInherit: true
        ToolButton {
            objectName: "scannerBack"
            anchors.left: parent.left
            anchors.leftMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            contentItem: AppIcon { name: "arrow_forward"; size: 24; color: "white" }
            background: Item {}
            onClicked: Router.back()
        }
        Text {
            anchors.centerIn: parent
            text: "اسکن QR"
            font.family: Theme.fontFamily
            font.pixelSize: 18
            font.bold: true
            color: "white"
        }
        Row {
            objectName: "cameraControls"
            visible: controller.hasCamera
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    Rectangle {
        objectName: "scanFrame"
        anchors.centerIn: parent
        width: Math.min(parent.width, parent.height) * 0.6
        height: width
        color: "transparent"
        radius: 16
        border.width: 4
        border.color: controller.captureState === "valid" ? "#43A047"
                      : (controller.captureState === "invalid" ? "#E53935" : Qt.rgba(1, 1, 1, 0.6))
    }

    DsButton {
        objectName: "galleryButton"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 40
        icon: "image"
        label: "Upload from gallery"
        onClicked: controller.pickFromGallery()
    }
}
