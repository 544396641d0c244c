import QtQuick
import QtQuick.Controls
import Lunaveo

// The dialogs of the comments section: a new comment (tablet and desktop),
// a reply, a report, the login prompt and all replies of a comment. Each
// opens over the window; a tap outside dismisses it.
Item {
    id: dialogs
    property var section: null
    readonly property alias newCommentDialog: newComment
    readonly property alias replyDialog: reply
    readonly property alias replyField: replyText
    readonly property alias reportDialog: report
    readonly property alias loginPrompt: login
    readonly property alias repliesDialog: allReplies
    readonly property real dialogWidth: section && section.isDesktop ? 500 : 400
    width: 0
    height: 0

    component Sheet: Popup {
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        dim: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        padding: 20
        background: Rectangle { radius: 20; color: "#18181C"; border.color: Qt.rgba(1, 1, 1, 0.08) }
    }
    component SheetHeader: Row {
        property string icon: "edit"
        property string title: ""
        signal closeTapped()
        spacing: 10
        AppIcon { name: parent.icon; size: 22; color: Theme.accent; anchors.verticalCenter: parent.verticalCenter }
        MyText { width: parent.width - 70; text: parent.title; size: 17; fontWeight: Font.Bold; color: "white"; anchors.verticalCenter: parent.verticalCenter }
        AppIcon { name: "close"; size: 22; color: "white"; TapHandler { onTapped: parent.parent.closeTapped() } }
    }
    component Buttons: Row {
        property string submitLabel: "ثبت نظر"
        property bool busy: false
        signal cancel()
        signal submit()
        spacing: 10
        Rectangle {
            objectName: "cancelButton"
            width: (parent.width - 10) / 3
            height: 44
            radius: 12
            color: Qt.rgba(1, 1, 1, 0.08)
            MyText { anchors.centerIn: parent; text: "لغو"; size: 14; color: "white" }
            TapHandler { onTapped: parent.parent.cancel() }
        }
        Rectangle {
            objectName: "submitButton"
            width: (parent.width - 10) * 2 / 3
            height: 44
            radius: 12
            color: Theme.accent
            ProgressRing { visible: parent.parent.busy; anchors.centerIn: parent; width: 18; height: 18; lineWidth: 2; color: "white" }
            MyText { visible: !parent.parent.busy; anchors.centerIn: parent; text: parent.parent.submitLabel; size: 14; fontWeight: Font.Bold; color: "white" }
            TapHandler { onTapped: parent.parent.submit() }
        }
    }
    component Field: TextArea {
        property int lines: 8
        height: Math.min(Math.max(implicitHeight, 90), lines * 22 + 20)
        horizontalAlignment: TextEdit.AlignRight
        LayoutMirroring.enabled: false
        LayoutMirroring.childrenInherit: true
        wrapMode: TextEdit.Wrap
        color: "white"
        font.family: Theme.fontFamily
        background: Rectangle { radius: 10; color: Qt.rgba(0, 0, 0, 0.3); border.color: Qt.rgba(1, 1, 1, 0.1) }
    }

    // New comment.
    Sheet {
        id: newComment
        objectName: "newCommentDialog"
        property int rating: 5
        // Whether a comment was being sent when the dialog was built.
        property bool busy: false
        width: Math.min(dialogs.dialogWidth, parent ? parent.width - 48 : dialogs.dialogWidth)
        function openFresh() {
            newText.text = ""
            rating = 5
            busy = dialogs.section.sending
            open()
        }
        Column {
            width: newComment.availableWidth
            LayoutMirroring.enabled: true
            LayoutMirroring.childrenInherit: true
            spacing: 14
            SheetHeader { width: parent.width; icon: "edit"; title: "ثبت نظر جدید"; onCloseTapped: newComment.close() }
            MyText { width: parent.width; text: "امتیاز شما:"; size: 13; color: Theme.secondaryText; textAlign: Text.AlignHCenter }
            RatingStars { anchors.horizontalCenter: parent.horizontalCenter; rating: newComment.rating; size: 28; onRated: (v) => newComment.rating = v }
            MyText { width: parent.width; text: "نظر شما:"; size: 13; color: Theme.secondaryText }
            Field {
                id: newText
                objectName: "newCommentField"
                width: parent.width
                lines: dialogs.section && dialogs.section.isDesktop ? 12 : 8
                placeholderText: "نظر خود را اینجا بنویسید..."
            }
            Buttons {
                width: parent.width
                busy: newComment.busy
                submitLabel: "ثبت نظر"
                onCancel: newComment.close()
                onSubmit: {
                    const outcome = DetailPageLogic.dialogOutcome(newText.text)
                    if (outcome === "emptyText") {
                        DetailPageLogic.snack("لطفا نظر خود را بنویسید", "error")
                    } else if (outcome === "loginPrompt") {
                        login.open()
                    } else {
                        newComment.close()
                        dialogs.section.controller.postComment(newText.text.trim())
                    }
                }
            }
        }
    }

    // Reply.
    Sheet {
        id: reply
        objectName: "replyDialog"
        property var comment: ({})
        property int rating: 5
        width: Math.min(dialogs.dialogWidth, parent ? parent.width - 48 : dialogs.dialogWidth)
        // However it closes, the comment is no longer being replied to.
        onClosed: if (dialogs.section) dialogs.section.viewState.replyingTo = ""
        Column {
            width: reply.availableWidth
            LayoutMirroring.enabled: true
            LayoutMirroring.childrenInherit: true
            spacing: 14
            SheetHeader { width: parent.width; icon: "reply"; title: "پاسخ به نظر"; onCloseTapped: reply.close() }
            Rectangle {
                width: parent.width
                height: quoted.implicitHeight + 20
                radius: 10
                color: Qt.rgba(1, 1, 1, 0.05)
                MyText {
                    id: quoted
                    x: 10; y: 10
                    width: parent.width - 20
                    text: "پاسخ به: " + (reply.comment.comment || "بدون متن")
                    size: 13
                    color: Theme.secondaryText
                    maxLines: 3
                }
            }
            MyText { width: parent.width; text: "امتیاز شما:"; size: 13; color: Theme.secondaryText; textAlign: Text.AlignHCenter }
            RatingStars { anchors.horizontalCenter: parent.horizontalCenter; rating: reply.rating; size: 28; onRated: (v) => reply.rating = v }
            MyText { width: parent.width; text: "پاسخ شما:"; size: 13; color: Theme.secondaryText }
            Field {
                id: replyText
                objectName: "replyField"
                width: parent.width
                lines: dialogs.section && dialogs.section.isDesktop ? 8 : 6
                placeholderText: "پاسخ خود را اینجا بنویسید..."
            }
            Buttons {
                width: parent.width
                submitLabel: "ثبت پاسخ"
                onCancel: reply.close()
                onSubmit: {
                    const text = replyText.text.trim()
                    if (text.length === 0) {
                        DetailPageLogic.snack("لطفا پاسخ خود را بنویسید", "error")
                        return
                    }
                    const id = reply.comment.id === undefined || reply.comment.id === null ? "" : String(reply.comment.id)
                    const page = dialogs.section.controller
                    if (page.commentController)
                        page.commentController.requestReply(id, text, page)
                    reply.close()
                }
            }
        }
    }

    // Report.
    Sheet {
        id: report
        objectName: "reportDialog"
        property var comment: ({})
        width: 340
        function openFor(row) {
            comment = row
            open()
        }
        Column {
            width: report.availableWidth
            LayoutMirroring.enabled: true
            LayoutMirroring.childrenInherit: true
            spacing: 10
            MyText { width: parent.width; text: "گزارش نظر"; size: 17; fontWeight: Font.Bold; color: "white" }
            MyText { width: parent.width; text: "دلیل گزارش را انتخاب کنید:"; size: 13; color: Theme.secondaryText }
            Repeater {
                model: DetailPageLogic.reportReasonKeys().length
                Rectangle {
                    required property int index
                    objectName: "reason_" + DetailPageLogic.reportReasonKeys()[index]
                    width: parent.width
                    height: 42
                    radius: 10
                    color: Qt.rgba(1, 1, 1, 0.05)
                    MyText { anchors.verticalCenter: parent.verticalCenter; x: 12; text: DetailPageLogic.reportReasonLabels()[index]; size: 14; color: "white" }
                    TapHandler {
                        onTapped: {
                            const key = DetailPageLogic.reportReasonKeys()[index]
                            const id = report.comment.id === undefined || report.comment.id === null ? "" : String(report.comment.id)
                            report.close()
                            const page = dialogs.section.controller
                            if (page.commentController)
                                page.commentController.requestSpoilerReport(id, key)
                        }
                    }
                }
            }
            MyText {
                text: "لغو"
                size: 14
                color: Theme.accent
                TapHandler { onTapped: report.close() }
            }
        }
    }

    // Login prompt.
    Sheet {
        id: login
        objectName: "loginPrompt"
        width: 340
        Column {
            width: login.availableWidth
            LayoutMirroring.enabled: true
            LayoutMirroring.childrenInherit: true
            spacing: 14
            MyText { width: parent.width; text: "ورود به حساب کاربری"; size: 17; fontWeight: Font.Bold; color: "white" }
            MyText { width: parent.width; text: "برای ثبت نظر یا پاسخ باید ابتدا وارد شوید."; size: 14; color: Theme.secondaryText }
            Row {
                spacing: 20
                MyText { text: "انصراف"; size: 14; color: Theme.secondaryText; TapHandler { onTapped: login.close() } }
                MyText {
                    objectName: "loginAction"
                    text: "ورود"
                    size: 14
                    fontWeight: Font.Bold
                    color: Theme.accent
                    TapHandler {
                        onTapped: {
                            login.close()
                            Router.toNamed(AppRoutes.loginScreen)
                        }
                    }
                }
            }
        }
    }

    // All replies of a comment, as they were when it opened.
    Sheet {
        id: allReplies
        objectName: "allRepliesDialog"
        property var replies: []
        property string ownerKey: ""
        padding: 0
        width: DetailPageLogic.repliesDialogWidth(parent ? parent.width : 400)
        height: (parent ? parent.height : 600) * 0.7
        background: Item {}
        function openFor(row) {
            replies = row.replies || []
            ownerKey = dialogs.section.keyOf(row)
            open()
        }
        CommentsAllRepliesPanel {
            anchors.fill: parent
            LayoutMirroring.enabled: true
            LayoutMirroring.childrenInherit: true
            count: allReplies.replies.length
            borderRadius: 20
            onClosed: allReplies.close()
            content: ListView {
                spacing: 12
                clip: true
                model: allReplies.replies.length
                delegate: ReplyRow {
                    required property int index
                    width: ListView.view.width
                    reply: allReplies.replies[index]
                    replyKey: allReplies.ownerKey + "/reply-" + index
                    marks: dialogs.section.viewState
                }
            }
        }
    }
}
