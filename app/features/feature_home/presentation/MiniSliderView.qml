import QtQuick
import Lunaveo

// The "mini_slider" row: a coloured band with the endless carousel of wide
// slides and one dot per item, the current one blue.
Rectangle {
    id: view
    objectName: "miniSliderView"
    property var row: null
    property int rowIndex: -1
    property QtObject homeController: null
    readonly property var size: homeController, HomeClassicRules.rowSize(rowIndex)
    readonly property var items: row ? row.items : []

    implicitHeight: size.height + 26
    color: homeController, HomeClassicRules.rowColor(rowIndex)

    HomeRowCarousel {
        id: carousel
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        height: view.size.height
        items: view.items
        rowIndex: view.rowIndex
        slideWidth: width * 0.8
        slideRadius: 30
        interval: 3000
    }
    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 8
        spacing: 8
        Repeater {
            model: view.items ? view.items.length : 0
            delegate: Rectangle {
                required property int index
                objectName: "miniSliderDot"
                width: 10
                height: 10
                radius: 5
                color: index === carousel.currentIndex ? "#2196F3" : "grey"
            }
        }
    }
}
