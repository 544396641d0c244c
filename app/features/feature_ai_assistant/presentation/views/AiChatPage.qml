import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Lunaveo

// The assistant's conversation, right to left, in a column centred at most
// 900 wide: the top bar, the quota chip, the low-quota banner, the messages,
// the suggested prompts while only the welcome is there, the chosen titles
// and images, and the composer or, when no message may be sent, the
// depleted panel. Each region binds only to what it shows.
Rectangle {
    id: screen
    property var page: ({})
    readonly property AiAssistantController assistant: controller.assistant

    color: Theme.background
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    focus: true

    AiChatPageController {
        id: controller
        page: screen.page
    }
    Component.onCompleted: {
        FirstFrameGate.releaseAfterFirstFrame(screen)
        controller.startAfterFirstFrame(screen)
    }
    Keys.onEscapePressed: Router.back()

    ColumnLayout {
        id: column
        width: Math.min(parent.width, 900)
        height: parent.height
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 0

        // --- top bar ---------------------------------------------------------
        Rectangle {
            objectName: "topBar"
            Layout.fillWidth: true
            Layout.preferredHeight: 66
            color: Theme.background

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 8
                anchors.rightMargin: 8
                spacing: 8
                DsPressable {
                    objectName: "backButton"
                    visible: Router.depth > 1
                    // A size of its own: its content is centred in it.
                    implicitWidth: 40
                    implicitHeight: 40
                    onTapped: Router.back()
                    AppIcon { anchors.centerIn: parent; name: "arrow_forward"; size: 24 }
                }
                AiRobotAnimation { Layout.preferredWidth: 50; Layout.preferredHeight: 50 }
                Column {
                    id: titleColumn
                    Layout.fillWidth: true
                    spacing: 2
                    Text {
                        width: titleColumn.width
                        text: "دستیار هوشمند"
                        font.family: Theme.fontFamily
                        font.pixelSize: 17
                        font.bold: true
                        color: Theme.text
                    }
                    Text {
                        objectName: "statusLine"
                        width: titleColumn.width
                        text: controller.statusText
                        font.family: Theme.fontFamily
                        font.pixelSize: 12
                        color: screen.assistant && screen.assistant.isSending ? AiLook.primary : AiLook.green
                    }
                }
                DsPressable {
                    id: clearButton
                    objectName: "clearButton"
                    // A size of its own: its content is centred in it.
                    implicitWidth: 40
                    implicitHeight: 40
                    onTapped: controller.confirmClearChat()
                    AppIcon { anchors.centerIn: parent; name: "delete_outline"; size: 22 }
                    HoverHandler { id: clearHover }
                    ToolTip.visible: clearHover.hovered
                    ToolTip.text: "پاک کردن چت"
                }
            }
        }

        // --- quota -----------------------------------------------------------
        AiTokensQuotaChip {
            objectName: "quotaChip"
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            Layout.topMargin: 8
            label: screen.assistant ? screen.assistant.quota.label : ""
            remaining: screen.assistant ? screen.assistant.quota.remaining : 0
            limit: screen.assistant ? screen.assistant.quota.limit : 0
            isLow: screen.assistant ? screen.assistant.quota.isLow : false
            isDepleted: screen.assistant ? screen.assistant.quota.isDepleted : true
        }
        Rectangle {
            objectName: "lowBanner"
            visible: controller.showLowBanner
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            Layout.topMargin: 8
            Layout.preferredHeight: bannerText.implicitHeight + 20
            radius: 8
            color: "#FFF8E1"
            border.width: 1
            border.color: AiLook.amber
            Text {
                id: bannerText
                x: 12
                width: parent.width - 24
                anchors.verticalCenter: parent.verticalCenter
                text: "توکن دستیار کم مانده — برای ادامه راحت‌تر، زودتر شارژ کنید."
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.family: Theme.fontFamily
                font.pixelSize: 13
                color: "#8D5A00"
            }
        }

        // --- messages --------------------------------------------------------
        ListView {
            id: messageList
            objectName: "messageList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            leftMargin: 12
            rightMargin: 12
            topMargin: 16
            bottomMargin: 16
            boundsBehavior: Flickable.DragAndOvershootBounds
            cacheBuffer: 2000
            model: screen.assistant ? screen.assistant.messages : null
            delegate: AiMessageBubble {
                width: messageList.width - messageList.leftMargin - messageList.rightMargin
                height: implicitHeight
                controller: screen.assistant
            }

            // After every change, an animated scroll to the end.
            function scrollToEnd() {
                var end = Math.max(originY - topMargin, originY + contentHeight + bottomMargin - height)
                if (Math.abs(contentY - end) < 1)
                    return
                scrollAnimation.to = end
                scrollAnimation.restart()
            }
            NumberAnimation {
                id: scrollAnimation
                target: messageList
                property: "contentY"
                duration: AppMotion.duration(300)
                easing.type: Easing.OutQuad
            }
            Connections {
                target: messageList.model
                function onRowsInserted() { Qt.callLater(messageList.scrollToEnd) }
                function onRowsRemoved() { Qt.callLater(messageList.scrollToEnd) }
                function onDataChanged() { Qt.callLater(messageList.scrollToEnd) }
                function onModelReset() { Qt.callLater(messageList.scrollToEnd) }
            }
        }

        // --- suggested prompts -----------------------------------------------
        ListView {
            id: promptRow
            objectName: "promptChips"
            visible: controller.showPrompts
            Layout.fillWidth: true
            Layout.preferredHeight: visible ? 60 : 0
            orientation: ListView.Horizontal
            leftMargin: 12
            rightMargin: 12
            spacing: 8
            clip: true
            model: controller.prompts
            delegate: DsPressable {
                id: chip
                required property int index
                required property string text
                readonly property bool pending: screen.assistant && screen.assistant.isSending
                                                && index === controller.pendingSuggestionIndex
                objectName: "prompt_" + index
                enabled: !(screen.assistant && screen.assistant.isSending)
                width: pending ? 60 : chipText.implicitWidth + 32
                height: 40
                y: (promptRow.height - height) / 2
                onTapped: controller.sendSuggestion(index)
                Rectangle {
                    anchors.fill: parent
                    radius: 20
                    color: AiLook.surfaceVariant
                    border.width: 1
                    border.color: Qt.rgba(AiLook.primary.r, AiLook.primary.g, AiLook.primary.b, 0.4)
                    opacity: chip.enabled ? 1 : 0.5
                    Text {
                        id: chipText
                        anchors.centerIn: parent
                        visible: !chip.pending
                        text: chip.text
                        textFormat: Text.PlainText
                        font.family: Theme.fontFamily
                        font.pixelSize: 13
                        color: Theme.text
                    }
                    ProgressRing {
                        objectName: "promptSpinner"
                        anchors.centerIn: parent
                        visible: chip.pending
                        width: 18
                        height: 18
                        lineWidth: 2
                    }
                }
            }
        }

        // --- the chosen titles and images --------------------------------------
        AiSelectionStrip {
            objectName: "selectionStrip"
            visible: controller.showSelection
            Layout.fillWidth: true
            Layout.preferredHeight: visible ? implicitHeight : 0
            assistant: screen.assistant
        }

        // --- composer or depleted panel --------------------------------------
        Rectangle {
            objectName: "composer"
            visible: controller.showComposer
            Layout.fillWidth: true
            Layout.preferredHeight: visible ? 64 : 0
            color: Theme.surface
            Rectangle {
                // A soft shadow above the bar.
                width: parent.width
                height: 6
                y: -6
                gradient: Gradient {
                    GradientStop { position: 0; color: "transparent" }
                    GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.25) }
                }
            }
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 12
                anchors.rightMargin: 12
                anchors.topMargin: 8
                anchors.bottomMargin: 8
                spacing: 8
                TextField {
                    id: field
                    objectName: "composerField"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    placeholderText: "پیام خود را بنویسید..."
                    placeholderTextColor: Theme.secondaryText
                    color: Theme.text
                    font.family: Theme.fontFamily
                    font.pixelSize: 14
                    leftPadding: 18
                    rightPadding: 18
                    horizontalAlignment: TextInput.AlignRight
                    EnterKey.type: Qt.EnterKeySend
                    background: Rectangle { radius: 24; color: Theme.raisedSurface }
                    onAccepted: screen.sendComposer()
                }
                DsPressable {
                    id: sendButton
                    objectName: "sendButton"
                    enabled: !(screen.assistant && screen.assistant.isSending)
                    // A size of its own: its content is centred in it.
                    implicitWidth: 48
                    implicitHeight: 48
                    onTapped: screen.sendComposer()
                    Rectangle {
                        anchors.fill: parent
                        radius: 24
                        opacity: sendButton.enabled ? 1 : 0.6
                        gradient: Gradient {
                            orientation: Gradient.Horizontal
                            GradientStop { position: 0; color: AiLook.secondary }
                            GradientStop { position: 1; color: AiLook.primary }
                        }
                        AppIcon {
                            anchors.centerIn: parent
                            visible: sendButton.enabled
                            name: "send"
                            size: 22
                            color: "white"
                            // The arrow points the way the text runs.
                            rotation: 180
                        }
                        ProgressRing {
                            objectName: "sendSpinner"
                            anchors.centerIn: parent
                            visible: !sendButton.enabled
                            width: 20
                            height: 20
                            lineWidth: 2
                            color: "white"
                        }
                    }
                }
            }
        }
        AiTokensDepletedPanel {
            objectName: "depletedPanel"
            visible: !controller.showComposer
            Layout.fillWidth: true
            Layout.preferredHeight: visible ? implicitHeight : 0
            showBuyTokens: controller.panelShowsBuyTokens
            message: controller.panelMessage
        }
    }

    function sendComposer() {
        if (controller._sendMessage(field.text)) {
            field.text = ""
            field.focus = false
            screen.forceActiveFocus()
        }
    }
}
