import QtQuick
import Lunaveo

// A "genre_row" row: at most 8 genre pills in a horizontal list.
Column {
    id: row
    objectName: "CategoriesV2GenreRow"
    property string title: ""
    property var items: []

    visible: items.length > 0

    HomeV2SectionHeader {
        title: row.title
        actionLabel: "بیشتر"
        showArrow: true
        hasAction: false
    }

    ListView {
        objectName: "categoriesGenrePills"
        width: row.width
        height: 92
        orientation: ListView.Horizontal
        spacing: 10
        leftMargin: 16
        rightMargin: 16
        clip: true
        model: row.items.slice(0, CategoriesV2Controller.genreRowShown(row.items.length))
        delegate: GenrePillCard {
            required property var modelData
            width: 156
            height: 92
            title: modelData.title || ""
            imageUrl: modelData.rowImage || ""
            subtitle: modelData.subtitle || ""
            // The pill hands on the raw picture path, as the server sent it.
            onTapped: CategoriesV2Controller.openGenreCard(modelData.tag || "", modelData.title || "",
                                                           modelData.thumbnail_1x || "")
        }
    }

    Item { width: 1; height: 24 }

    component GenrePillCard: CategoriesGenreCardFrame {
        objectName: "_GenrePillCard"
        titleSize: 14
        shadeWithImage: [0.18, 0.78]
        shadeWithout: [0.35, 0.55]
        textMarginV: 10
        subtitleGap: 2
    }
}
