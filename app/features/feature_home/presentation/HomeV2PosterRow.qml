import QtQuick
import Lunaveo

// One "grid" or "mini_slider" row of the v2 home: its header with the
// see-all link and a strip of title cards in portrait or landscape shape,
// built lazily; the first seven cards fade in one after the other.
Column {
    id: posterRow
    property var row: ({})
    property string rowKey: ""
    property bool landscape: false
    property real screenWidth: 1280
    property var metrics: HomeV2WideLayoutScope.metrics
    readonly property var cards: row && row.data ? row.data : []
    readonly property var size: HomeViewRules.posterCardSize(screenWidth, HomeV2WideLayoutScope.wide || !HomeV2WideLayoutScope.hasScope, landscape)
    property real stagger: AppMotion.reduceMotion ? 1 : 0

    width: parent ? parent.width : 0
    visible: cards.length > 0
    height: visible ? implicitHeight : 0

    Component.onCompleted: {
        if (!AppMotion.reduceMotion)
            staggerAnimation.start()
    }
    NumberAnimation {
        id: staggerAnimation
        target: posterRow
        property: "stagger"
        from: 0
        to: 1
        duration: 420
    }

    HomeV2SectionHeader {
        title: posterRow.row && posterRow.row.title ? posterRow.row.title : ""
        metrics: posterRow.metrics
        titleSize: 22
        hasAction: true
        actionLabel: "مشاهده همه"
        actionColor: "#B8BAC4"
        onAction: HomeViewRules.openSeeAll(posterRow.row)
    }

    ListView {
        id: strip
        width: parent.width
        height: posterRow.size.stripHeight
        orientation: ListView.Horizontal
        spacing: posterRow.metrics.cardGap
        leftMargin: posterRow.metrics.horizontalPadding
        rightMargin: posterRow.metrics.horizontalPadding
        boundsBehavior: Flickable.StopAtBounds
        model: posterRow.cards
        delegate: Item {
            id: cell
            required property var modelData
            required property int index
            readonly property real fadeStart: HomeViewRules.cardFadeStart(index)
            width: posterRow.size.width
            height: posterRow.size.height
            opacity: fadeStart < 0 ? 1
                     : Math.max(0, Math.min(1, (posterRow.stagger - fadeStart) / Math.max(0.001, 1 - fadeStart)))
            MovieCard {
                anchors.fill: parent
                item: cell.modelData
                imageUrl: HomeViewRules.posterUrl(cell.modelData, posterRow.landscape)
                screenWidth: posterRow.screenWidth
                titlePlacement: "overlay"
                showImdb: cell.modelData.imdb ? String(cell.modelData.imdb).trim().length > 0 : false
                showTypeLabel: false
                cornerRadius: 12
                margin: 0
                quickActions: false
                seriesStack: false
                heroTag: HomeViewRules.posterHeroTag(posterRow.rowKey, cell.modelData.tag ? cell.modelData.tag : "", cell.index)
            }
        }
    }

    Item { width: 1; height: posterRow.metrics.sectionSpacing - 4 }
}
