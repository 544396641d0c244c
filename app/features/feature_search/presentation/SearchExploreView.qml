import QtQuick
import Lunaveo

// The explore form: under the page header, the staggered grid of the titles
// the server picks for the explore filters (tiles placed by the grid model,
// only those within 900 of the visible area created), or while the grid is
// empty its state: a skeleton while the first page loads, a notice when
// there is nothing, or the failure with its retry. Scrolling within 900 of
// the end asks for the next page.
Flickable {
    id: view
    objectName: "searchExploreView"
    property QtObject search: null
    property real headerHeight: 0
    property real bottomSpace: 24
    property color accent: "#D32F2F"
    readonly property real headerShift: contentY + topMargin
    readonly property bool empty: search === null || search.exploreItemCount === 0
    readonly property alias gridModel: grid

    topMargin: headerHeight
    bottomMargin: bottomSpace
    contentWidth: width
    contentHeight: empty && !(search && search.isExploreLoading) ? notice.height : grid.contentHeight
    boundsBehavior: Flickable.DragAndOvershootBounds
    clip: true

    onContentYChanged: {
        if (search)
            search.exploreScrolled(contentY + topMargin,
                                   Math.max(0, contentHeight + topMargin + bottomMargin - height))
    }

    // A tap beside the controls takes the keyboard focus from the field.
    TapHandler {
        onTapped: view.forceActiveFocus()
    }

    ExploreGridModel {
        id: grid
        controller: view.search
        width: Math.max(0, view.width - 44)
        viewportTop: view.contentY
        viewportHeight: view.height
    }

    Item {
        objectName: "exploreGrid"
        x: 22
        width: grid.width
        height: grid.contentHeight
        // The grid model places the tiles right to left; cards are not
        // mirrored.
        LayoutMirroring.enabled: false
        LayoutMirroring.childrenInherit: true

        Repeater {
            model: grid
            delegate: Item {
                id: tile
                required property int key
                required property real tileX
                required property real tileY
                required property real tileWidth
                required property real tileHeight
                required property bool wide
                required property bool placeholder
                required property var item
                objectName: placeholder ? "explorePlaceholder" : "exploreTile"
                x: tileX
                y: tileY
                width: tileWidth
                height: tileHeight

                Rectangle {
                    anchors.fill: parent
                    visible: tile.placeholder
                    radius: 12
                    color: "#1B1C22"
                }
                Loader {
                    anchors.fill: parent
                    active: !tile.placeholder
                    sourceComponent: MovieCard {
                        item: tile.item
                        titlePlacement: "below"
                        quickActions: false
                        margin: 0
                    }
                }
            }
        }
    }

    // The state of an empty grid that is not loading.
    Rectangle {
        id: notice
        objectName: "exploreNotice"
        visible: view.empty && !(view.search && view.search.isExploreLoading)
        x: 22
        width: view.width - 44
        height: 56
        radius: 12
        color: "#17181D"
        readonly property bool failed: view.search !== null && view.search.hasExploreError

        Text {
            objectName: "exploreNoticeText"
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            text: notice.failed ? "لیست پیشنهادی بارگذاری نشد." : "محتوایی برای نمایش نیست."
            textFormat: Text.PlainText
            font.family: Theme.fontFamily
            font.pixelSize: 14
            color: "white"
        }
        DsPressable {
            objectName: "exploreRetry"
            visible: notice.failed
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            width: retryText.implicitWidth + 16
            height: 36
            onTapped: view.search.startLoadExplore(true)
            Text {
                id: retryText
                anchors.centerIn: parent
                text: "تلاش مجدد"
                textFormat: Text.PlainText
                font.family: Theme.fontFamily
                font.pixelSize: 14
                font.bold: true
                color: view.accent
            }
        }
    }
}
