import QtQuick
import QtQuick.Controls.Basic
import Qt5Compat.GraphicalEffects
import Lunaveo

// What users wrote about the title: the header with "ثبت نظر", the sending
// banner, the inline composer (phone), the sort bar and the comments, five
// at first. The comments load the first time the section comes into view.
Item {
    id: section
    readonly property Item commentsRoot: section
    property DetailPageController controller
    property bool isMobile: false
    property bool isDesktop: false
    property bool composerOpen: false
    property int composerRating: 5
    property bool showAll: false
    property string sortOrder: "newest"
    readonly property alias viewState: marks
    readonly property alias composerText: composerField.text
    readonly property bool sending: controller && controller.commentSendStatus === PageStatus.PageStatus.loading
    readonly property bool v2: DetailPageLogic.useV2()
    readonly property var model: controller ? controller.comments : null
    readonly property int count: model ? model.count : 0
    readonly property string body: controller ? DetailPageLogic.commentsBody(count, controller.commentsLoading, controller.commentsLoaded) : "loading"
    // Bumped whenever the page announces "comments".
    property int commentsRevision: 0
    readonly property var order: commentsRevision, sortOrder, controller ? DetailPageLogic.commentOrder(controller, sortOrder) : []
    readonly property real big: isDesktop ? 1.15 : 1

    objectName: "detailCommentsSection"
    // Right to left wherever it is placed.
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    height: content.height

    DetailCommentsState {
        id: marks
        controller: section.controller
        videoTag: section.controller ? section.controller.tag : ""
    }
    // A new comment accepted: the composer is cleared and closed.
    Connections {
        target: section.controller
        function onCommentsChanged() { section.commentsRevision++ }
        function onCommentPosted() {
            composerField.text = ""
            section.composerOpen = false
        }
    }
    VisibilityDetector {
        objectName: "commentsVisibility"
        anchors.fill: parent
        key: "detail-comments-" + (section.controller && section.controller.tag.length > 0 ? section.controller.tag : "default")
        onVisibleFractionChanged: marks.visibilityChanged(visibleFraction)
    }

    function keyOf(row) { return row.id !== undefined && row.id !== null ? String(row.id) : "row-" + row.__row }
    function openLogin() { loginPrompt.open() }
    function startReply(row) {
        if (!DetailPageLogic.isLoggedIn()) {
            openLogin()
            return
        }
        marks.replyingTo = keyOf(row)
        replyDialog.comment = row
        replyField.text = ""
        replyDialog.rating = 5
        replyDialog.open()
    }
    function submitComposer() {
        const outcome = DetailPageLogic.composerOutcome(composerField.text)
        if (outcome === "loginPrompt")
            openLogin()
        else if (outcome === "emptyText")
            DetailPageLogic.snack("لطفا نظر خود را بنویسید", "error")
        else
            controller.postComment(composerField.text.trim())
    }

    Column {
        id: content
        width: section.width
        spacing: 14

        // Header.
        Row {
            width: parent.width
            spacing: 10
            AppIcon { anchors.verticalCenter: parent.verticalCenter; name: "comment"; size: 22 * section.big; color: Theme.accent }
            MyText {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 32 - addButton.width - 20
                text: "نظرات کاربران"
                size: 18 * section.big
                fontWeight: Font.Bold
                color: "white"
            }
            Rectangle {
                id: addButton
                objectName: "addCommentButton"
                anchors.verticalCenter: parent.verticalCenter
                width: addLabel.implicitWidth + 28
                height: 36
                radius: 10
                color: Theme.accent
                opacity: section.sending ? 0.5 : 1
                MyText { id: addLabel; anchors.centerIn: parent; text: "ثبت نظر"; size: 13; fontWeight: Font.Bold; color: "white" }
                TapHandler {
                    enabled: !section.sending
                    onTapped: {
                        if (section.isMobile)
                            section.composerOpen = !section.composerOpen
                        else
                            newCommentDialog.openFresh()
                    }
                }
            }
        }

        // Rating summary: legacy only; its figures are fixed.
        Rectangle {
            objectName: "ratingSummary"
            visible: !section.v2
            width: parent.width
            height: visible ? 150 : 0
            radius: 14
            color: Qt.rgba(1, 1, 1, 0.04)
            Row {
                anchors.fill: parent
                anchors.margins: 16
                spacing: 20
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 6
                    MyText { text: "4.2"; size: 32; fontWeight: Font.Black; color: "white" }
                    Row { Repeater { model: 5; AppIcon { required property int index; name: index < 4 ? "star" : "star_border"; size: 16; color: "#F5C518" } } }
                }
                Column {
                    width: parent.width - 120
                    spacing: 6
                    Repeater {
                        model: [[5, 45, "#4CAF50"], [4, 30, "#8BC34A"], [3, 15, "#FF9800"], [2, 7, "#FF5722"], [1, 3, "#F44336"]]
                        Row {
                            required property var modelData
                            spacing: 8
                            MyText { width: 50; text: modelData[0] + " ستاره"; size: 11; color: Theme.secondaryText }
                            Rectangle {
                                anchors.verticalCenter: parent.verticalCenter
                                width: parent.parent.width - 110
                                height: 6
                                radius: 3
                                color: Qt.rgba(1, 1, 1, 0.08)
                                Rectangle { width: parent.width * modelData[1] / 100; height: parent.height; radius: 3; color: modelData[2] }
                            }
                            MyText { text: modelData[1] + "%"; size: 11; color: Theme.secondaryText }
                        }
                    }
                }
            }
        }

        Rectangle {
            objectName: "sendingBanner"
            visible: section.sending
            width: parent.width
            height: visible ? 44 : 0
            radius: 10
            color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.12)
            Row {
                anchors.centerIn: parent
                spacing: 10
                ProgressRing { width: 18; height: 18; lineWidth: 2; anchors.verticalCenter: parent.verticalCenter }
                MyText { text: "در حال ثبت نظر شما..."; size: 13; color: "white" }
            }
        }

        // Inline composer (phone).
        Rectangle {
            objectName: "inlineComposer"
            visible: section.composerOpen
            width: parent.width
            height: visible ? composer.implicitHeight + 28 : 0
            radius: 14
            color: Qt.rgba(1, 1, 1, 0.05)
            border.color: Qt.rgba(1, 1, 1, 0.08)
            Column {
                id: composer
                x: 14
                y: 14
                width: parent.width - 28
                spacing: 10
                Row {
                    width: parent.width
                    spacing: 8
                    AppIcon { name: "edit"; size: 18; color: Theme.accent; anchors.verticalCenter: parent.verticalCenter }
                    MyText { width: parent.width - 60; text: "نظر خود را بنویسید"; size: 14; fontWeight: Font.Bold; color: "white"; anchors.verticalCenter: parent.verticalCenter }
                    AppIcon {
                        name: "close"
                        size: 20
                        color: section.sending ? Qt.rgba(1, 1, 1, 0.3) : "white"
                        TapHandler { enabled: !section.sending; onTapped: section.composerOpen = !section.composerOpen }
                    }
                }
                Row {
                    spacing: 8
                    MyText { text: "امتیاز:"; size: 13; color: Theme.secondaryText; anchors.verticalCenter: parent.verticalCenter }
                    RatingStars { rating: section.composerRating; onRated: (value) => section.composerRating = value }
                }
                TextArea {
                    id: composerField
                    objectName: "composerField"
                    width: parent.width
                    height: Math.min(Math.max(implicitHeight, 60), 6 * 22 + 20)
                    enabled: !section.sending
                    placeholderText: "نظر خود را اینجا بنویسید..."
                    horizontalAlignment: TextEdit.AlignRight
                    LayoutMirroring.enabled: false
                    LayoutMirroring.childrenInherit: true
                    wrapMode: TextEdit.Wrap
                    color: "white"
                    font.family: Theme.fontFamily
                    background: Rectangle { radius: 10; color: Qt.rgba(0, 0, 0, 0.3); border.color: Qt.rgba(1, 1, 1, 0.1) }
                }
                Rectangle {
                    objectName: "composerSubmit"
                    width: parent.width
                    height: 42
                    radius: 10
                    color: section.sending ? "#555" : Theme.accent
                    Row {
                        anchors.centerIn: parent
                        spacing: 8
                        ProgressRing { visible: section.sending; width: 16; height: 16; lineWidth: 2; color: "white" }
                        MyText { text: section.sending ? "در حال ثبت..." : "ثبت نظر"; size: 14; fontWeight: Font.Bold; color: "white" }
                    }
                    TapHandler { enabled: !section.sending; onTapped: section.submitComposer() }
                }
            }
        }

        // Body: the loading view, the empty view, or the sort bar and the list.
        Column {
            objectName: "commentsLoading"
            visible: section.body === "loading"
            width: parent.width
            spacing: 10
            ProgressRing { anchors.horizontalCenter: parent.horizontalCenter }
            MyText { width: parent.width; text: "در حال بارگذاری نظرات..."; size: 13; color: Theme.secondaryText; textAlign: Text.AlignHCenter }
        }
        Column {
            objectName: "commentsEmpty"
            visible: section.body === "empty"
            width: parent.width
            spacing: 6
            AppIcon { anchors.horizontalCenter: parent.horizontalCenter; name: "rate_review"; size: 40; color: Theme.secondaryText }
            MyText { width: parent.width; text: "هنوز نظری ثبت نشده است"; size: 15; color: "white"; textAlign: Text.AlignHCenter }
            MyText { width: parent.width; text: "اولین نفری باشید که نظر می‌دهد!"; size: 13; color: Theme.secondaryText; textAlign: Text.AlignHCenter }
        }
        Row {
            objectName: "sortBar"
            visible: section.body === "list"
            spacing: 8
            MyText { text: "مرتب‌سازی:"; size: 13; color: Theme.secondaryText; anchors.verticalCenter: parent.verticalCenter }
            Repeater {
                model: [["newest", "جدیدترین"], ["oldest", "قدیمی‌ترین"]]
                Rectangle {
                    required property var modelData
                    objectName: "sort_" + modelData[0]
                    readonly property bool on: section.sortOrder === modelData[0]
                    width: sortText.implicitWidth + 24
                    height: 30
                    radius: 15
                    color: on ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.2) : Qt.rgba(1, 1, 1, 0.05)
                    border.color: on ? Theme.accent : "transparent"
                    MyText { id: sortText; anchors.centerIn: parent; text: modelData[1]; size: 12; color: parent.on ? "white" : Theme.secondaryText }
                    TapHandler { onTapped: section.sortOrder = modelData[0] }
                }
            }
        }
        Column {
            objectName: "commentList"
            visible: section.body === "list"
            width: parent.width
            spacing: 12
            Repeater {
                model: section.body === "list" ? DetailPageLogic.shownComments(section.count, section.showAll) : 0
                CommentRow {
                    required property int index
                    width: parent.width
                    row: {
                        section.commentsRevision
                        const r = section.model.get(section.order[index])
                        r.__row = section.order[index]
                        return r
                    }
                    rowKey: section.keyOf(row)
                    comments: section
                }
            }
        }
        Rectangle {
            objectName: "foldButton"
            readonly property string label: DetailPageLogic.foldLabel(section.count, section.showAll)
            visible: section.body === "list" && label.length > 0
            width: parent.width
            height: visible ? 42 : 0
            radius: 10
            color: Qt.rgba(1, 1, 1, 0.05)
            MyText { anchors.centerIn: parent; text: parent.label; size: 13; fontWeight: Font.DemiBold; color: Theme.accent }
            TapHandler { onTapped: section.showAll = !section.showAll }
        }
    }

    // --- Dialogs -----------------------------------------------------------

    CommentDialogs {
        id: dialogs
        section: commentsRoot
    }
    readonly property alias newCommentDialog: dialogs.newCommentDialog
    readonly property alias replyDialog: dialogs.replyDialog
    readonly property alias replyField: dialogs.replyField
    readonly property alias reportDialog: dialogs.reportDialog
    readonly property alias loginPrompt: dialogs.loginPrompt
    readonly property alias repliesDialog: dialogs.repliesDialog
}
