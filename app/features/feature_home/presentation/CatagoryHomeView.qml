import QtQuick
import Lunaveo

// The "catagory" row: a coloured box with the row's title and a sideways
// grid of two square cells across, each an outlined tile with the item's
// picture and title.
Rectangle {
    id: view
    objectName: "catagoryHomeView"
    property var row: null
    property int rowIndex: -1
    property QtObject homeController: null
    readonly property var size: homeController, HomeClassicRules.rowSize(rowIndex)

    implicitHeight: size.height
    color: homeController, HomeClassicRules.rowColor(rowIndex)

    Text {
        id: heading
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 10
        text: view.row && view.row.title ? view.row.title : ""
        color: "white"
        elide: Text.ElideRight
        font.family: Theme.fontFamily
        font.pixelSize: 16
        font.bold: true
    }
    GridView {
        id: cells
        anchors.top: heading.bottom
        anchors.topMargin: 6
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        flow: GridView.FlowTopToBottom
        cellHeight: height / 2
        cellWidth: cellHeight
        clip: true
        model: view.row ? view.row.items : []
        delegate: Item {
            id: cell
            required property int index
            required property var modelData
            width: cells.cellWidth
            height: cells.cellHeight
            Rectangle {
                anchors.fill: parent
                anchors.margins: 4
                radius: 10
                color: "transparent"
                border.color: Qt.rgba(1, 1, 1, 0.25)
                Column {
                    anchors.centerIn: parent
                    width: parent.width - 8
                    spacing: 4
                    CustomCachedImage {
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 30
                        height: 30
                        imageUrl: HomeClassicRules.posterUrl(cell.modelData, "thumb")
                    }
                    Text {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: cell.modelData.title || ""
                        color: "white"
                        elide: Text.ElideRight
                        font.family: Theme.fontFamily
                        font.pixelSize: 15
                    }
                }
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: HomeClassicRules.openItem(view.rowIndex, cell.index)
            }
        }
    }
}
