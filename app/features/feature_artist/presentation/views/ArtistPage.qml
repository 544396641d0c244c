import QtQuick
import Lunaveo

// One artist: the picture under the name in a 600-high header that
// stretches when pulled and opens the photo viewer, then the first page of
// the artist's titles, three to a row.
Rectangle {
    id: root
    property var page: ({})
    readonly property var args: page && page.screenArguments ? page.screenArguments : ({})
    readonly property var artist: args.artistItemData || ({})
    readonly property string picture: ArtistListController.pictureUrl(artist)
    objectName: "artistPage"
    color: Theme.background
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    Component.onCompleted: ArtistListController.startArtistPage(artist)

    Flickable {
        id: flick
        anchors.fill: parent
        contentWidth: width
        contentHeight: header.height + body.height + 20
        boundsBehavior: Flickable.DragAndOvershootBounds
        clip: true

        Item {
            id: header
            objectName: "artistHeader"
            width: flick.width
            height: 600
            // Pulled down, the picture stretches with the pull.
            readonly property real stretch: Math.max(0, -flick.contentY)
            Item {
                y: -header.stretch
                width: parent.width
                height: parent.height + header.stretch
                clip: true
                Rectangle { anchors.fill: parent; color: "#1E1F25" }
                CustomCachedImage {
                    objectName: "artistPicture"
                    anchors.fill: parent
                    imageUrl: root.picture
                    tier: CachedImageRules.Hero
                }
                Rectangle {
                    anchors.fill: parent
                    gradient: Gradient {
                        GradientStop { position: 0.6; color: "transparent" }
                        GradientStop { position: 1.0; color: Qt.rgba(0, 0, 0, 0.7) }
                    }
                }
                TapHandler {
                    onTapped: Router.toNamed("/photoViewer", { photoUrl: root.picture, heroTag: root.args.page || "" })
                }
            }
            MyText {
                objectName: "artistName"
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 16
                width: parent.width - 40
                textAlign: Text.AlignHCenter
                text: root.artist.artist_name || ""
                color: "white"
                size: 20
                fontWeight: Font.Bold
                maxLines: 1
            }
        }

        Item {
            id: body
            anchors.top: header.bottom
            anchors.topMargin: 20
            width: flick.width
            readonly property int status: ArtistListController.titlesStatus
            readonly property real rowHeight: root.height / 4
            // The cards use no margin of their own: the grid keeps them apart
            // and their titles off the window's edges.
            readonly property real gap: 10
            readonly property int rows: Math.ceil(ArtistListController.titleCount / 3)
            height: ArtistListController.titleCount > 0 ? rows * rowHeight + (rows - 1) * gap
                                                         : Math.max(200, root.height - header.height)
            DetailPageLoadingView {
                anchors.fill: parent
                visible: body.status === PageStatus.PageStatus.loading
            }
            MyText {
                anchors.centerIn: parent
                visible: body.status === PageStatus.PageStatus.error
                text: "خطا در دریافت اطلاعات"
                color: "white"
                size: 15
            }
            MyText {
                anchors.centerIn: parent
                visible: body.status === PageStatus.PageStatus.empty
                text: "اطلاعاتی یافت نشد"
                color: "white"
                size: 15
            }
            Grid {
                objectName: "artistTitles"
                visible: body.status === PageStatus.PageStatus.success
                columns: 3
                width: parent.width
                leftPadding: body.gap
                rightPadding: body.gap
                spacing: body.gap
                Repeater {
                    model: ArtistListController.titles
                    MovieCard {
                        width: (body.width - 4 * body.gap) / 3
                        height: body.rowHeight
                        item: model.video
                    }
                }
            }
        }
    }

    AppBackButton {
        objectName: "artistPageBack"
        anchors.right: parent.right
        anchors.rightMargin: 12
        y: 30
        onBack: Router.back()
    }
}
