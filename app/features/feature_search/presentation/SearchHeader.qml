import QtQuick
import Lunaveo

// The top of every form of the search page: the title, the line under it,
// the search box and, while nothing is typed and the field has no focus, the
// explore filter row.
Column {
    id: header
    objectName: "searchHeader"
    property SearchPageState pageState: null
    property QtObject search: null
    property color accent: "#D32F2F"
    readonly property bool showsFilterRow: search !== null && search.text.trim().length === 0 && !search.isSearchFocused

    signal chipTapped(string key, Item chip)

    topPadding: 24
    bottomPadding: 12
    spacing: 6

    MyText {
        x: 22
        width: header.width - 44
        text: "جستجو"
        size: 26
        fontWeight: Font.ExtraBold
        color: "white"
    }
    MyText {
        x: 22
        width: header.width - 44
        text: "فیلم، سریال، بازیگر یا ژانر رو پیدا کن!"
        size: 14
        color: "#9A9DA8"
    }
    Item { width: 1; height: 8 }
    SearchBox {
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(header.width - 44, 560)
        search: header.search
        pageState: header.pageState
    }
    Item { width: 1; height: 6; visible: filterRow.visible }
    ExploreFilterRow {
        id: filterRow
        width: header.width
        visible: header.showsFilterRow
        model: header.pageState ? header.pageState.exploreChips : null
        accent: header.accent
        onChipTapped: (key, chip) => header.chipTapped(key, chip)
    }
}
