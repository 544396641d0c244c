import QtQuick
import QtQuick.Controls.Basic
import Lunaveo

// The player route while it works: a spinner on black; when it fails on its
// own account, the failure with one action and a back arrow.
Rectangle {
    id: route
    property var page: ({})
    readonly property alias controller: controller

    color: "black"
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    Component.onCompleted: FirstFrameGate.release()

    VideoPlayerRouteController {
        id: controller
        page: route.page
    }

    BusyIndicator {
        objectName: "loading"
        anchors.centerIn: parent
        visible: !controller.isError
        running: visible
        palette.dark: "white"
    }

    Item {
        objectName: "failure"
        anchors.fill: parent
        visible: controller.isError

        ToolButton {
            objectName: "back"
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.margins: 8
            text: "→"
            font.pixelSize: 24
            palette.buttonText: "white"
            onClicked: controller.goBack()
        }

        Column {
            anchors.centerIn: parent
            width: parent.width - 48
            spacing: 16

            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "⚠"
                font.pixelSize: 80
                color: Qt.rgba(1, 1, 1, 0.54)
            }
            Text {
                objectName: "message"
                width: parent.width
                text: controller.message
                textFormat: Text.PlainText
                color: "white"
                font.pixelSize: 16
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
            Button {
                objectName: "action"
                anchors.horizontalCenter: parent.horizontalCenter
                text: controller.buttonLabel
                font.pixelSize: 15
                onClicked: controller._onFailureAction()
            }
        }
    }
}
