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
            // The start edge: the right, right to left.
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.margins: 8
            background: null
            contentItem: AppIcon { name: "arrow_forward"; size: 26; color: "white" }
            onClicked: controller.goBack()
        }

        Column {
            anchors.centerIn: parent
            width: parent.width - 48
            spacing: 16

            AppIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: "error_outline"
                size: 80
                color: Qt.rgba(1, 1, 1, 0.54)
            }
            Text {
                objectName: "message"
                width: parent.width
                text: controller.message
                textFormat: Text.PlainText
                color: "white"
                font.family: Theme.fontFamily
                font.pixelSize: 16
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
            Button {
                id: action
                objectName: "action"
                anchors.horizontalCenter: parent.horizontalCenter
                text: controller.buttonLabel
                font.family: Theme.fontFamily
                font.pixelSize: 15
                leftPadding: 28
                rightPadding: 28
                topPadding: 10
                bottomPadding: 10
                onClicked: controller._onFailureAction()
                contentItem: Text {
                    text: action.text
                    font: action.font
                    color: "white"
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                // Raised: a shadow under the accent face, darker while pressed.
                background: Item {
                    implicitWidth: 120
                    implicitHeight: 44
                    Rectangle {
                        anchors.fill: face
                        anchors.topMargin: 2
                        anchors.bottomMargin: -2
                        radius: face.radius
                        color: Qt.rgba(0, 0, 0, 0.4)
                    }
                    Rectangle {
                        id: face
                        anchors.fill: parent
                        radius: 8
                        color: action.down ? Qt.darker(Theme.accent, 1.2) : Theme.accent
                    }
                }
            }
        }
    }
}
