import QtQuick
import Lunaveo

// The artists, right to left: the bar "هنرمندان", the search box, then the
// artists' grid that loads its next page when pulled past its end.
Rectangle {
    id: root
    property var page: ({})
    readonly property var controller: ArtistListController
    readonly property int columns: ArtistListController.columns(width)
    objectName: "artistList"
    color: Theme.background
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    Component.onCompleted: ArtistListController.startList()

    LoadFooterState { id: footerState }
    // A new search starts a new list: its footer may load again.
    Connections {
        target: ArtistListController
        function onArtistsChanged() {
            if (ArtistListController.artistCount === 0)
                footerState.reset()
        }
    }

    Item {
        id: bar
        width: parent.width
        height: 60
        MyText {
            anchors.centerIn: parent
            text: "هنرمندان"
            size: 15
            fontWeight: Font.Bold
            color: "white"
        }
        AppIcon {
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            name: "person_outline"
            size: 24
            color: "white"
        }
    }

    ArtistSearchBox {
        id: searchBox
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 5
    }

    Item {
        id: area
        anchors.top: searchBox.bottom
        anchors.topMargin: 5
        anchors.bottom: parent.bottom
        width: parent.width
        readonly property int status: ArtistListController.artistsStatus

        DetailPageLoadingView {
            anchors.fill: parent
            visible: area.status === PageStatus.PageStatus.loading && ArtistListController.artistCount === 0
        }
        MyText {
            objectName: "artistListError"
            anchors.centerIn: parent
            visible: area.status === PageStatus.PageStatus.error && ArtistListController.artistCount === 0
            text: "خطا در دریافت اطلاعات"
            color: "white"
            size: 15
        }
        MyText {
            objectName: "artistListEmpty"
            anchors.centerIn: parent
            visible: area.status !== PageStatus.PageStatus.loading && area.status !== PageStatus.PageStatus.error
                     && ArtistListController.artistCount === 0
            text: "اطلاعاتی یافت نشد"
            color: "white"
            size: 15
        }
        GridView {
            id: grid
            objectName: "artist_list_grid_" + root.columns
            anchors.fill: parent
            anchors.margins: 10
            visible: ArtistListController.artistCount > 0
            model: ArtistListController.artists
            // Whole pixels: a cell a hair too wide leaves the row a column short.
            cellWidth: Math.floor(width / root.columns)
            cellHeight: cellWidth / 0.7
            clip: true
            boundsBehavior: Flickable.DragAndOvershootBounds
            onContentYChanged: {
                if (dragging)
                    footerState.setPulledPastEnd(contentY - originY > contentHeight - height + 60)
            }
            onDragEnded: {
                if (footerState.status === LoadFooterState.canLoad) {
                    footerState.setPulledPastEnd(false)
                    if (footerState.startLoading())
                        ArtistListController.loadMore(footerState)
                }
            }
            delegate: Item {
                width: grid.cellWidth
                height: grid.cellHeight
                Column {
                    anchors.centerIn: parent
                    width: Math.min(parent.width - 10, 100)
                    spacing: 5
                    CustomCachedCircularImage {
                        objectName: "artistAvatar"
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 60
                        height: 60
                        radius: 30
                        imageUrl: model.avatar
                    }
                    MyText {
                        width: parent.width
                        textAlign: Text.AlignHCenter
                        text: model.name
                        color: "white"
                        size: 15
                        fontWeight: Font.Bold
                        maxLines: 1
                    }
                }
                TapHandler {
                    onTapped: Router.toNamed("/artist", { artistItemData: model.artist, page: "artist-" + index + "-" + Date.now() })
                }
            }
            footer: GridLoadingEnded {
                width: grid.width
                status: footerState.status
            }
        }
    }

    // In the bar's start corner: lower, it would cover the search box's end.
    AppBackButton {
        objectName: "artistListBack"
        anchors.left: parent.left
        anchors.leftMargin: 12
        anchors.verticalCenter: bar.verticalCenter
        onBack: Router.back()
    }
}
