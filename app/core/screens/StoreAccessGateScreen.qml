import QtQuick
import QtQuick.Controls.Basic
import Lunaveo

// The store access gate, right to left on the dark page: the question, the
// answer field and the continue button. There is no way back from it.
Rectangle {
    id: screen
    property var page: ({})

    color: Theme.background
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    StoreAccessGateScreenController {
        id: controller
        page: screen.page
        onAnswerCleared: {
            answer.text = ""
            answer.forceActiveFocus()
        }
    }

    Component.onCompleted: {
        FirstFrameGate.releaseAfterFirstFrame(screen)
        answer.forceActiveFocus()
    }

    // The app bar: the centred title on a red gradient, no back button.
    Rectangle {
        id: appBar
        objectName: "gateAppBar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 64
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: "#8E1B1B" }
            GradientStop { position: 0.55; color: "#C62828" }
            GradientStop { position: 1; color: "#E53935" }
        }
        Text {
            anchors.centerIn: parent
            text: "تأیید دسترسی"
            font.family: Theme.fontFamily
            font.pixelSize: 18
            font.weight: Font.Bold
            color: "#FFFFFF"
        }
    }

    Flickable {
        id: scroller
        anchors.top: appBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentWidth: width
        contentHeight: Math.max(height - 48, column.implicitHeight + 48)
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: column
            width: Math.min(scroller.width - 48, 460)
            x: (scroller.width - width) / 2
            y: Math.max(24, (scroller.contentHeight - implicitHeight) / 2)
            spacing: 20

            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 88
                height: 88
                radius: 44
                color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.18)
                border.width: 1
                border.color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.45)
                AppIcon { anchors.centerIn: parent; name: "shield"; size: 44; color: Theme.accent }
            }
            Text {
                width: parent.width
                text: "برای ادامه، به سؤال زیر پاسخ دهید"
                font: Theme.titleLarge.font
                color: Theme.text
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
            }
            Rectangle {
                objectName: "questionCard"
                width: parent.width
                height: questionColumn.implicitHeight + 40
                radius: 16
                color: Theme.raisedSurface
                border.width: 1
                border.color: Qt.rgba(1, 1, 1, 0.06)
                Column {
                    id: questionColumn
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.margins: 20
                    spacing: 8
                    Text {
                        objectName: "question"
                        width: parent.width
                        text: controller.question
                        font.family: Theme.fontFamily
                        font.pixelSize: 20
                        font.weight: Font.Bold
                        color: Theme.text
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.WordWrap
                    }
                    Text {
                        width: parent.width
                        text: controller.hint
                        font: Theme.bodySmall.font
                        color: Theme.secondaryText
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.WordWrap
                    }
                }
            }
            TextField {
                id: answer
                objectName: "answerField"
                width: parent.width
                height: 52
                horizontalAlignment: TextInput.AlignHCenter
                font.family: Theme.fontFamily
                font.pixelSize: 16
                font.weight: Font.DemiBold
                color: Theme.text
                placeholderText: "پاسخ شما"
                placeholderTextColor: Theme.secondaryText
                inputMethodHints: Qt.ImhNoPredictiveText
                selectByMouse: true
                background: Rectangle {
                    radius: Theme.inputRadius
                    color: Theme.raisedSurface
                    border.width: answer.activeFocus ? Theme.focusBorderWidth : 0
                    border.color: Theme.accent
                }
                onAccepted: controller._submit(text)
            }
            Rectangle {
                objectName: "errorBox"
                visible: controller.errorText.length > 0
                width: parent.width
                height: errorRow.implicitHeight + 24
                radius: 12
                color: Qt.rgba(Theme.error.r, Theme.error.g, Theme.error.b, 0.12)
                border.width: 1
                border.color: Qt.rgba(Theme.error.r, Theme.error.g, Theme.error.b, 0.4)
                Row {
                    id: errorRow
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.margins: 12
                    spacing: 8
                    AppIcon { name: "error_outline"; size: 20; color: Theme.error; anchors.verticalCenter: parent.verticalCenter }
                    Text {
                        objectName: "errorText"
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - 28
                        text: controller.errorText
                        font: Theme.bodyMedium.font
                        color: Theme.error
                        wrapMode: Text.WordWrap
                    }
                }
            }
            Item {
                width: parent.width
                height: 48
                DsButton {
                    objectName: "continueButton"
                    anchors.fill: parent
                    visible: !controller.busy
                    expand: true
                    label: "ادامه"
                    onClicked: controller._submit(answer.text)
                }
                ProgressRing {
                    objectName: "busyRing"
                    anchors.centerIn: parent
                    visible: controller.busy
                    width: 28
                    height: 28
                }
            }
        }
    }
}
