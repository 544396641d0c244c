import QtQuick
import QtQuick.Controls.Basic
import Lunaveo

// One v2 genre: the hero with its title and count, the content tabs, the
// sort and dubbed chips, the count and order line, then the titles' grid
// loaded page by page as it is scrolled. Right to left on #0A0A0A, at most
// 1400 wide and centred.
Rectangle {
    id: view
    property GenreDetailController controller: null
    // Inline in the categories tab the back button closes the genre.
    property bool closable: false
    property real extraBottomInset: 0
    signal closed()

    readonly property real pageWidth: Math.min(width, 1400)
    readonly property real padding: GenreDetailRules.padding(pageWidth)
    readonly property int status: controller ? controller.status : PageStatus.PageStatus.loading
    readonly property bool hasItems: grid.count > 0
    readonly property string countText: controller ? GenreDetailRules.countText(controller.countForTab) : ""

    objectName: "genreDetailView"
    color: "#0A0A0A"
    clip: true
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    function goBack() {
        if (closable)
            view.closed()
        else
            Router.back()
    }

    GenreDetailBodyState {
        id: body
        objectName: "_BodyState"
        controller: view.controller
        Component.onCompleted: start()
    }
    // After every drawn success, the first results' pictures are fetched
    // ahead, each address once.
    Connections {
        target: view.controller
        function onUpdated() { Qt.callLater(body.preloadImages, view.pageWidth) }
    }

    component TabChip: Rectangle {
        id: tabChip
        property string label: ""
        property bool selected: false
        signal tapped()
        height: 40
        radius: 10
        color: selected ? "#D32F2F" : "#2A2A2A"
        border.color: selected ? "#D32F2F" : Qt.rgba(1, 1, 1, 0.1)
        Behavior on color { ColorAnimation { duration: 180 } }
        Behavior on border.color { ColorAnimation { duration: 180 } }
        MyText {
            anchors.centerIn: parent
            text: tabChip.label
            color: "white"
            size: 14
            fontWeight: Font.Bold
        }
        TapHandler { onTapped: tabChip.tapped() }
    }

    component FilterChip: Rectangle {
        id: filterChip
        property string label: ""
        property string icon: ""
        property bool selected: false
        signal tapped()
        height: 38
        width: chipRow.implicitWidth + 24
        radius: 20
        color: selected ? Qt.rgba(0.827, 0.184, 0.184, 0.18) : "#2A2A2A"
        border.color: selected ? "#D32F2F" : Qt.rgba(1, 1, 1, 0.1)
        Row {
            id: chipRow
            anchors.centerIn: parent
            spacing: 6
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: filterChip.icon
                size: 16
                color: filterChip.selected ? "#D32F2F" : "#B3B3B3"
            }
            MyText {
                anchors.verticalCenter: parent.verticalCenter
                text: filterChip.label
                color: "white"
                size: 13
                fontWeight: Font.DemiBold
            }
        }
        TapHandler { onTapped: filterChip.tapped() }
    }

    component IconButton: Rectangle {
        id: iconButton
        property string icon: ""
        signal tapped()
        width: 32
        height: 32
        radius: 16
        color: Qt.rgba(0, 0, 0, 0.45)
        AppIcon {
            anchors.centerIn: parent
            name: iconButton.icon
            size: 18
            color: "white"
        }
        TapHandler { onTapped: iconButton.tapped() }
    }

    GridView {
        id: grid
        objectName: "_GenreResultsGrid"
        readonly property int columns: GenreDetailRules.columns(view.pageWidth)
        // The width between the side margins. Each cell carries half the
        // 12 gap on either side, so the view reaches 6 past the margins and
        // holds exactly `columns` cells: a view only as wide as the margins
        // leave fits one cell fewer, and right to left its row starts with a
        // hole at the left.
        readonly property real innerWidth: view.pageWidth - 2 * view.padding
        // The side margins are the view's own place: the hero reaches past
        // them to the page's edges.
        // Whole cells: a fraction lets the view's own column count round
        // down as well.
        x: (view.width - view.pageWidth) / 2 + view.padding - 6 + (innerWidth + 12 - width) / 2
        width: cellWidth * columns
        height: parent.height
        bottomMargin: view.extraBottomInset + 24
        cellWidth: Math.floor((innerWidth + 12) / columns)
        cellHeight: (cellWidth - 12) / 0.58 + 12
        boundsBehavior: Flickable.DragAndOvershootBounds
        model: view.controller ? view.controller.items : null
        cacheBuffer: 400
        onDragEnded: {
            if (contentY - originY < -80 && view.controller)
                view.controller.reload()
        }

        header: Item {
            width: grid.width
            height: blocks.height
            Column {
                id: blocks
                x: (grid.width - grid.innerWidth) / 2
                width: grid.innerWidth
                readonly property bool detached: view.status !== PageStatus.PageStatus.success || !view.hasItems

                Item {
                    id: hero
                    objectName: "_Hero"
                    width: parent.width
                    height: GenreDetailRules.heroHeight(view.pageWidth, 0)
                    // The hero fills the page's whole width, under the margins.
                    Item {
                        x: -view.padding
                        width: view.pageWidth
                        height: parent.height
                        clip: true
                        Rectangle {
                            anchors.fill: parent
                            color: "#2A2A2A"
                            visible: !view.controller || view.controller.headerImage.length === 0
                        }
                        CustomCachedImage {
                            anchors.fill: parent
                            visible: view.controller && view.controller.headerImage.length > 0
                            imageUrl: view.controller ? view.controller.headerImage : ""
                            tier: CachedImageRules.Hero
                        }
                        Rectangle {
                            anchors.fill: parent
                            gradient: Gradient {
                                GradientStop { position: 0.35; color: Qt.rgba(0, 0, 0, 0.25) }
                                GradientStop { position: 1.0; color: "#0A0A0A" }
                            }
                        }
                        IconButton {
                            objectName: "genreBack"
                            anchors.left: parent.left
                            anchors.leftMargin: view.padding - 8
                            y: 8
                            icon: "arrow_forward"
                            color: "transparent"
                            onTapped: view.goBack()
                            ToolTip.visible: view.closable && backHover.hovered
                            ToolTip.text: "بازگشت به دسته‌بندی‌ها"
                            HoverHandler { id: backHover }
                        }
                        Column {
                            y: 12
                            anchors.left: parent.left
                            anchors.leftMargin: view.padding + 40
                            anchors.right: parent.right
                            anchors.rightMargin: view.padding
                            spacing: 4
                            MyText {
                                objectName: "heroTopTitle"
                                width: parent.width
                                text: view.controller ? view.controller.displayTitle : ""
                                color: "white"
                                size: GenreDetailRules.heroTitleSize(view.pageWidth)
                                fontWeight: Font.ExtraBold
                                maxLines: 1
                            }
                            MyText {
                                width: view.pageWidth > 600 ? Math.min(parent.width, 520) : parent.width
                                visible: text.length > 0
                                text: view.controller ? view.controller.description : ""
                                color: Qt.rgba(1, 1, 1, 0.78)
                                size: 13
                                maxLines: 4
                            }
                        }
                        Item {
                            anchors.left: parent.left
                            anchors.right: parent.right
                            anchors.bottom: parent.bottom
                            anchors.margins: view.padding
                            anchors.bottomMargin: 20
                            height: largeTitle.height
                            MyText {
                                id: largeTitle
                                objectName: "heroLargeTitle"
                                anchors.left: parent.left
                                anchors.right: countPill.left
                                anchors.rightMargin: 12
                                anchors.bottom: parent.bottom
                                text: view.controller ? view.controller.displayTitle : ""
                                color: "white"
                                size: GenreDetailRules.heroLargeTitleSize(view.pageWidth)
                                fontWeight: Font.Black
                                lineHeight: 1.05
                                maxLines: 1
                            }
                            Rectangle {
                                id: countPill
                                anchors.right: parent.right
                                anchors.bottom: parent.bottom
                                width: pillText.implicitWidth + 24
                                height: pillText.implicitHeight + 12
                                radius: 20
                                color: Qt.rgba(1, 1, 1, 0.14)
                                border.color: Qt.rgba(1, 1, 1, 0.2)
                                MyText {
                                    id: pillText
                                    anchors.centerIn: parent
                                    text: view.countText
                                    color: "white"
                                    size: 12
                                    fontWeight: Font.DemiBold
                                }
                            }
                        }
                    }
                }

                Item { width: 1; height: 4 }
                Row {
                    objectName: "_ContentTabs"
                    anchors.left: parent.left
                    width: view.pageWidth > 600 ? Math.min(parent.width, 660) : parent.width
                    spacing: 8
                    Repeater {
                        model: ["همه", "فیلم", "سریال"]
                        TabChip {
                            width: (parent.width - 16) / 3
                            label: modelData
                            selected: view.controller && view.controller.tab === index
                            onTapped: view.controller.setTab(index)
                        }
                    }
                }
                Item { width: 1; height: 12 }
                ListView {
                    objectName: "_FilterChips"
                    width: parent.width
                    height: 38
                    orientation: ListView.Horizontal
                    layoutDirection: Qt.RightToLeft
                    spacing: 8
                    clip: true
                    model: [{ label: "جدیدترین", icon: "new_releases", sort: 0 },
                            { label: "محبوب‌ترین", icon: "thumb_up", sort: 1 },
                            { label: "بیشترین امتیاز", icon: "star", sort: 2 },
                            { label: "دوبله", icon: "record_voice_over", sort: -1 }]
                    delegate: FilterChip {
                        label: modelData.label
                        icon: modelData.icon
                        selected: !!view.controller && (modelData.sort < 0 ? view.controller.dubbedOnly
                            : !view.controller.dubbedOnly && view.controller.sort === modelData.sort)
                        onTapped: modelData.sort < 0 ? view.controller.toggleDubbed() : view.controller.setSort(modelData.sort)
                    }
                }
                Item {
                    objectName: "_SortRow"
                    width: parent.width
                    height: 12 + sortLine.height + 14
                    MyText {
                        objectName: "sortRowCount"
                        anchors.left: parent.left
                        y: 12
                        text: view.countText
                        color: "#B3B3B3"
                        size: 13
                    }
                    Row {
                        id: sortLine
                        anchors.right: parent.right
                        y: 12
                        spacing: 4
                        AppIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "sort"
                            size: 14
                            color: "#B3B3B3"
                        }
                        MyText {
                            objectName: "sortRowLabel"
                            text: "مرتب‌سازی: " + (view.controller ? GenreDetailRules.sortLabel(view.controller.sort, view.controller.dubbedOnly) : "")
                            color: "#B3B3B3"
                            size: 13
                        }
                    }
                }

                // The page's state while no grid shows.
                Item {
                    width: parent.width
                    visible: blocks.detached
                    height: visible ? Math.max(220, grid.height - hero.height - 140) : 0
                    TwoColourLoader {
                        objectName: "genre_detail_loading"
                        anchors.centerIn: parent
                        width: 36
                        height: 36
                        dotSize: 10
                        visible: view.status === PageStatus.PageStatus.loading && !view.hasItems
                        firstColor: "#D32F2F"
                        secondColor: "#2A2A2A"
                    }
                    Column {
                        objectName: "genre_detail_error"
                        anchors.centerIn: parent
                        width: parent.width - 48
                        spacing: 16
                        visible: view.status === PageStatus.PageStatus.error && !view.hasItems
                        MyText {
                            width: parent.width
                            textAlign: Text.AlignHCenter
                            text: view.controller && view.controller.errorMessage.length > 0 ? view.controller.errorMessage : "خطا در بارگذاری"
                            color: "#B3B3B3"
                            size: 14
                        }
                        DsButton {
                            anchors.horizontalCenter: parent.horizontalCenter
                            label: "تلاش مجدد"
                            accent: "#D32F2F"
                            fillLabelColor: "white"
                            onClicked: view.controller.reload()
                        }
                    }
                    Column {
                        id: emptyState
                        objectName: "_GenreEmptyState"
                        readonly property bool mature: !!view.controller && visible
                            && GenreDetailRules.showsMatureNotice(view.controller.slug, view.controller.displayTitle)
                        anchors.centerIn: parent
                        width: parent.width - 48
                        spacing: 0
                        visible: view.status === PageStatus.PageStatus.empty
                        MyText {
                            objectName: "matureNoticeTitle"
                            width: parent.width
                            visible: emptyState.mature
                            textAlign: Text.AlignHCenter
                            text: "محتوای این بخش بیشتر برای سن ۱۸+ است."
                            color: "white"
                            size: 16
                            fontWeight: Font.DemiBold
                        }
                        Item { width: 1; height: 8; visible: emptyState.mature }
                        MyText {
                            width: parent.width
                            visible: emptyState.mature
                            textAlign: Text.AlignHCenter
                            text: "برای نمایش فیلم‌ها، محتوای بزرگسال را در تنظیمات فعال کنید."
                            color: "#B3B3B3"
                            size: 14
                        }
                        Item { width: 1; height: 20; visible: emptyState.mature }
                        DsButton {
                            objectName: "matureNoticeButton"
                            visible: emptyState.mature
                            anchors.horizontalCenter: parent.horizontalCenter
                            label: "فعال‌سازی محتوای +۱۸"
                            accent: "#D32F2F"
                            fillLabelColor: "white"
                            onClicked: view.controller.openMatureSettings()
                        }
                        MyText {
                            objectName: "plainEmptyLine"
                            width: parent.width
                            visible: !emptyState.mature
                            textAlign: Text.AlignHCenter
                            text: "عنوانی برای این ژانر یافت نشد"
                            color: "#B3B3B3"
                            size: 14
                        }
                    }
                }
            }
        }

        delegate: Item {
            id: cell
            width: grid.cellWidth
            height: grid.cellHeight
            Component.onCompleted: view.controller.loadMoreIfNear(index)

            MovieCard {
                id: card
                x: 6
                y: 6
                width: parent.width - 12
                height: parent.height - 12
                item: model.video
                imageUrl: model.poster
                typeLabel: model.typeLabel
                caption: model.metaLine
                showImdb: model.rating.length > 0
                heroTag: model.heroTag
                cornerRadius: 12
                margin: 0
                quickActions: false
                topLeft: Component {
                    IconButton {
                        objectName: "genreBookmark"
                        icon: body.watchlistRevision >= 0 && body.isListed(model.contentType, model.id) ? "bookmark" : "bookmark_border"
                        onTapped: body.toggleWatchlist(index)
                    }
                }
                topRight: Component {
                    Row {
                        spacing: 6
                        Rectangle {
                            objectName: "dubPill"
                            visible: model.hasDub
                            anchors.verticalCenter: parent.verticalCenter
                            width: dubText.implicitWidth + 16
                            height: dubText.implicitHeight + 8
                            radius: 8
                            color: Qt.rgba(0, 0, 0, 0.65)
                            MyText {
                                id: dubText
                                anchors.centerIn: parent
                                text: "دوبله"
                                color: "white"
                                size: 11
                                fontWeight: Font.Bold
                            }
                        }
                        IconButton {
                            icon: "more_vert"
                            onTapped: MovieCardLogic.showQuickActions(model.video, card)
                        }
                    }
                }
            }
        }

        footer: Item {
            width: grid.width
            height: spinner.visible ? 28 + 16 : 0
            BusyIndicator {
                id: spinner
                objectName: "genreFooterSpinner"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 28
                height: 28
                visible: !!view.controller && view.controller.hasMore && !view.controller.isLoadingMore
                running: visible
                palette.dark: Qt.rgba(0.827, 0.184, 0.184, 0.8)
            }
        }
    }

    HomePullRefreshIndicator {
        anchors.horizontalCenter: grid.horizontalCenter
        pull: Math.max(0, grid.originY - grid.contentY)
    }
}
