import QtQuick
import QtQuick.Controls.Basic
import Lunaveo

// One row of the account page's list: the icon in its box, the title and a
// forward arrow. The whole row, the arrow included, runs the row's action.
DsPressable {
    id: row
    property string icon: ""
    property string title: ""
    signal activated()

    width: parent ? parent.width : 300
    height: 50
    pressedScale: 0.96
    duration: 150
    onTapped: row.activated()

    Item {
        width: row.width
        height: row.height
        LayoutMirroring.enabled: true
        LayoutMirroring.childrenInherit: true

        Rectangle {
            id: iconBox
            anchors.left: parent.left
            anchors.leftMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            width: 30
            height: 30
            radius: 8
            color: Qt.rgba(1, 1, 1, 0.08)
            AppIcon { anchors.centerIn: parent; name: row.icon; size: 18; color: "white" }
        }
        Text {
            anchors.left: iconBox.right
            anchors.leftMargin: 10
            anchors.right: arrow.left
            anchors.verticalCenter: parent.verticalCenter
            text: row.title
            elide: Text.ElideRight
            font.family: Theme.fontFamily
            font.bold: true
            // 14.83, rounded to whole pixels.
            font.pixelSize: 15
            color: Theme.text
        }
        ToolButton {
            id: arrow
            objectName: "settingItemArrow"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            contentItem: AppIcon { name: "chevron_left"; size: 20; color: Theme.secondaryText }
            background: Item {}
            onClicked: row.activated()
        }
    }
}
