import QtQuick
import Lunaveo

// One reply: the author, the like and dislike controls (icons only) and the
// text.
Column {
    id: replyRow
    property var reply: ({})
    property string replyKey: ""
    property var marks: null
    readonly property int rev: marks ? marks.revision : 0
    spacing: 4

    Row {
        width: parent.width
        spacing: 8
        Rectangle {
            width: 26; height: 26; radius: 13
            color: Qt.rgba(1, 1, 1, 0.08)
            AppIcon { anchors.centerIn: parent; name: "person"; size: 16; color: Theme.secondaryText }
        }
        MyText {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 34 - 60
            text: replyRow.reply.full_name || "کاربر ناشناس"
            size: 12
            fontWeight: Font.Bold
            color: "white"
        }
        AppIcon {
            objectName: "replyLike"
            anchors.verticalCenter: parent.verticalCenter
            name: "thumb_up"
            size: 16
            color: replyRow.rev >= 0 && replyRow.marks.isLiked(replyRow.replyKey, "") ? "#2196F3" : Theme.secondaryText
            TapHandler { onTapped: replyRow.marks.tapReplyMark(replyRow.replyKey, replyRow.reply.id === undefined || replyRow.reply.id === null ? "" : String(replyRow.reply.id), true) }
        }
        AppIcon {
            objectName: "replyDislike"
            anchors.verticalCenter: parent.verticalCenter
            name: "thumb_down"
            size: 16
            color: replyRow.rev >= 0 && replyRow.marks.isDisliked(replyRow.replyKey) ? "#F44336" : Theme.secondaryText
            TapHandler { onTapped: replyRow.marks.tapReplyMark(replyRow.replyKey, "", false) }
        }
    }
    MyText {
        width: parent.width
        text: replyRow.reply.reply_text || "بدون متن"
        size: 13
        color: Qt.rgba(1, 1, 1, 0.8)
        wrapMode: Text.WordWrap
    }
}
