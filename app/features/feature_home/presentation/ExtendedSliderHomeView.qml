import QtQuick
import Lunaveo

// The "extended_slider" row: a box of the row's size and colour holding the
// endless carousel of its items (16:9 slides, 0.8 of the box wide, every 3 s).
Rectangle {
    id: view
    objectName: "extendedSliderHomeView"
    property var row: null
    property int rowIndex: -1
    property QtObject homeController: null
    readonly property var size: homeController, HomeClassicRules.rowSize(rowIndex)

    implicitHeight: size.height
    color: homeController, HomeClassicRules.rowColor(rowIndex)

    HomeRowCarousel {
        anchors.fill: parent
        items: view.row ? view.row.items : []
        rowIndex: view.rowIndex
        slideWidth: width * 0.8
        slideHeight: Math.min(height, slideWidth * 9 / 16)
        interval: 3000
        moveDuration: 800
    }
}
