import QtQuick
import QtQuick.Controls.Basic
import Lunaveo

// The conversation area: a spinner while the first page loads, the error
// view when it failed, the empty state for a ticket without messages, else
// the messages, newest at the bottom. Reaching the oldest end loads one
// older page.
Item {
    id: content
    property SupportPageController chat: null

    objectName: "supportContent"
    readonly property int status: chat ? chat.pageStatus : PageStatus.PageStatus.loading
    readonly property bool hasMessages: chat ? chat.hasMessages : false

    component EmptyState: Flickable {
        id: emptyState
        property bool v2: true
        contentHeight: Math.max(height, emptyColumn.implicitHeight)
        boundsBehavior: Flickable.StopAtBounds
        Column {
            id: emptyColumn
            width: emptyState.width
            anchors.verticalCenter: parent.verticalCenter
            spacing: 12
            SupportWaveAnimation { anchors.horizontalCenter: parent.horizontalCenter; height: 180; width: 180 }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: emptyState.v2 ? "سلام! سؤال یا مشکلت را بنویس." : "هنوز پیامی ندارید."
                font.family: Theme.fontFamily
                font.pixelSize: 16
                color: Theme.text
            }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: "معمولاً در چند ثانیه پاسخ می‌گیری."
                font.family: Theme.fontFamily
                font.pixelSize: 13
                color: Theme.secondaryText
            }
        }
    }

    BusyIndicator {
        objectName: "firstPageSpinner"
        anchors.centerIn: parent
        visible: content.status === PageStatus.PageStatus.loading && !content.hasMessages
        running: visible
    }

    Column {
        objectName: "loadError"
        anchors.centerIn: parent
        width: parent.width - 48
        spacing: 12
        visible: content.status === PageStatus.PageStatus.error && !content.hasMessages
        AppIcon { anchors.horizontalCenter: parent.horizontalCenter; name: "cloud_off"; size: 48; color: Theme.secondaryText }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: "خطا در بارگذاری گفتگو"
            font.family: Theme.fontFamily
            font.pixelSize: 15
            color: Theme.text
        }
        Button {
            objectName: "retryButton"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "تلاش مجدد"
            font.family: Theme.fontFamily
            onClicked: content.chat.refreshAgain()
        }
    }

    EmptyState {
        objectName: "emptyState"
        anchors.fill: parent
        visible: !content.hasMessages && content.status === PageStatus.PageStatus.empty
        v2: content.chat ? content.chat.v2Mode : true
    }

    ListView {
        id: list
        objectName: "messageList"
        anchors.fill: parent
        visible: content.hasMessages || (content.status !== PageStatus.PageStatus.empty
                                         && content.status !== PageStatus.PageStatus.error
                                         && content.status !== PageStatus.PageStatus.loading)
        verticalLayoutDirection: ListView.BottomToTop
        model: content.chat ? content.chat.messages : null
        spacing: 6
        clip: true
        topMargin: 12
        bottomMargin: 12
        boundsBehavior: Flickable.StopAtBounds
        property bool loadingOlder: false

        delegate: Loader {
            required property string kind
            required property string key
            required property string messageId
            required property string text
            required property string from
            required property string time
            required property string localStatus
            required property string localImagePath
            required property string attachmentId
            required property bool animate
            width: ListView.view.width
            height: item ? item.implicitHeight : 0
            sourceComponent: kind === "typing" ? typingRow : messageRow

            Component {
                id: typingRow
                SupportTypingBubble {
                    text: content.chat && content.chat.generatingReply ? "پشتیبان هوشمند در حال پاسخ..."
                                                                       : "در حال آماده‌سازی پاسخ..."
                }
            }
            Component {
                id: messageRow
                SupportMessageBubble {
                    objectName: "bubble_" + key
                    messageId: parent ? parent.messageId : ""
                    messageText: parent ? parent.text : ""
                    from: parent ? parent.from : ""
                    time: parent ? parent.time : ""
                    localStatus: parent ? parent.localStatus : ""
                    localImagePath: parent ? parent.localImagePath : ""
                    attachmentId: parent ? parent.attachmentId : ""
                    animate: parent ? parent.animate : false
                    chatWidth: content.width
                    onRetry: content.chat.retryMessage(messageId)
                    onTypewriterProgress: content.chat.onTypewriterProgress()
                    onTypewriterDone: if (messageId !== "") content.chat.markAnimationDone(messageId)
                }
            }
        }

        footer: Item {
            width: list.width
            height: list.loadingOlder ? 40 : 0
            BusyIndicator { anchors.centerIn: parent; running: list.loadingOlder; visible: running; height: 28; width: 28 }
        }

        // The oldest end is the top in this reversed list.
        onAtYBeginningChanged: if (atYBeginning && count > 0 && !loadingOlder && content.chat) {
            loadingOlder = true
            content.chat.loadOlder()
        }

        NumberAnimation {
            id: toNewest
            target: list
            property: "contentY"
            duration: 220
            easing.type: Easing.OutCubic
        }
        Connections {
            target: content.chat
            function onOlderPageFinished() { list.loadingOlder = false }
            function onScrollToNewestRequested() {
                Qt.callLater(function() {
                    toNewest.stop()
                    toNewest.to = list.originY + list.contentHeight - list.height + list.bottomMargin
                    toNewest.from = list.contentY
                    if (Math.abs(toNewest.to - toNewest.from) > 1)
                        toNewest.start()
                })
            }
        }
    }
}
