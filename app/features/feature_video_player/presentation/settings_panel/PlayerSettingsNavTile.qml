import QtQuick
import Lunaveo

// A row that opens something: its icon, the title, an optional value under
// it, and an arrow towards the reading direction's end.
DsPressable {
    id: tile
    property string icon: ""
    property string title: ""
    property string subtitle: ""

    implicitHeight: Math.max(52, texts.implicitHeight + 18)
    height: implicitHeight
    width: parent ? parent.width : implicitWidth
    pressedScale: 0.98
    Accessible.role: Accessible.Button
    Accessible.name: title

    PlayerIcon {
        id: leading
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        visible: tile.icon.length > 0
        width: visible ? 24 : 0
        name: tile.icon
        size: 22
        color: "#E6FFFFFF"
    }
    Column {
        id: texts
        anchors.left: leading.right
        anchors.right: arrow.left
        anchors.leftMargin: leading.visible ? 14 : 0
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Text {
            width: parent.width
            text: tile.title
            color: "white"
            font.pixelSize: 15
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignLeft
        }
        Text {
            objectName: "tileValue"
            visible: tile.subtitle.length > 0
            width: parent.width
            text: tile.subtitle
            color: PlayerSettingsKit.muted
            font.pixelSize: 12
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignLeft
        }
    }
    PlayerIcon {
        id: arrow
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        name: "chevron_right"
        size: 20
        color: PlayerSettingsKit.muted
        // Towards the end of a right-to-left row: pointing left.
        transform: Scale { origin.x: arrow.width / 2; xScale: tile.LayoutMirroring.enabled ? -1 : 1 }
    }
}
