import QtQuick
import Lunaveo

// One legacy genre: a header of 220 that folds to 56 with the genre's
// picture and name, then its titles three to a row; pulling past the end
// loads more.
Rectangle {
    id: root
    property var page: ({})
    readonly property alias controller: controller
    objectName: "zhannerDetail"
    color: Theme.background
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    ZhannerDetailController {
        id: controller
        page: root.page
    }

    GridView {
        id: grid
        objectName: "zhannerGrid"
        anchors.fill: parent
        anchors.leftMargin: 3
        anchors.rightMargin: 3
        // Whole pixels: a cell a hair too wide leaves the row a column short.
        cellWidth: Math.floor(width / 3)
        cellHeight: cellWidth / 0.7
        topMargin: 220 + 5
        bottomMargin: 5 + 60
        model: controller.status === PageStatus.PageStatus.success ? controller.items : null
        boundsBehavior: Flickable.DragAndOvershootBounds
        clip: true
        property bool pulledPastEnd: false
        onContentYChanged: pulledPastEnd = dragging && contentY - originY > contentHeight - height + 60
        onDragEnded: {
            if (pulledPastEnd)
                controller.loadMore()
            pulledPastEnd = false
        }
        delegate: Item {
            width: grid.cellWidth
            height: grid.cellHeight
            MovieCard {
                anchors.fill: parent
                anchors.margins: 0.5
                item: model.video
            }
        }
        footer: RefreshCustomWidget {
            width: grid.width
        }
    }

    // The collapsing header: 220 while the grid rests at its top, 56 once
    // scrolled.
    Item {
        id: header
        objectName: "zhannerHeader"
        width: parent.width
        height: Math.max(56, Math.min(220, -grid.contentY))
        clip: true
        Rectangle { anchors.fill: parent; color: Theme.background }
        Item {
            width: parent.width
            height: 250
            anchors.bottom: parent.bottom
            CustomCachedImage {
                anchors.fill: parent
                imageUrl: controller.picture
                tier: CachedImageRules.Hero
            }
            Rectangle {
                anchors.fill: parent
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0.0; color: Qt.rgba(0, 0, 0, 0.7) }
                    GradientStop { position: 0.5; color: "transparent" }
                }
            }
        }
        MyText {
            anchors.right: parent.right
            anchors.rightMargin: 60
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 16
            text: controller.name
            color: "white"
            size: 20
            fontWeight: Font.Bold
            maxLines: 1
        }
    }

    TwoColourLoader {
        anchors.centerIn: parent
        width: 30
        height: 30
        dotSize: 9
        visible: controller.status === PageStatus.PageStatus.loading
        firstColor: Theme.accent
        secondColor: Qt.rgba(Theme.secondaryText.r, Theme.secondaryText.g, Theme.secondaryText.b, 100 / 255)
    }
    MyText {
        objectName: "zhannerDetailError"
        anchors.centerIn: parent
        visible: controller.status === PageStatus.PageStatus.error
        text: "Error"
        color: "white"
        size: 16
    }

    AppBackButton {
        objectName: "zhannerBack"
        anchors.left: parent.left
        anchors.leftMargin: 20
        y: 30
        onBack: Router.back()
    }
}
