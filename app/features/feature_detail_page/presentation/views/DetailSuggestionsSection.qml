import QtQuick
import Lunaveo

// Similar titles on a phone: ten poster cards in two columns under a count
// of the whole list; a card opens its title on a new page.
Column {
    id: section
    property var suggestions: null
    readonly property int count: suggestions ? suggestions.count : 0

    objectName: "detailSuggestionsSection"
    // Right to left wherever it is placed.
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    visible: count > 0
    height: visible ? implicitHeight : 0
    spacing: 14

    SectionHeader {
        icon: "recommend"
        title: "پیشنهادات مشابه"
        countText: section.count + " مورد"
    }
    Grid {
        id: suggestionGrid
        width: parent.width
        columns: 2
        rowSpacing: 16
        columnSpacing: 12
        readonly property real cell: (width - columnSpacing) / 2
        Repeater {
            model: Math.min(section.count, 10)
            MovieCard {
                required property int index
                width: suggestionGrid.cell
                height: suggestionGrid.cell / 0.75
                item: section.suggestions.get(index)
            }
        }
    }
}
