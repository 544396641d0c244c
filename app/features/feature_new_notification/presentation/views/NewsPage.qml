import QtQuick
import QtQuick.Controls.Basic
import Lunaveo

// The news list, right to left: the header, then the cards with the newest
// at the bottom; the list opens at the bottom. A card wholly on screen is
// marked read.
Rectangle {
    id: screen
    property var page: ({})

    objectName: "newsPage"
    color: Theme.background
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    focus: true
    Keys.onEscapePressed: Router.back()

    NewsPageController {
        id: controller
        page: screen.page
    }
    Component.onCompleted: FirstFrameGate.releaseAfterFirstFrame(screen)

    NewsHeader {
        id: header
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
    }

    ProgressRing {
        objectName: "newsLoading"
        visible: controller.status === PageStatus.PageStatus.loading
        anchors.centerIn: list
        width: screen.width * 0.1
        height: width
        color: "white"
    }

    ListView {
        id: list
        objectName: "newsList"
        visible: controller.status !== PageStatus.PageStatus.loading
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        clip: true
        // Built in reverse: the first row (the newest) at the bottom.
        verticalLayoutDirection: ListView.BottomToTop
        topMargin: 12
        bottomMargin: 12
        spacing: 10
        model: controller.items
        delegate: Rectangle {
            id: card
            required property int index
            required property string title
            required property string desc
            required property string tag
            objectName: "newsCard_" + tag
            x: 16
            width: list.width - 32
            height: texts.implicitHeight + 28
            radius: 12
            color: "#1A1A25"
            Column {
                id: texts
                x: 14
                y: 14
                width: parent.width - 28
                spacing: 6
                MyText { width: parent.width; text: card.title; color: "white"; size: 13; fontWeight: Font.Bold }
                MyText { width: parent.width; text: card.desc; color: Qt.rgba(1, 1, 1, 0.75); size: 11 }
            }
            TapHandler { onTapped: controller.openItem(card.index) }
            VisibilityDetector {
                anchors.fill: parent
                key: card.tag
                onVisibleFractionChanged: controller.cardVisibility(card.tag, visibleFraction)
            }
        }
    }
}
