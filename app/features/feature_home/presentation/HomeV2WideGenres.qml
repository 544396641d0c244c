import QtQuick
import Lunaveo

// The genre panel of the wide v2 home, beside or under the hero: a header
// with the link to the categories tab and a grid of the first eight genres.
// With a fixed height (beside the hero) two columns share it.
Rectangle {
    id: panel
    objectName: "home_wide_genre_panel"
    property QtObject homeController: null
    property HomeV2ContentController content: null
    // 0: the grid takes the height its rows need.
    property real fixedHeight: 0
    readonly property int chipCount: homeController ? Math.min(homeController.genreChips.count, 8) : 0
    readonly property real gridWidth: width - 28
    readonly property real gridHeight: fixedHeight > 0 ? fixedHeight - 28 - header.height - 14 : 0
    readonly property var grid: HomeViewRules.genrePanelGrid(chipCount, gridWidth, gridHeight)
    readonly property real columnGap: 10
    readonly property real rowGap: fixedHeight > 0 ? 8 : 10
    readonly property real cellWidth: (gridWidth - (grid.columns - 1) * columnGap) / grid.columns
    readonly property real cellHeight: fixedHeight > 0 ? grid.rowHeight : cellWidth / 1.72

    visible: chipCount > 0
    implicitHeight: !visible ? 0 : fixedHeight > 0 ? fixedHeight
                                 : 28 + header.height + 14 + grid.rows * cellHeight + Math.max(0, grid.rows - 1) * rowGap
    height: implicitHeight
    radius: 16
    color: "#15161B"

    Item {
        id: header
        x: 14
        y: 14
        width: parent.width - 28
        height: 26
        Text {
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - seeAll.width - 8
            text: "دسته‌بندی‌ها"
            textFormat: Text.PlainText
            font.family: Theme.fontFamily
            font.pixelSize: 18
            font.bold: true
            color: "white"
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignLeft
        }
        Text {
            id: seeAll
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: "مشاهده همه"
            textFormat: Text.PlainText
            font.family: Theme.fontFamily
            font.pixelSize: 12
            color: "#9A9DA8"
            TapHandler {
                onTapped: HomeViewRules.selectTab(4)
            }
        }
    }

    Flow {
        objectName: "home_wide_genre_grid"
        x: 14
        y: header.y + header.height + 14
        width: panel.gridWidth
        spacing: panel.columnGap
        Repeater {
            model: panel.homeController ? panel.homeController.genreChips : null
            delegate: DsPressable {
                id: card
                objectName: "wideGenreCard"
                required property int index
                required property string slug
                required property string label
                required property var iconUrl
                readonly property string image: iconUrl ? String(iconUrl).trim() : ""
                visible: index < 8
                width: panel.cellWidth
                height: visible ? panel.cellHeight : 0
                onTapped: if (panel.content) panel.content.openGenre(slug, label, image)
                Rectangle {
                    anchors.fill: parent
                    radius: 11
                    color: card.image.length > 0 ? "#1E1F25" : "#2A1418"
                    // The picture and the shade round their own corners: a
                    // clip is square, and a layer per tile only costs memory.
                    CustomCachedImage {
                        visible: card.image.length > 0
                        anchors.fill: parent
                        imageUrl: card.image
                        memCacheWidth: 360
                        borderRadius: 11
                    }
                    AppIcon {
                        visible: card.image.length === 0
                        anchors.centerIn: parent
                        name: "category"
                        size: 32
                        color: "#FF8A8A"
                    }
                    Rectangle {
                        anchors.fill: parent
                        radius: 11
                        gradient: Gradient {
                            GradientStop { position: 0; color: Qt.rgba(0, 0, 0, 0.08) }
                            GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.72) }
                        }
                    }
                    Text {
                        anchors.centerIn: parent
                        width: parent.width - 12
                        horizontalAlignment: Text.AlignHCenter
                        text: card.label
                        textFormat: Text.PlainText
                        font.family: Theme.fontFamily
                        font.pixelSize: 13
                        font.bold: true
                        color: "white"
                        maximumLineCount: 2
                        wrapMode: Text.Wrap
                        elide: Text.ElideRight
                    }
                }
            }
        }
    }
}
