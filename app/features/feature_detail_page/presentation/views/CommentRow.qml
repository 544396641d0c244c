import QtQuick
import Qt5Compat.GraphicalEffects
import Lunaveo

// One comment: the author, the stars and the date, the like and (legacy)
// dislike controls, the text (covered when it may spoil), the reply and
// report controls, the replies control and the first two replies.
Rectangle {
    id: commentRow
    property var row: ({})
    property string rowKey: ""
    property var comments: null
    readonly property var marks: comments.viewState
    readonly property int rev: marks.revision
    readonly property string userLiked: row.user_liked === undefined || row.user_liked === null ? "" : String(row.user_liked)
    readonly property bool liked: rev >= 0 && marks.isLiked(rowKey, userLiked)
    readonly property bool disliked: rev >= 0 && marks.isDisliked(rowKey)
    readonly property bool covered: row.spoil_status === "spoiled" && !(rev >= 0 && marks.isRevealed(rowKey))
    readonly property var replies: row.replies || []
    readonly property string commentId: row.id === undefined || row.id === null ? "" : String(row.id)
    readonly property bool showsRepliesControl: rev >= 0 && DetailPageLogic.showsRepliesControl(row.total_replied, replies.length, marks.repliesRequested(rowKey))

    objectName: "commentRow_" + rowKey
    height: column.implicitHeight + 28
    radius: 14
    color: Qt.rgba(1, 1, 1, 0.04)
    border.color: Qt.rgba(1, 1, 1, 0.06)

    component Mark: Row {
        id: mark
        property string icon: "thumb_up"
        property bool on: false
        property color tone: "#4CAF50"
        property string count: "0"
        signal tapped()
        spacing: 4
        AppIcon { name: mark.icon; size: 18; color: mark.on ? mark.tone : Theme.secondaryText; anchors.verticalCenter: parent.verticalCenter }
        MyText { visible: mark.count !== "0"; text: mark.count; size: 12; color: mark.on ? mark.tone : Theme.secondaryText; anchors.verticalCenter: parent.verticalCenter }
        TapHandler { onTapped: mark.tapped() }
    }

    Column {
        id: column
        x: 14
        y: 14
        width: parent.width - 28
        spacing: 10

        Row {
            width: parent.width
            spacing: 10
            Rectangle {
                objectName: "commentAvatar"
                width: 38; height: 38; radius: 19
                color: Qt.rgba(1, 1, 1, 0.08)
                AppIcon { anchors.centerIn: parent; name: "person"; size: 22; color: Theme.secondaryText }
            }
            Column {
                width: parent.width - 48 - marksRow.width - 10
                // Beside the avatar: a column does not mirror its children.
                MyText { objectName: "commentAuthor"; width: parent.width; text: commentRow.row.user_tag || "کاربر ناشناس"; size: 14; fontWeight: Font.Bold; color: "white" }
                Row {
                    objectName: "commentMeta"
                    anchors.left: parent.left
                    spacing: 8
                    RatingStars { rating: DetailPageLogic.commentScore(commentRow.row.score); size: 13; interactive: false }
                    MyText { text: commentRow.row.time || "نامشخص"; size: 11; color: Theme.secondaryText }
                }
            }
            Row {
                id: marksRow
                anchors.verticalCenter: parent.verticalCenter
                spacing: 12
                Mark {
                    objectName: "likeMark"
                    icon: "thumb_up"
                    on: commentRow.liked
                    count: commentRow.row.total_likes || "0"
                    onTapped: commentRow.marks.tapCommentMark(commentRow.rowKey, commentRow.commentId, commentRow.userLiked, true)
                }
                Mark {
                    objectName: "dislikeMark"
                    visible: !commentRow.comments.v2
                    icon: "thumb_down"
                    tone: "#F44336"
                    on: commentRow.disliked
                    count: commentRow.row.total_un_likes || "0"
                    onTapped: commentRow.marks.tapCommentMark(commentRow.rowKey, commentRow.commentId, commentRow.userLiked, false)
                }
            }
        }

        Item {
            width: parent.width
            height: commentText.implicitHeight + (commentRow.covered ? 20 : 0)
            MyText {
                id: commentText
                width: parent.width
                text: commentRow.row.comment || "بدون متن"
                size: 14
                color: Qt.rgba(1, 1, 1, 0.88)
                wrapMode: Text.WordWrap
                visible: !commentRow.covered
            }
            GaussianBlur {
                objectName: "spoilerBlur"
                visible: commentRow.covered
                anchors.fill: commentText
                source: commentText
                radius: 10
                deviation: 5
                samples: 21
            }
            Rectangle {
                objectName: "spoilerCover"
                visible: commentRow.covered
                anchors.fill: parent
                radius: 8
                color: Qt.rgba(0, 0, 0, 0.35)
                Row {
                    anchors.centerIn: parent
                    spacing: 10
                    AppIcon { name: "visibility"; size: 18; color: "white"; anchors.verticalCenter: parent.verticalCenter }
                    MyText { text: "ممکن است اسپویل شود"; size: 12; color: "white"; anchors.verticalCenter: parent.verticalCenter }
                    Rectangle {
                        objectName: "revealButton"
                        width: showText.implicitWidth + 18
                        height: 26
                        radius: 8
                        color: "transparent"
                        border.color: "white"
                        MyText { id: showText; anchors.centerIn: parent; text: "نمایش متن"; size: 12; color: "white" }
                        TapHandler { onTapped: commentRow.marks.reveal(commentRow.rowKey) }
                    }
                }
            }
        }

        Row {
            width: parent.width
            spacing: 16
            Row {
                objectName: "replyControl"
                spacing: 4
                AppIcon { name: "reply"; size: 16; color: Theme.secondaryText }
                MyText { text: "پاسخ"; size: 12; color: Theme.secondaryText }
                TapHandler { onTapped: commentRow.comments.startReply(commentRow.row) }
            }
            Row {
                objectName: "reportControl"
                spacing: 4
                AppIcon { name: "flag"; size: 16; color: Theme.secondaryText }
                MyText { text: "گزارش"; size: 12; color: Theme.secondaryText }
                TapHandler { onTapped: commentRow.comments.reportDialog.openFor(commentRow.row) }
            }
            MyText {
                objectName: "repliesControl"
                visible: commentRow.showsRepliesControl
                text: DetailPageLogic.repliesControlLabel(commentRow.row.total_replied)
                size: 12
                fontWeight: Font.DemiBold
                color: Theme.accent
                TapHandler { onTapped: commentRow.marks.loadReplies(commentRow.rowKey, commentRow.commentId) }
            }
            MyText {
                visible: commentRow.marks.replyingTo === commentRow.rowKey && commentRow.rev >= 0
                text: "در حال پاسخ..."
                size: 12
                color: Theme.accent
            }
            MyText {
                visible: commentRow.replies.length > 0
                text: commentRow.replies.length + " پاسخ"
                size: 12
                color: Theme.secondaryText
            }
        }

        // Replies block: indented on the reading-start side.
        Column {
            objectName: "repliesBlock"
            visible: commentRow.replies.length > 0
            x: commentRow.comments.isDesktop ? 40 : 20
            width: parent.width - x
            spacing: 8
            Row {
                width: parent.width
                spacing: 6
                AppIcon { name: "comment"; size: 14; color: Theme.secondaryText }
                MyText { width: parent.width - 20 - (allLink.visible ? allLink.width : 0); text: "پاسخ‌ها (" + commentRow.replies.length + ")"; size: 12; fontWeight: Font.Bold; color: "white" }
                MyText {
                    id: allLink
                    objectName: "allRepliesLink"
                    visible: commentRow.replies.length > 2
                    text: "مشاهده همه"
                    size: 12
                    color: Theme.accent
                    TapHandler { onTapped: commentRow.comments.repliesDialog.openFor(commentRow.row) }
                }
            }
            Repeater {
                model: Math.min(2, commentRow.replies.length)
                ReplyRow {
                    required property int index
                    width: parent.width
                    reply: commentRow.replies[index]
                    replyKey: commentRow.rowKey + "/reply-" + index
                    marks: commentRow.marks
                }
            }
            Rectangle {
                objectName: "moreRepliesChip"
                visible: commentRow.replies.length > 2
                width: chipText.implicitWidth + 20
                height: 26
                radius: 13
                color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.15)
                MyText { id: chipText; anchors.centerIn: parent; text: DetailPageLogic.repliesMoreChip(commentRow.replies.length); size: 11; color: Theme.accent }
                TapHandler { onTapped: commentRow.comments.repliesDialog.openFor(commentRow.row) }
            }
        }
    }
}
