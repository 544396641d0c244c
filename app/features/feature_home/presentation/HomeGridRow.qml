import QtQuick
import Lunaveo

// The "grid" row: the carousel's banner card when one is due before it, then
// the grid band.
Column {
    id: gridRow
    objectName: "homeGridRow"
    property var row: null
    property int rowIndex: -1
    property QtObject homeController: null
    readonly property var choice: homeController, rowIndex >= 0 ? HomeClassicRules.rowChoice(rowIndex) : ({})

    Loader {
        objectName: "gridBanner"
        width: gridRow.width
        active: gridRow.choice.bannerIndex !== undefined && gridRow.choice.bannerIndex >= 0
        visible: active
        sourceComponent: CarouselBannerWidget {
            item: gridRow.choice.banner || ({})
            index: gridRow.choice.bannerIndex
        }
    }
    GridHomeView {
        width: gridRow.width
        row: gridRow.row
        rowIndex: gridRow.rowIndex
    }
}
