import QtQuick
import Lunaveo

// A "genre_grid" row: up to 56 genre cards until "مشاهده بیشتر" shows them
// all; the columns follow the width inside the 16 inset.
Column {
    id: grid
    objectName: "CategoriesV2GenreGrid"
    property string title: ""
    property var items: []
    // The view's own state: lost when the page is built again.
    property bool expanded: false
    readonly property real innerWidth: width - 32
    readonly property int columns: CategoriesV2Controller.genreGridColumns(innerWidth)
    readonly property int shown: CategoriesV2Controller.genreGridShown(items.length, expanded)
    readonly property real cellWidth: (innerWidth - (columns - 1) * 10) / columns

    visible: items.length > 0

    HomeV2SectionHeader {
        visible: grid.title.trim().length > 0
        height: visible ? implicitHeight : 0
        title: grid.title
        actionLabel: "بیشتر"
        showArrow: true
        hasAction: false
    }

    Grid {
        objectName: "categories_genre_grid_" + grid.columns
        x: 16
        columns: grid.columns
        spacing: 10
        Repeater {
            model: grid.items.slice(0, grid.shown)
            delegate: GenreGridCard {
                required property var modelData
                width: grid.cellWidth
                height: grid.cellWidth / 1.35
                title: modelData.title || ""
                imageUrl: modelData.cardImage || ""
                subtitle: modelData.subtitle || ""
                onTapped: CategoriesV2Controller.openGenreCard(modelData.tag || "", modelData.title || "",
                                                               modelData.cardImage || "")
            }
        }
    }

    Item {
        visible: grid.shown < grid.items.length
        width: grid.width
        height: visible ? 8 + moreButton.height : 0
        DsPressable {
            id: moreButton
            objectName: "categoriesGridMore"
            y: 8
            anchors.horizontalCenter: parent.horizontalCenter
            width: moreText.implicitWidth + 24
            height: 36
            onTapped: grid.expanded = true
            Text {
                id: moreText
                anchors.centerIn: parent
                text: "مشاهده بیشتر"
                textFormat: Text.PlainText
                font.family: Theme.fontFamily
                font.pixelSize: 14
                font.bold: true
                color: "#D32F2F"
            }
        }
    }

    Item { width: 1; height: 24 }

    component GenreGridCard: CategoriesGenreCardFrame {
        objectName: "_GenreGridCard"
        titleSize: 15
        shadeWithImage: [0.20, 0.78]
        shadeWithout: [0.35, 0.60]
        textMarginV: 12
        subtitleGap: 4
    }
}
