import QtQuick
import Lunaveo

// The desktop and tablet arrangement: the wide hero with the actions, then
// the main column beside the sidebar (under it on a tablet narrower than
// 920, where only the similar titles remain).
Flickable {
    id: layout
    property DetailPageController controller
    property DetailPageActions actions
    property string heroTag: ""
    property bool tablet: false
    readonly property var video: controller ? controller.video : ({})
    readonly property bool stacked: DetailPageLogic.isStacked(tablet, width)
    readonly property real columnWidth: Math.min(width - 2 * sideMargin, tablet ? 1280 : 1480)
    readonly property real sideMargin: tablet ? 24 : 32
    readonly property real sidebarWidth: tablet ? 300 : 360

    objectName: "desktopDetailLayout"
    contentWidth: width
    contentHeight: page.height + 60
    boundsBehavior: Flickable.DragAndOvershootBounds
    clip: true

    Rectangle {
        // The page's own background gradient.
        parent: layout
        anchors.fill: parent
        z: -1
        gradient: Gradient {
            GradientStop { position: 0; color: "#15151A" }
            GradientStop { position: 1; color: Theme.background }
        }
    }

    Column {
        id: page
        x: (layout.width - width) / 2
        y: 28
        width: layout.columnWidth
        spacing: 24

        DesktopDetailHero {
            width: parent.width
            video: layout.video
            heroImageUrl: DetailPageLogic.heroImageUrl(layout.video)
            heroTag: layout.heroTag
            showPoster: !layout.stacked
            actionsSection: DetailActionsSection {
                controller: layout.controller
                actions: layout.actions
                video: layout.video
                isDesktop: true
            }
        }

        Row {
            id: split
            width: parent.width
            spacing: 24
            visible: !layout.stacked

            Loader {
                width: split.width - layout.sidebarWidth - split.spacing
                active: !layout.stacked
                sourceComponent: mainColumn
            }
            DesktopDetailSidebar {
                width: layout.sidebarWidth
                video: layout.video
                suggestions: layout.controller.suggestions
                showInfo: true
                onSuggestionTapped: (tag, thumbnail) => layout.controller.openTitleInPlace(tag, thumbnail)
            }
        }

        Loader {
            width: parent.width
            active: layout.stacked
            visible: active
            sourceComponent: mainColumn
        }
        DesktopDetailSidebar {
            width: parent.width
            visible: layout.stacked
            video: layout.video
            suggestions: layout.controller.suggestions
            showInfo: false
            onSuggestionTapped: (tag, thumbnail) => layout.controller.openTitleInPlace(tag, thumbnail)
        }
    }

    Component {
        id: mainColumn
        Column {
            spacing: 24
            DetailDescriptionSection {
                width: parent.width
                visible: String(layout.video.desc || "").trim().length > 0
                description: layout.video.desc || ""
                isDesktop: true
            }
            Loader {
                width: parent.width
                active: layout.controller.seasons.count > 0
                visible: active
                sourceComponent: DetailSessionsSection {
                    controller: layout.controller
                    actions: layout.actions
                    isDesktop: true
                }
            }
            DetailGallerySection {
                width: parent.width
                gallery: layout.controller.gallery
                isDesktop: true
            }
            DetailCrewSection {
                width: parent.width
                cast: layout.video.artist_data || []
                isDesktop: true
            }
            DetailCommentsSection {
                width: parent.width
                controller: layout.controller
                isDesktop: true
            }
        }
    }
}
