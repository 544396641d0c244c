import QtQuick
import Lunaveo

// The v2 home page: one vertical list, left to right with Persian texts, of
// the top bar, the hero with the genre panel, the section rows in the
// server's order, the promotional banners, the watch-party card and, while
// more rows load, the two-dot indicator. Near its end it asks for more rows;
// dragged down past its top it loads the page again.
Item {
    id: page
    property QtObject homeController: null
    readonly property alias controller: controller
    readonly property real screenWidth: HomeV2WideLayoutScope.hasScope ? HomeV2WideLayoutScope.width : width
    readonly property var metrics: HomeV2WideLayoutScope.metrics
    // Follows the width and the hero and genres arriving after the page.
    readonly property var block: controller.topBlock(screenWidth, controller.heroCount, controller.hasChips)

    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true

    HomeV2ContentController {
        id: controller
        home: page.homeController
    }

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0; color: "#101014" }
            GradientStop { position: 1; color: "#070708" }
        }
    }

    ListView {
        id: list
        objectName: "home_wide_scroll_view"
        width: Math.min(parent.width, page.metrics.contentMaxWidth)
        height: parent.height
        anchors.horizontalCenter: parent.horizontalCenter
        model: controller.rowViews
        boundsBehavior: Flickable.DragAndOvershootBounds
        cacheBuffer: 600
        reuseItems: false
        // The footer's pull state: past the end with the pointer down.
        property bool pulledPastEnd: false

        onContentYChanged: {
            controller.onScroll(contentY - originY, Math.max(0, contentHeight - height))
            pulledPastEnd = dragging && contentY - originY > contentHeight - height + 60
        }
        // The list keeps its rows where they are when the header's height
        // changes (the hero follows the window's width), which would push
        // the top bar and the top of the hero out of view: a page that rested
        // at its top goes back to the beginning. By then the header stands
        // at its new place and the view where it was, `growth` lower.
        function keepTopInView(growth) {
            if (!headerItem || dragging || flicking)
                return
            if (contentY <= headerItem.y + growth + 1)
                positionViewAtBeginning()
        }
        onDragEnded: {
            if (contentY - originY < -80 && page.homeController)
                page.homeController.refresh()
        }

        header: Column {
            width: list.width
            property real shownHeight: 0
            onHeightChanged: {
                list.keepTopInView(height - shownHeight)
                shownHeight = height
            }

            HomeV2WideTopBar {
                width: parent.width
                homeController: page.homeController
            }

            Item {
                id: topBlock
                objectName: "homeTopBlock"
                width: parent.width
                height: blockLoader.height + 26
                Loader {
                    id: blockLoader
                    x: 24
                    width: parent.width - 48
                    sourceComponent: page.block.form === "sideBySide" ? sideBySide
                                     : page.block.form === "stacked" ? stacked
                                     : page.block.form === "heroOnly" ? heroOnly
                                     : page.block.form === "genresOnly" ? genresOnly : null
                }
            }
        }

        delegate: Loader {
            required property string kind
            required property string title
            required property var items
            required property bool landscape
            required property var row
            required property string rowKey
            width: list.width
            sourceComponent: kind === "continue" ? continueSection : posterSection

            Component {
                id: continueSection
                HomeV2WideContinueGrid {
                    title: parent ? parent.title : ""
                    items: parent ? parent.items : []
                    metrics: page.metrics
                }
            }
            Component {
                id: posterSection
                HomeV2PosterRow {
                    row: parent ? parent.row : ({})
                    rowKey: parent ? parent.rowKey : ""
                    landscape: parent ? parent.landscape : false
                    screenWidth: page.screenWidth
                    metrics: page.metrics
                }
            }
        }

        footer: Column {
            width: list.width

            Repeater {
                model: controller.promoRows
                delegate: Item {
                    id: promo
                    required property var section
                    required property int position
                    width: list.width
                    height: promoBanner.implicitHeight
                    DsPromoBanner {
                        id: promoBanner
                        width: parent.width
                        section: promo.section
                        layoutScreen: "home"
                        sectionIndex: promo.position
                        inFeed: true
                    }
                }
            }

            HomeV2WatchPartyBanner {
                width: parent.width
            }

            Item {
                objectName: "loadingMoreIndicator"
                width: parent.width
                height: visible ? 32 + 56 : 0
                visible: page.homeController ? page.homeController.isLoadingMore : false
                TwoColourLoader {
                    anchors.centerIn: parent
                    width: 32
                    height: 32
                    dotSize: 9
                    firstColor: Theme.accent
                    secondColor: "#59D0D0D0"
                }
            }

            Item { width: 1; height: 48 }

            RefreshCustomWidget {
                width: parent.width
                status: page.homeController && page.homeController.isLoadingMore ? 2
                        : page.homeController && !page.homeController.canLoadMore ? 4
                        : list.pulledPastEnd ? 1 : 0
            }
        }
    }

    Component {
        id: heroOnly
        HomeV2HeroBanner {
            content: controller
            bannerHeight: page.block.heroHeight
        }
    }
    Component {
        id: genresOnly
        HomeV2WideGenres {
            homeController: page.homeController
            content: controller
        }
    }
    Component {
        id: stacked
        Column {
            spacing: 16
            HomeV2HeroBanner {
                width: parent.width
                content: controller
                bannerHeight: page.block.heroHeight
            }
            HomeV2WideGenres {
                width: parent.width
                homeController: page.homeController
                content: controller
            }
        }
    }
    HomePullRefreshIndicator {
        anchors.horizontalCenter: list.horizontalCenter
        pull: Math.max(0, list.originY - list.contentY)
    }

    Component {
        id: sideBySide
        Row {
            spacing: 16
            HomeV2HeroBanner {
                width: parent.width - 16 - page.block.genresWidth
                content: controller
                bannerHeight: page.block.heroHeight
            }
            HomeV2WideGenres {
                width: page.block.genresWidth
                fixedHeight: page.block.genresHeight
                homeController: page.homeController
                content: controller
            }
        }
    }
}
