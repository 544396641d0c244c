import QtQuick
import Lunaveo

// The search results' placeholder while a search runs: ten shimmering cells
// in three columns, each row a quarter of the window high.
Flickable {
    id: placeholder
    objectName: "SearchShimmer"
    property real windowHeight: Window.height > 0 ? Window.height : height
    readonly property real rowHeight: windowHeight / 4
    readonly property real cellWidth: width / 3

    contentWidth: width
    contentHeight: Math.ceil(10 / 3) * rowHeight
    boundsBehavior: Flickable.DragAndOvershootBounds
    clip: true
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    SkeletonShimmer {
        width: placeholder.width
        height: placeholder.contentHeight
        baseColor: Qt.rgba(1, 1, 1, 0.10)
        highlightColor: Qt.rgba(1, 1, 1, 0.24)

        Grid {
            objectName: "searchShimmerGrid"
            columns: 3
            Repeater {
                model: 10
                Item {
                    width: placeholder.cellWidth
                    height: placeholder.rowHeight
                    Rectangle {
                        anchors.fill: parent
                        anchors.margins: 8
                        radius: 10
                        color: "white"
                    }
                }
            }
        }
    }
}
