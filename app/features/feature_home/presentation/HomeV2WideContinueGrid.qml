import QtQuick
import Lunaveo

// The continue-watching block of the wide v2 home: from 640 wide a featured
// card at the right and a two-by-two block at the left, below that a simple
// two-column grid; at most five titles.
Column {
    id: section
    objectName: "home_wide_continue_section"
    property string title: ""
    property var items: []
    property var metrics: HomeV2WideLayoutScope.metrics
    readonly property var shown: items ? items.slice(0, 5) : []
    readonly property real gridWidth: width - 2 * metrics.horizontalPadding
    readonly property bool featured: HomeViewRules.continueGridFeatured(gridWidth, shown.length)

    width: parent ? parent.width : 0
    visible: shown.length > 0
    height: visible ? implicitHeight : 0

    component ContinueCard: MovieCard {
        id: card
        property int gridIndex: 0
        property bool featuredCard: false
        objectName: "home_wide_continue_" + (item && item.tag ? item.tag : "")
        imageUrl: HomeViewRules.continuePoster(item, featuredCard)
        titlePlacement: "overlay"
        showTypeLabel: false
        quickActions: false
        seriesStack: false
        showImdb: item && item.imdb ? String(item.imdb).trim().length > 0 : false
        cornerRadius: 10
        margin: 0
        progressColor: "#EE197B"
        progress: {
            var p = HomeViewRules.continueProgress(item ? item.subtitle : undefined)
            return p < 0 ? NaN : p
        }
        heroTag: "home-wide-continue-" + (item && item.tag ? item.tag : "") + "-" + gridIndex + "-" + String(card).replace(/.*\(0x/, "").replace(")", "")
    }

    HomeV2SectionHeader {
        title: section.title
        metrics: section.metrics
        titleSize: 22
        hasAction: true
        actionLabel: "مشاهده همه"
        actionColor: "#9A9DA8"
        onAction: Router.toNamed("/watch-history")
    }

    Item {
        x: section.metrics.horizontalPadding
        width: section.gridWidth
        height: section.featured ? HomeViewRules.continueFeaturedHeight(section.gridWidth) : simple.height

        // Featured form: the block (62 parts) at the left, the featured card
        // (38 parts) at the right.
        Item {
            objectName: "home_wide_continue_featured_grid"
            visible: section.featured
            anchors.fill: parent
            readonly property real blockWidth: (width - 14) * 62 / 100
            readonly property real cellWidth: (blockWidth - 14) / 2
            readonly property real cellHeight: (height - 14) / 2
            Repeater {
                model: section.featured ? Math.max(0, section.shown.length - 1) : 0
                ContinueCard {
                    required property int index
                    x: (index % 2) * (parent.cellWidth + 14)
                    y: Math.floor(index / 2) * (parent.cellHeight + 14)
                    width: parent.cellWidth
                    height: parent.cellHeight
                    item: section.shown[index + 1]
                    gridIndex: index + 1
                }
            }
            ContinueCard {
                visible: section.shown.length > 0
                x: parent.blockWidth + 14
                width: parent.width - x
                height: parent.height
                item: section.shown.length > 0 ? section.shown[0] : ({})
                gridIndex: 0
                featuredCard: true
            }
        }

        // Simple form: equal cells 1.65 wide to 1 high.
        Grid {
            id: simple
            objectName: "home_wide_continue_simple_grid"
            visible: !section.featured
            columns: HomeViewRules.continueSimpleColumns(section.gridWidth, section.shown.length)
            spacing: 12
            readonly property real cellWidth: (section.gridWidth - 12 * (columns - 1)) / columns
            Repeater {
                model: section.featured ? 0 : section.shown.length
                ContinueCard {
                    required property int index
                    width: simple.cellWidth
                    height: simple.cellWidth / 1.65
                    item: section.shown[index]
                    gridIndex: index
                }
            }
        }
    }

    Item { width: 1; height: section.metrics.sectionSpacing }
}
