import QtQuick
import Lunaveo

// Tab 4 of the v2 home: the server-laid categories page (top bar, title,
// promotional banners, then the genre grids, genre rows and collection rows)
// or, while a genre is open, that genre in place of the page. Pulled down
// past its top it loads the layout again, keeping what it shows until the
// answer.
Item {
    id: content
    objectName: "CategoriesV2Content"
    property var page: ({})
    readonly property var controller: CategoriesV2Controller
    readonly property int status: controller.status

    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    Rectangle {
        anchors.fill: parent
        color: "#0A0A0A"
    }

    // A different genre builds a new view with a controller of its own. The
    // genre's view belongs to the genres: it is found by its name.
    Repeater {
        model: content.controller.genreOpen ? [content.controller.genreSlug] : []
        delegate: Loader {
            id: genre
            required property string modelData
            width: content.width
            height: content.height
            Component.onCompleted: setSource(AppRoutes.screenUrl("GenreDetailInline"), {
                objectName: "categories_inline_genre_" + modelData,
                slug: modelData,
                title: content.controller.genreTitle,
                image: content.controller.genreImage
            })
            onLoaded: item.wideLayout = Qt.binding(function() {
                return HomeV2WideLayoutScope.hasScope ? HomeV2WideLayoutScope.wide : undefined
            })
            Connections {
                target: genre.item
                function onCloseRequested() { content.controller.closeGenre() }
            }
        }
    }

    Flickable {
        id: scroll
        objectName: "categoriesScroll"
        visible: !content.controller.genreOpen
        width: Math.min(parent.width, 1400)
        height: parent.height
        anchors.horizontalCenter: parent.horizontalCenter
        contentWidth: width
        contentHeight: column.height
        boundsBehavior: Flickable.DragAndOvershootBounds
        flickableDirection: Flickable.VerticalFlick
        onDragEnded: {
            if (contentY - originY < -80)
                content.controller.reload(true)
        }

        Column {
            id: column
            width: scroll.width

            HomeV2TopBar {
                width: parent.width
            }

            Text {
                objectName: "categoriesTitle"
                x: 20
                width: parent.width - 40
                topPadding: 8
                bottomPadding: 16
                text: "دسته‌بندی‌ها"
                textFormat: Text.PlainText
                font.family: Theme.fontFamily
                font.pixelSize: 22
                font.weight: Font.ExtraBold
                color: "white"
                horizontalAlignment: Text.AlignLeft
            }

            Repeater {
                objectName: "categoriesPromoBanners"
                model: content.controller.promoRows
                delegate: Item {
                    id: promo
                    required property var section
                    required property int position
                    width: column.width
                    height: banner.height
                    DsPromoBanner {
                        id: banner
                        width: parent.width
                        section: promo.section
                        layoutScreen: "categories"
                        sectionIndex: promo.position
                        inFeed: true
                    }
                }
            }

            // The status part.
            Item {
                objectName: "categoriesLoading"
                visible: content.status === PageStatus.PageStatus.loading
                width: parent.width
                height: visible ? Math.max(160, scroll.height - column.y - 88) : 0
                TwoColourLoader {
                    anchors.centerIn: parent
                    width: 36
                    height: 36
                    firstColor: Theme.accent
                    secondColor: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.4)
                }
            }

            Column {
                objectName: "categoriesError"
                visible: content.status === PageStatus.PageStatus.error
                width: parent.width
                topPadding: 48
                spacing: 12
                Text {
                    width: parent.width
                    text: "بارگذاری دسته‌بندی‌ها ناموفق بود"
                    textFormat: Text.PlainText
                    font.family: Theme.fontFamily
                    font.pixelSize: 14
                    color: "#B3B3B3"
                    horizontalAlignment: Text.AlignHCenter
                }
                DsPressable {
                    objectName: "categoriesRetry"
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: retryText.implicitWidth + 24
                    height: 36
                    onTapped: content.controller.reload(false)
                    Text {
                        id: retryText
                        anchors.centerIn: parent
                        text: "تلاش مجدد"
                        textFormat: Text.PlainText
                        font.family: Theme.fontFamily
                        font.pixelSize: 14
                        font.bold: true
                        color: Theme.accent
                    }
                }
            }

            Text {
                objectName: "categoriesEmpty"
                visible: content.status === PageStatus.PageStatus.empty
                width: parent.width
                topPadding: 48
                text: "هنوز ژانری با محتوا ثبت نشده است"
                textFormat: Text.PlainText
                font.family: Theme.fontFamily
                font.pixelSize: 14
                color: "#B3B3B3"
                horizontalAlignment: Text.AlignHCenter
            }

            Repeater {
                objectName: "categoriesRows"
                model: content.status === PageStatus.PageStatus.success ? content.controller.contentRows : null
                delegate: Loader {
                    id: rowLoader
                    required property string kind
                    required property string rowId
                    required property string title
                    required property var items
                    required property int index
                    width: column.width
                    sourceComponent: kind === "genre_grid" ? gridRow : kind === "genre_row" ? pillRow : collectionRow
                    Component {
                        id: gridRow
                        CategoriesV2GenreGrid {
                            width: rowLoader.width
                            title: rowLoader.title
                            items: rowLoader.items
                        }
                    }
                    Component {
                        id: pillRow
                        CategoriesV2GenreRow {
                            width: rowLoader.width
                            title: rowLoader.title
                            items: rowLoader.items
                        }
                    }
                    Component {
                        id: collectionRow
                        CategoriesV2CollectionRow {
                            width: rowLoader.width
                            title: rowLoader.title
                            items: rowLoader.items
                            onMore: content.controller.openCollection(rowLoader.index)
                        }
                    }
                }
            }

            // Room for the bottom navigation bar.
            Item {
                width: parent.width
                height: 88
            }
        }
    }

    HomePullRefreshIndicator {
        visible: !content.controller.genreOpen && pull > 4
        anchors.horizontalCenter: scroll.horizontalCenter
        pull: Math.max(0, scroll.originY - scroll.contentY)
    }
}
