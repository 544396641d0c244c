import QtQuick
import Lunaveo

// A collection row: the header with "بیشتر" and a horizontal list of title
// cards 178 × 132 with the title over the picture.
Column {
    id: row
    objectName: "CategoriesV2CollectionRow"
    property string title: ""
    property var items: []
    signal more()

    visible: items.length > 0

    HomeV2SectionHeader {
        title: row.title
        actionLabel: "بیشتر"
        showArrow: true
        hasAction: true
        onAction: row.more()
    }

    ListView {
        objectName: "categoriesCollectionCards"
        width: row.width
        height: 132
        orientation: ListView.Horizontal
        spacing: 10
        leftMargin: 16
        rightMargin: 16
        clip: true
        model: row.items
        delegate: MovieCard {
            required property var modelData
            width: 178
            height: 132
            item: modelData
            imageUrl: modelData.rowImage || ""
            titlePlacement: "overlay"
            caption: modelData.subtitle || ""
            cornerRadius: 12
            margin: 0
            heroTag: "categories-v2-card-" + (modelData.tag || "")
        }
    }

    Item { width: 1; height: 24 }
}
