import QtQuick
import Lunaveo

// The home's loading skeleton: plain blocks under a moving shimmer, sized as
// fractions of the given screen so it fills any window the same way.
Item {
    id: shimmer
    objectName: "HomeShimmerContent"
    property real screenHeight: height
    property real screenWidth: width
    readonly property real h: screenHeight
    readonly property real w: screenWidth
    readonly property color base: Theme.dark ? "#424242" : "#E0E0E0"
    readonly property color highlight: Theme.dark ? "#616161" : "#F5F5F5"
    readonly property int gridColumns: w > 600 ? 4 : 2

    clip: true
    // Right to left, as the rest of the app outside the v2 home body.
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    component Block: Rectangle {
        radius: 8
        color: shimmer.base
    }

    Flickable {
        anchors.fill: parent
        anchors.leftMargin: 0.04 * shimmer.w
        anchors.rightMargin: 0.04 * shimmer.w
        contentHeight: column.height
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: column
            width: parent.width
            spacing: 16
            topPadding: 16

            Block { width: parent.width; height: 0.25 * shimmer.h }
            // Rows wider than the page start at its right edge.
            Row {
                x: parent.width - width
                spacing: 8
                Repeater { model: 6; Block { width: 0.2 * shimmer.w; height: 32; radius: 16 } }
            }
            Item {
                width: parent.width; height: 20
                Block { anchors.right: parent.right; width: parent.width * 0.3; height: 16 }
                Block { anchors.left: parent.left; width: parent.width * 0.12; height: 16 }
            }
            Row {
                x: parent.width - width
                spacing: 10
                Repeater {
                    model: 6
                    Column {
                        spacing: 6
                        height: 0.28 * shimmer.h
                        Block { width: 0.32 * shimmer.w; height: 0.2 * shimmer.h }
                        Block { width: 0.32 * shimmer.w * 0.8; height: 10 }
                        Block { width: 0.32 * shimmer.w * 0.5; height: 10 }
                    }
                }
            }
            Item {
                width: parent.width; height: 20
                Block { anchors.right: parent.right; width: parent.width * 0.3; height: 16 }
                Block { anchors.left: parent.left; width: parent.width * 0.12; height: 16 }
            }
            Grid {
                id: grid
                objectName: "shimmerGrid"
                columns: shimmer.gridColumns
                spacing: 10
                readonly property real cell: (parent.width - (columns - 1) * spacing) / columns
                Repeater {
                    model: 6
                    Column {
                        spacing: 6
                        width: grid.cell
                        height: grid.cell / 0.65
                        Block { width: parent.width; height: parent.height - 40 }
                        Block { width: parent.width * 0.8; height: 10 }
                        Block { width: parent.width * 0.5; height: 10 }
                    }
                }
            }
        }
    }

    // The moving shine.
    Rectangle {
        id: shine
        width: shimmer.width * 0.4
        height: shimmer.height
        opacity: 0.35
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: "transparent" }
            GradientStop { position: 0.5; color: shimmer.highlight }
            GradientStop { position: 1; color: "transparent" }
        }
        NumberAnimation on x {
            from: -shine.width
            to: shimmer.width
            duration: 1400
            loops: Animation.Infinite
            running: shimmer.visible && !AppMotion.reduceMotion
        }
    }
}
