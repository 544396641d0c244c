import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Lunaveo

// The composer: the picture to send with its remove button, the quick
// replies, and the input row (the picture button in v2 mode, the field of
// one to five lines, the send button). Enter sends, Shift+Enter breaks the
// line.
Rectangle {
    id: section
    property SupportPageController chat: null
    readonly property bool canSend: chat ? chat.canSend : false

    objectName: "typingSection"
    color: Theme.background
    implicitHeight: column.implicitHeight + 16

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 8
        spacing: 8

        Item {
            objectName: "pendingImage"
            visible: section.chat && section.chat.pendingImagePath !== ""
            Layout.preferredHeight: visible ? 64 : 0
            Layout.fillWidth: true
            Rectangle {
                id: preview
                width: 64
                height: 64
                radius: 10
                clip: true
                color: "#22000000"
                Image {
                    anchors.fill: parent
                    fillMode: Image.PreserveAspectCrop
                    source: section.chat && section.chat.pendingImagePath !== "" ? "file://" + section.chat.pendingImagePath : ""
                    asynchronous: true
                }
            }
            DsPressable {
                objectName: "removeImage"
                anchors.left: preview.right
                anchors.leftMargin: 8
                anchors.verticalCenter: preview.verticalCenter
                implicitWidth: 36
                implicitHeight: 36
                onTapped: section.chat.clearPendingImage()
                AppIcon { anchors.centerIn: parent; name: "close"; size: 20 }
                HoverHandler { id: removeHover }
                ToolTip.visible: removeHover.hovered
                ToolTip.text: "حذف تصویر"
            }
        }

        ListView {
            objectName: "quickReplies"
            Layout.fillWidth: true
            Layout.preferredHeight: 44
            orientation: ListView.Horizontal
            spacing: 8
            clip: true
            model: ["اشتراکم فعال نیست", "پخش نمی‌شود", "دانلود/ADM مشکل دارد", "ورود/OTP مشکل دارد", "ارسال به تلویزیون/Cast"]
            delegate: Rectangle {
                required property string modelData
                height: 36
                anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                width: chipText.implicitWidth + 24
                radius: 18
                color: chipArea.containsMouse ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.18)
                                              : Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.10)
                Text {
                    id: chipText
                    anchors.centerIn: parent
                    text: modelData
                    font.family: Theme.fontFamily
                    font.pixelSize: 13
                    color: Theme.text
                }
                MouseArea {
                    id: chipArea
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: section.chat.sendQuickReply(modelData)
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            DsPressable {
                objectName: "imageButton"
                visible: section.chat ? section.chat.composerV2Mode : false
                Layout.alignment: Qt.AlignBottom
                implicitWidth: 44
                implicitHeight: 44
                onTapped: section.chat.showImageSourceSheet()
                AppIcon { anchors.centerIn: parent; name: "image"; size: 24; color: Theme.accent }
                HoverHandler { id: imageHover }
                ToolTip.visible: imageHover.hovered
                ToolTip.text: "ارسال تصویر"
            }
            Rectangle {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignBottom
                radius: 22
                color: Theme.dark ? "#2A2A2E" : "#F0F0F3"
                Layout.preferredHeight: Math.max(44, Math.min(field.lineHeight * 5, field.contentHeight) + 20)
                TextEdit {
                    id: field
                    objectName: "composerField"
                    readonly property real lineHeight: font.pixelSize * 1.45
                    anchors.fill: parent
                    anchors.leftMargin: 16
                    anchors.rightMargin: 16
                    anchors.topMargin: 10
                    anchors.bottomMargin: 10
                    wrapMode: TextEdit.Wrap
                    font.family: Theme.fontFamily
                    font.pixelSize: 15
                    color: Theme.text
                    clip: true
                    text: section.chat ? section.chat.composerText : ""
                    onTextChanged: if (section.chat && section.chat.composerText !== text) section.chat.composerText = text
                    // Enter sends (when there is something to send); Shift+Enter
                    // breaks the line.
                    function enter(event) {
                        if (event.modifiers & Qt.ShiftModifier) {
                            event.accepted = false
                            return
                        }
                        if (section.canSend)
                            section.chat.sendMessage()
                    }
                    Keys.onReturnPressed: function(event) { field.enter(event) }
                    Keys.onEnterPressed: function(event) { field.enter(event) }
                    Text {
                        anchors.fill: parent
                        visible: field.text.length === 0
                        text: "پیام خود را بنویسید..."
                        font: field.font
                        color: Theme.secondaryText
                    }
                }
            }
            DsPressable {
                objectName: "sendButton"
                Layout.alignment: Qt.AlignBottom
                implicitWidth: 44
                implicitHeight: 44
                enabled: section.canSend
                onTapped: section.chat.sendMessage()
                Rectangle {
                    anchors.fill: parent
                    radius: 22
                    color: section.canSend ? Theme.accent : Qt.rgba(Theme.text.r, Theme.text.g, Theme.text.b, 0.12)
                    AppIcon {
                        anchors.centerIn: parent
                        name: "send"
                        size: 22
                        color: section.canSend ? Theme.onAccent : Theme.secondaryText
                        // The arrow points the way the text runs.
                        rotation: 180
                    }
                }
            }
        }
    }
}
