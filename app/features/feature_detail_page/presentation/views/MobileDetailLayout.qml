import QtQuick
import Lunaveo

// The phone arrangement: one scrolling column from the hero down to the
// comments, ending with 100 of free space.
Flickable {
    id: layout
    property DetailPageController controller
    property DetailPageActions actions
    property string heroTag: ""
    readonly property var video: controller ? controller.video : ({})
    readonly property bool hasSeasons: controller.seasons.count > 0

    objectName: "mobileDetailLayout"
    contentWidth: width
    contentHeight: column.height + 100
    boundsBehavior: Flickable.DragAndOvershootBounds
    clip: true

    Column {
        id: column
        width: layout.width
        spacing: 16

        DetailHeroSection {
            width: parent.width
            height: layout.height * 0.6
            video: layout.video
            heroTag: layout.heroTag
            actions: layout.actions
        }
        Column {
            x: 16
            width: parent.width - 32
            spacing: 16
            DetailInfoSection {
                width: parent.width
                video: layout.video
            }
            DetailActionsSection {
                width: parent.width
                controller: layout.controller
                actions: layout.actions
                video: layout.video
                isDesktop: false
            }
            DetailDescriptionSection {
                width: parent.width
                visible: layout.video.desc !== undefined && layout.video.desc !== null && String(layout.video.desc).length > 0
                description: layout.video.desc || ""
                isDesktop: false
            }
            DetailCrewSection {
                width: parent.width
                cast: layout.video.artist_data || []
                isDesktop: false
            }
            DetailGallerySection {
                width: parent.width
                gallery: layout.controller.gallery
                isDesktop: false
            }
            Loader {
                width: parent.width
                active: layout.hasSeasons
                visible: active
                sourceComponent: DetailSessionsSection {
                    controller: layout.controller
                    actions: layout.actions
                    isDesktop: false
                }
            }
            Column {
                objectName: "episodesPlaceholder"
                width: parent.width
                visible: !layout.hasSeasons && layout.video.type !== "video"
                spacing: 10
                ProgressRing { anchors.horizontalCenter: parent.horizontalCenter }
                MyText {
                    width: parent.width
                    text: "در حال بارگذاری قسمت‌ها..."
                    size: 14
                    color: Theme.secondaryText
                    textAlign: Text.AlignHCenter
                }
            }
            DetailSuggestionsSection {
                width: parent.width
                suggestions: layout.controller.suggestions
            }
            DetailCommentsSection {
                width: parent.width
                controller: layout.controller
                isMobile: true
            }
        }
    }
}
