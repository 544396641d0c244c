import QtQuick
import Lunaveo

// The endless carousel of the classic sliders: the centre slide larger, an
// advance every `interval` on the process clock, paused while pressed. A
// slide tap opens the row's item.
PathView {
    id: carousel
    objectName: "homeRowCarousel"
    property var items: []
    property int rowIndex: -1
    property real slideWidth: width * 0.8
    property real slideHeight: height
    property real slideRadius: 12
    property real centreScale: 1.3
    property int interval: 3000
    property int moveDuration: 800

    model: items ? items.length : 0
    pathItemCount: Math.min(count, 3)
    preferredHighlightBegin: 0.5
    preferredHighlightEnd: 0.5
    highlightRangeMode: PathView.StrictlyEnforceRange
    highlightMoveDuration: moveDuration
    snapMode: PathView.SnapOneItem
    clip: true
    path: Path {
        startX: carousel.width / 2 - carousel.slideWidth * 1.5
        startY: carousel.height / 2
        PathAttribute { name: "slideScale"; value: 1 / carousel.centreScale }
        PathLine { x: carousel.width / 2; y: carousel.height / 2 }
        PathAttribute { name: "slideScale"; value: 1 }
        PathLine { x: carousel.width / 2 + carousel.slideWidth * 1.5; y: carousel.height / 2 }
        PathAttribute { name: "slideScale"; value: 1 / carousel.centreScale }
    }

    HomeCarouselTicker {
        id: ticker
        interval: carousel.interval
        running: carousel.count > 1 && !carousel.moving && !tap.pressed
        onTriggered: carousel.incrementCurrentIndex()
    }
    TapHandler { id: tap }

    delegate: Item {
        id: slide
        required property int index
        readonly property var card: carousel.items[index] || ({})
        width: carousel.slideWidth
        height: carousel.slideHeight
        scale: PathView.slideScale !== undefined ? PathView.slideScale : 1
        z: PathView.isCurrentItem ? 1 : 0
        Rectangle {
            anchors.fill: parent
            anchors.margins: 4
            radius: carousel.slideRadius
            color: "#2A2A30"
            clip: true
            CustomCachedImage {
                anchors.fill: parent
                visible: imageUrl.length > 0
                imageUrl: HomeClassicRules.resolveImage(slide.card.thumbnail_1x || "")
                borderRadius: carousel.slideRadius
            }
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: HomeClassicRules.openItem(carousel.rowIndex, slide.index)
        }
    }
}
