import QtQuick
import Lunaveo

// The classic grid row: a band in the row's colour with the title and a
// "more" link, and a horizontal strip of poster cards that loads more at its
// end (legacy server only). From an 800-wide window, arrows scroll the strip
// while it can move that way.
Rectangle {
    id: grid
    objectName: "gridHomeView"
    property var row: null
    property int rowIndex: -1
    readonly property real windowWidth: Window.width > 0 ? Window.width : width
    readonly property var size: HomeClassicRules.rowSize(rowIndex)
    readonly property var metrics: HomeClassicRules.gridMetrics(size.width, windowWidth)
    readonly property var items: row && row.items ? row.items : []
    readonly property bool wide: windowWidth >= 800
    property bool _showBackArrow: false
    property bool _showForwardArrow: true

    implicitHeight: items.length > 0 ? size.height * metrics.scale : 0
    visible: implicitHeight > 0
    color: HomeClassicRules.rowColor(rowIndex)
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    function _updateArrowVisibility() {
        const arrows = HomeClassicRules.gridArrows(items.length, strip.scrollOffset, strip.maxOffset)
        _showBackArrow = arrows.back
        _showForwardArrow = arrows.forward
    }
    function scrollBy(delta) {
        const target = Math.max(0, Math.min(strip.maxOffset, strip.scrollOffset + delta))
        scrollAnimation.to = strip.originX + (strip.isRtl ? strip.maxOffset - target : target)
        scrollAnimation.restart()
    }

    GridHomeViewController {
        id: controller
        rowIndex: grid.rowIndex
    }

    Item {
        id: heading
        objectName: "gridHeading"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        height: 34
        Text {
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.right: moreLink.left
            anchors.verticalCenter: parent.verticalCenter
            text: grid.row && grid.row.title ? grid.row.title : ""
            color: "white"
            elide: Text.ElideRight
            maximumLineCount: 1
            font.family: Theme.fontFamily
            font.pixelSize: 16
            font.bold: true
        }
        Row {
            id: moreLink
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Text { text: "بیشتر"; color: Qt.rgba(1, 1, 1, 0.75); font.family: Theme.fontFamily; font.pixelSize: 13 }
            AppIcon { name: "chevron_left"; size: 18; color: Qt.rgba(1, 1, 1, 0.75) }
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: HomeClassicRules.openMore(grid.rowIndex)
        }
    }

    ListView {
        id: strip
        objectName: "gridStrip"
        readonly property bool isRtl: effectiveLayoutDirection === Qt.RightToLeft
        readonly property real maxOffset: Math.max(0, contentWidth - width)
        // How far the strip has moved from its start, whatever the direction.
        readonly property real scrollOffset: isRtl ? maxOffset - (contentX - originX) : contentX - originX
        anchors.top: heading.bottom
        anchors.topMargin: 5
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 8
        orientation: ListView.Horizontal
        cacheBuffer: 500
        clip: true
        boundsBehavior: Flickable.DragOverBounds
        model: grid.items.length
        onContentXChanged: grid._updateArrowVisibility()
        onContentWidthChanged: grid._updateArrowVisibility()
        onWidthChanged: grid._updateArrowVisibility()
        Component.onCompleted: grid._updateArrowVisibility()
        onAtXEndChanged: {
            if (atXEnd && count > 0 && !HomeViewRules.v2Mode())
                controller.requestMore()
        }
        delegate: Item {
            id: cardBox
            required property int index
            objectName: "movies_series_card_" + index
            width: grid.metrics.cardWidth
            height: strip.height
            MovieCard {
                anchors.fill: parent
                anchors.margins: 4
                item: grid.items[cardBox.index] || ({})
                imageUrl: HomeClassicRules.posterUrl(grid.items[cardBox.index] || ({}), "row")
                titlePlacement: "below"
            }
        }
        footer: GridLoadingEnded {
            objectName: "gridFooter"
            visible: !HomeViewRules.v2Mode()
            width: visible ? 90 : 0
            height: strip.height
            status: controller.footerStatus
        }
        NumberAnimation {
            id: scrollAnimation
            target: strip
            property: "contentX"
            duration: 280
            easing.type: Easing.OutCubic
        }
    }

    component ScrollHintArrow: Rectangle {
        property string icon: "chevron_left"
        signal tapped()
        width: 36
        height: 36
        radius: 18
        color: Qt.rgba(0, 0, 0, 0.55)
        AppIcon { anchors.centerIn: parent; name: parent.icon; size: 22; color: "white" }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: parent.tapped()
        }
    }
    ScrollHintArrow {
        objectName: "gridBackArrow"
        visible: grid.wide && grid._showBackArrow
        LayoutMirroring.enabled: false
        anchors.left: parent.left
        anchors.leftMargin: 8
        anchors.verticalCenter: strip.verticalCenter
        icon: "chevron_left"
        onTapped: grid.scrollBy(-2 * grid.metrics.cardWidth)
    }
    ScrollHintArrow {
        objectName: "gridForwardArrow"
        visible: grid.wide && grid._showForwardArrow
        LayoutMirroring.enabled: false
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: strip.verticalCenter
        icon: "chevron_right"
        onTapped: grid.scrollBy(2 * grid.metrics.cardWidth)
    }
}
