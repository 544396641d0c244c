import QtQuick
import Lunaveo

// The catalogue of one page: a titled poster grid per section, loading more
// when pulled past its end (legacy); without sections, the skeleton, the
// error with its retry, or the empty text.
Item {
    id: catalog
    objectName: "MoviesSeriesCatalog"
    property var controller: null
    property string emptyText: ""
    property string errorText: ""
    readonly property bool isSeries: controller ? controller.isSeries : false
    readonly property int status: controller ? controller.status : PageStatus.PageStatus.loading
    readonly property bool hasSections: controller ? controller.sections.count > 0 : false
    readonly property alias scrollView: scroll
    readonly property int columns: controller ? controller.gridColumns(width) : 2

    CatalogSkeleton {
        anchors.fill: parent
        columns: catalog.columns
        visible: !catalog.hasSections && catalog.status === PageStatus.PageStatus.loading
    }

    CatalogState {
        objectName: "catalogError"
        anchors.fill: parent
        visible: !catalog.hasSections && catalog.status === PageStatus.PageStatus.error
        icon: "error_outline"
        text: catalog.errorText
        retry: true
        onRetryRequested: catalog.controller.retry()
    }

    CatalogState {
        objectName: "catalogEmpty"
        anchors.fill: parent
        visible: !catalog.hasSections && catalog.status !== PageStatus.PageStatus.error
                 && catalog.status !== PageStatus.PageStatus.loading
        icon: "movie"
        text: catalog.emptyText
        retry: false
    }

    // _CatalogScrollView
    ListView {
        id: scroll
        objectName: "_CatalogScrollView"
        anchors.fill: parent
        visible: catalog.hasSections
        model: catalog.controller ? catalog.controller.sections : null
        boundsBehavior: Flickable.DragAndOvershootBounds
        cacheBuffer: 400
        header: Item { width: 1; height: 8 }
        property bool pulledPastEnd: false
        onContentYChanged: {
            const pulled = dragging && contentY - originY > contentHeight - height + 60
            if (pulled !== pulledPastEnd) {
                pulledPastEnd = pulled
                if (catalog.controller && catalog.controller.canLoadMore)
                    catalog.controller.refreshController.setPulledPastEnd(pulled)
            }
        }
        onDragEnded: {
            if (pulledPastEnd && catalog.controller && catalog.controller.canLoadMore)
                catalog.controller.loadMore()
        }
        // The wheel cannot pull past the end: a scroll that reaches it loads
        // as well (not a change of the list's own size).
        onAtYEndChanged: {
            if (atYEnd && (moving || flicking) && catalog.controller && catalog.controller.canLoadMore)
                catalog.controller.loadMore()
        }

        delegate: Column {
            id: section
            required property string rowId
            required property string title
            required property var items
            required property string gridKey
            required property int index
            width: scroll.width

            CatalogSectionHeader {
                width: parent.width
                title: section.title
                seeAll: catalog.controller && catalog.controller.showSeeAll && section.rowId.length > 0
                onSeeAllTapped: catalog.controller.openSeeAll(section.index)
            }
            CatalogGrid {
                width: parent.width
                columns: catalog.columns
                items: section.items
                gridKey: section.gridKey
            }
        }

        footer: Column {
            width: scroll.width
            RefreshCustomWidget {
                visible: catalog.controller && catalog.controller.canLoadMore
                width: parent.width
                status: catalog.controller ? catalog.controller.refreshController.status : 0
            }
            Item {
                width: 1
                height: catalog.controller ? catalog.controller.bottomSpacing : 24
            }
        }
    }

    component CatalogSectionHeader: Item {
        id: header
        objectName: "_CatalogSectionHeader"
        property string title: ""
        property bool seeAll: false
        signal seeAllTapped()
        readonly property bool titled: title.trim().length > 0
        height: titled ? 44 : 12

        Rectangle {
            visible: header.titled
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            width: 4
            height: 18
            radius: 2
            color: "#D32F2F"
        }
        Text {
            visible: header.titled
            anchors.left: parent.left
            anchors.leftMargin: 28
            anchors.right: seeAllButton.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            text: header.title
            textFormat: Text.PlainText
            font.family: Theme.fontFamily
            font.pixelSize: 17
            font.bold: true
            color: Theme.dark ? "white" : "#111111"
            maximumLineCount: 2
            wrapMode: Text.Wrap
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignLeft
        }
        DsPressable {
            id: seeAllButton
            objectName: "catalogSeeAll"
            visible: header.titled && header.seeAll
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            width: visible ? seeAllRow.implicitWidth + 8 : 0
            height: 32
            onTapped: header.seeAllTapped()
            Row {
                id: seeAllRow
                anchors.centerIn: parent
                spacing: 2
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "همه"
                    textFormat: Text.PlainText
                    font.family: Theme.fontFamily
                    font.pixelSize: 14
                    font.bold: true
                    color: "#D32F2F"
                }
                AppIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "chevron_left"
                    size: 20
                    color: "#D32F2F"
                }
            }
        }
    }

    component CatalogGrid: Item {
        id: grid
        property var items: []
        property string gridKey: ""
        property int columns: 2
        readonly property real cellW: (width - 32 - (columns - 1) * 12) / columns
        readonly property real cellH: cellW / 0.58
        readonly property int rows: Math.ceil(items.length / columns)
        objectName: "_CatalogGrid"
        height: 10 + rows * cellH + Math.max(0, rows - 1) * 18

        Grid {
            objectName: "catalog_grid_" + grid.gridKey + "_" + grid.columns
            x: 16
            y: 10
            columns: grid.columns
            rowSpacing: 18
            columnSpacing: 12
            Repeater {
                model: grid.items
                delegate: MovieCard {
                    required property var modelData
                    objectName: "_CatalogPosterCard"
                    width: grid.cellW
                    height: grid.cellH
                    item: modelData
                    imageUrl: modelData.posterUrl || ""
                    titlePlacement: "below"
                    showImdb: modelData.imdb ? String(modelData.imdb).length > 0 : false
                }
            }
        }
    }

    component CatalogSkeleton: Item {
        id: skeleton
        objectName: "_CatalogSkeleton"
        property int columns: 2
        readonly property real cellW: (width - 32 - (columns - 1) * 12) / columns
        clip: true
        Grid {
            x: 16
            y: 18
            columns: skeleton.columns
            rowSpacing: 18
            columnSpacing: 12
            Repeater {
                model: skeleton.columns * 3
                Rectangle {
                    width: skeleton.cellW
                    height: skeleton.cellW / 0.58
                    radius: 10
                    color: Theme.dark ? "#1C1C21" : "#E4E4E8"
                    SequentialAnimation on opacity {
                        loops: Animation.Infinite
                        NumberAnimation { from: 0.55; to: 1; duration: 700 }
                        NumberAnimation { from: 1; to: 0.55; duration: 700 }
                    }
                }
            }
        }
    }

    component CatalogState: Item {
        id: state
        objectName: "_CatalogState"
        property string icon: ""
        property string text: ""
        property bool retry: false
        signal retryRequested()
        Column {
            anchors.centerIn: parent
            width: Math.min(parent.width - 32, 360)
            spacing: 12
            AppIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: state.icon
                size: 56
                color: "#9E9E9E"
            }
            Text {
                width: parent.width
                text: state.text
                textFormat: Text.PlainText
                font.family: Theme.fontFamily
                font.pixelSize: 14
                color: "#9E9E9E"
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
            }
            DsButton {
                objectName: "catalogRetry"
                visible: state.retry
                anchors.horizontalCenter: parent.horizontalCenter
                label: "تلاش دوباره"
                variant: "secondary"
                icon: "refresh"
                onClicked: state.retryRequested()
            }
        }
    }
}
