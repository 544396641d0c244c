import QtQuick
import QtQuick.Controls.Basic
import Lunaveo

// One message: the user's on the start side (the right), everyone else's on
// the end side with a sender label above; at most 78 % of the chat column.
// The picture (an attachment, else the user's local file), the text (typed
// out while `animate` is on), the footer with the send state and the time,
// and below a failed message its retry button. Once typing completes the
// bubble shows its text at once for good.
Item {
    id: bubble
    property string messageId
    property string messageText
    property string from
    property string time
    property string localStatus
    property string localImagePath
    property string attachmentId
    property bool animate: false
    property real chatWidth: width
    signal retry()
    signal typewriterProgress()
    signal typewriterDone()

    // Turns on from outside, off only when typing completes.
    property bool animating: false
    onAnimateChanged: if (animate) animating = true
    Component.onCompleted: animating = animate

    readonly property bool mine: from === "from_user"
    readonly property bool failed: localStatus === "failed"
    readonly property bool hasPicture: attachmentId !== "" || localImagePath !== ""
    readonly property color fill: mine ? Theme.accent : (Theme.dark ? "#2A2A2E" : "#F0F0F3")
    readonly property color ink: mine ? "white" : Theme.text
    readonly property string linkColour: mine ? "#FFFFFF" : Theme.accent
    readonly property string senderLabel: from === "from_ai" ? "پشتیبان هوشمند"
                                        : from === "from_system" ? "سیستم" : "پشتیبانی"

    implicitHeight: column.implicitHeight + 6

    Column {
        id: column
        // The user's side is the start (the right, the page being mirrored),
        // the others' the end; the gap of 48 on the other side.
        anchors.left: bubble.mine ? parent.left : undefined
        anchors.right: bubble.mine ? undefined : parent.right
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        width: Math.min(box.width, bubble.width - 60)
        spacing: 4

        Text {
            objectName: "senderLabel"
            visible: !bubble.mine
            width: parent.width
            text: bubble.senderLabel
            font.family: Theme.fontFamily
            font.pixelSize: 11
            color: Theme.secondaryText
        }

        SupportBubbleShape {
            id: box
            objectName: "bubbleBox"
            readonly property real maxWidth: bubble.chatWidth * 0.78
            width: Math.min(maxWidth, Math.max(measure.implicitWidth, 90, bubble.hasPicture ? 200 : 0) + 24)
            height: content.implicitHeight + 20
            fill: bubble.fill
            tailLeft: bubble.mine
            outline: "#FF5252"
            outlineWidth: bubble.failed ? 1.2 : 0

            Column {
                id: content
                x: 12
                y: 10
                width: box.width - 24
                spacing: 6

                SupportAttachmentImage {
                    visible: bubble.attachmentId !== ""
                    width: parent.width
                    attachmentId: bubble.attachmentId
                }
                Item {
                    objectName: "localPicture"
                    visible: bubble.attachmentId === "" && bubble.localImagePath !== ""
                    width: Math.min(200, parent.width)
                    height: visible ? localImage.paintedHeight : 0
                    Image {
                        id: localImage
                        width: parent.width
                        fillMode: Image.PreserveAspectFit
                        source: parent.visible ? "file://" + bubble.localImagePath : ""
                        asynchronous: true
                    }
                    ExpandBadge { anchors.left: parent.left; anchors.bottom: parent.bottom; anchors.margins: 6 }
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: SupportImageViewer.open("", bubble.localImagePath)
                    }
                }

                SupportTypewriterText {
                    visible: bubble.messageText !== "" && bubble.animating
                    active: visible
                    width: parent.width
                    text: bubble.messageText
                    color: bubble.ink
                    linkColour: bubble.linkColour
                    onProgress: bubble.typewriterProgress()
                    onDone: {
                        bubble.animating = false
                        bubble.typewriterDone()
                    }
                }
                Text {
                    objectName: "messageText"
                    visible: bubble.messageText !== "" && !bubble.animating
                    width: parent.width
                    text: SupportText.markup(bubble.messageText, bubble.linkColour)
                    textFormat: Text.StyledText
                    // Styled text draws links in this colour, not the markup's.
                    linkColor: bubble.linkColour
                    wrapMode: Text.Wrap
                    font.family: Theme.fontFamily
                    font.pixelSize: 15
                    lineHeight: 1.45
                    color: bubble.ink
                    onLinkActivated: function(link) { SupportText.openLink(link) }
                    HoverHandler { cursorShape: parent.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.ArrowCursor }
                }
                Text {
                    visible: bubble.messageText === "" && bubble.hasPicture
                    text: "تصویر"
                    font.family: Theme.fontFamily
                    font.pixelSize: 14
                    color: bubble.ink
                }
                Row {
                    objectName: "footer"
                    spacing: 6
                    BusyIndicator {
                        visible: bubble.localStatus === "sending"
                        running: visible
                        width: 12
                        height: 12
                    }
                    AppIcon {
                        visible: bubble.failed
                        name: "error_outline"
                        size: 14
                        color: bubble.mine ? "white" : "#FF5252"
                    }
                    Text {
                        text: SupportText.timeLabel(bubble.time)
                        font.family: Theme.fontFamily
                        font.pixelSize: 11
                        color: bubble.mine ? Qt.rgba(1, 1, 1, 0.75) : Theme.secondaryText
                    }
                }
            }
        }

        Button {
            objectName: "retryButton"
            visible: bubble.failed
            flat: true
            contentItem: Row {
                spacing: 6
                AppIcon { name: "refresh"; size: 16; color: "#FF5252" }
                Text { text: "ارسال مجدد"; font.family: Theme.fontFamily; font.pixelSize: 13; color: "#FF5252" }
            }
            onClicked: bubble.retry()
        }
    }

    // The text's width on one line, which the bubble takes up to its limit.
    Text {
        id: measure
        visible: false
        text: bubble.messageText
        font.family: Theme.fontFamily
        font.pixelSize: 15
    }

    component ExpandBadge: Rectangle {
        width: 24
        height: 24
        radius: 12
        color: Qt.rgba(0, 0, 0, 0.54)
        AppIcon { anchors.centerIn: parent; name: "open_in_full"; size: 14; color: "white" }
    }
}
