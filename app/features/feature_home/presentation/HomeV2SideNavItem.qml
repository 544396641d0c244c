import QtQuick
import QtQuick.Controls.Basic
import Lunaveo

// One item of the side navigation: icon and label (expanded) or the icon
// alone with a tooltip (collapsed); white on an accent gradient when selected.
Item {
    id: item
    property string itemId: ""
    property string label: ""
    property string icon: ""
    property Item navigation: null
    readonly property bool collapsed: navigation ? navigation.collapsed : false
    readonly property bool selected: navigation ? navigation.selectedId === itemId : false

    signal tapped()

    objectName: "home_side_nav_item_" + itemId
    width: parent ? parent.width : 0
    height: 52

    Rectangle {
        id: decoration
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        radius: 12
        opacity: item.selected ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: AppMotion.duration(200) } }
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: "#EE197B" }
            GradientStop { position: 1; color: "#55EE197B" }
        }
    }

    Row {
        anchors.verticalCenter: parent.verticalCenter
        x: item.collapsed ? (item.width - 24) / 2 : 28
        spacing: 14
        AppIcon {
            name: item.icon
            size: 24
            color: item.selected ? "white" : "#8A8D98"
        }
        Text {
            visible: !item.collapsed
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, item.width - 28 - 24 - 14 - 40)
            text: item.label
            textFormat: Text.PlainText
            font.family: Theme.fontFamily
            font.pixelSize: 15
            font.bold: item.selected
            color: item.selected ? "white" : "#8A8D98"
            elide: Text.ElideRight
        }
        Rectangle {
            visible: !item.collapsed && item.selected
            anchors.verticalCenter: parent.verticalCenter
            width: 6
            height: 6
            radius: 3
            color: "white"
        }
    }

    HoverHandler { id: hover }
    ToolTip.visible: item.collapsed && hover.hovered
    ToolTip.delay: 350
    ToolTip.text: item.label

    TapHandler {
        onTapped: item.tapped()
    }
}
