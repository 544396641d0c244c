import QtQuick
import Lunaveo

// The results form: under the page header, the searched text and the number
// found, the type tabs ("بازیگر" cannot be chosen), the filter chips, then
// the results grid (or a line saying nothing was found) and the pull-up
// footer. Reaching the end loads the next page; dragging past it shows that
// letting go will.
GridView {
    id: view
    objectName: "searchResultsView"
    property SearchPageState pageState: null
    property QtObject search: null
    property real headerHeight: 0
    property color accent: "#D32F2F"
    readonly property real headerShift: contentY - originY + topMargin
    readonly property int columns: pageState ? pageState.resultColumns(width) : 2
    // Cells take the 10 between columns; the 22 margins hold the rest.
    readonly property real cardWidth: (width - 44 - 10 * (columns - 1)) / columns
    readonly property string query: search ? search.text.trim() : ""
    readonly property LoadFooterState footerState: pageState ? pageState.resultsFooter : null

    signal chipTapped(string key, Item chip)

    // A tap beside the controls takes the keyboard focus from the field.
    TapHandler {
        onTapped: view.forceActiveFocus()
    }

    topMargin: headerHeight
    leftMargin: 12
    rightMargin: 22
    cellWidth: cardWidth + 10 - 0.001
    cellHeight: cardWidth / 0.58 + 14
    layoutDirection: Qt.RightToLeft
    // The grid runs right to left by itself; its cards are not mirrored.
    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true
    boundsBehavior: Flickable.DragAndOvershootBounds
    clip: true
    model: search ? search.searchResult : null

    readonly property real pulledPastEnd: contentY + height - (originY + contentHeight + bottomMargin)
    onPulledPastEndChanged: {
        if (footerState)
            footerState.setPulledPastEnd(dragging && pulledPastEnd > 60)
    }
    onAtYEndChanged: {
        if (atYEnd && pageState && contentHeight > 0)
            pageState.pullResults()
    }
    onDraggingChanged: {
        if (!dragging && footerState && footerState.status === LoadFooterState.canLoad) {
            footerState.setPulledPastEnd(false)
            pageState.pullResults()
        }
    }

    header: Column {
        width: view.width - 34
        LayoutMirroring.enabled: true
        LayoutMirroring.childrenInherit: true
        spacing: 8
        bottomPadding: 14

        Row {
            anchors.left: parent.left
            spacing: 0
            Text {
                text: "نتیجه برای "
                textFormat: Text.PlainText
                font.family: Theme.fontFamily
                font.pixelSize: 18
                font.bold: true
                color: "white"
            }
            Text {
                objectName: "resultsQuery"
                text: "«" + view.query + "»"
                textFormat: Text.PlainText
                font.family: Theme.fontFamily
                font.pixelSize: 18
                font.bold: true
                color: view.accent
            }
        }
        Text {
            objectName: "resultsCount"
            anchors.left: parent.left
            text: view.pageState && view.search ? view.pageState.countLine(view.search.totalCount) : ""
            textFormat: Text.PlainText
            font.family: Theme.fontFamily
            font.pixelSize: 13
            color: "#9A9DA8"
        }
        Row {
            objectName: "searchTypeTabs"
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 8
            Repeater {
                model: [{ key: "", label: "همه", enabled: true }, { key: "movie", label: "فیلم", enabled: true },
                        { key: "series", label: "سریال", enabled: true }, { key: "person", label: "بازیگر", enabled: false }]
                delegate: DsPressable {
                    id: tab
                    required property var modelData
                    readonly property bool selected: view.search !== null && view.search.searchType === modelData.key
                    objectName: "searchTab_" + (modelData.key.length > 0 ? modelData.key : "all")
                    enabled: modelData.enabled
                    width: tabLabel.implicitWidth + 32
                    height: 36
                    onTapped: view.search.setSearchType(modelData.key)
                    Rectangle {
                        anchors.fill: parent
                        radius: 18
                        color: tab.selected ? view.accent : "#1B1C22"
                        opacity: tab.enabled ? 1 : 0.45
                        Behavior on color { ColorAnimation { duration: AppMotion.duration(180) } }
                    }
                    Text {
                        id: tabLabel
                        anchors.centerIn: parent
                        text: tab.modelData.label
                        textFormat: Text.PlainText
                        font.family: Theme.fontFamily
                        font.pixelSize: 13
                        font.bold: tab.selected
                        color: tab.enabled ? "white" : "#6B6E78"
                    }
                }
            }
        }
        ExploreFilterRow {
            width: view.width
            x: -12
            model: view.pageState ? view.pageState.resultChips : null
            accent: view.accent
            onChipTapped: (key, chip) => view.chipTapped(key, chip)
        }
    }

    delegate: Item {
        id: cell
        required property var item
        required property string posterUrl
        width: view.cellWidth
        height: view.cellHeight
        MovieCard {
            objectName: "resultCard"
            // The cell's gap of 10 lies on its left, towards the row's end.
            anchors.right: parent.right
            width: view.cardWidth
            height: view.cellHeight - 14
            item: cell.item
            imageUrl: cell.posterUrl
            titlePlacement: "below"
            quickActions: false
            margin: 0
            customTap: true
            onTapped: view.search.openResult(cell.item)
        }
    }

    footer: Column {
        width: view.width - 34
        LayoutMirroring.enabled: true
        LayoutMirroring.childrenInherit: true
        Item {
            objectName: "noResults"
            visible: view.count === 0
            width: parent.width
            height: visible ? Math.max(120, view.height - view.headerHeight - (view.headerItem ? view.headerItem.height : 0) - 24) : 0
            Text {
                anchors.centerIn: parent
                text: "نتیجه‌ای برای این جستجو پیدا نشد"
                textFormat: Text.PlainText
                font.family: Theme.fontFamily
                font.pixelSize: 15
                color: "#9A9DA8"
            }
        }
        RefreshCustomWidget {
            visible: view.count > 0
            width: parent.width
            status: view.footerState ? view.footerState.status : 0
        }
        Item { width: 1; height: view.pageState ? view.pageState.bottomSpace : 24 }
    }
}
