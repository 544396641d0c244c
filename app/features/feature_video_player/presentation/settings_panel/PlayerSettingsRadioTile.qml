import QtQuick
import Lunaveo

// A choice among several: the title, an optional second line (at most four
// lines), and the accent's mark at the end while it is the chosen one.
DsPressable {
    id: tile
    property string title: ""
    property string subtitle: ""
    property bool selected: false

    implicitHeight: Math.max(48, texts.implicitHeight + 16)
    height: implicitHeight
    width: parent ? parent.width : implicitWidth
    pressedScale: 0.98
    Accessible.role: Accessible.RadioButton
    Accessible.name: title
    Accessible.checked: selected

    Column {
        id: texts
        anchors.left: parent.left
        anchors.right: mark.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Text {
            width: parent.width
            text: tile.title
            color: "white"
            font.pixelSize: 15
            font.weight: tile.selected ? Font.DemiBold : Font.Normal
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignLeft
        }
        Text {
            visible: tile.subtitle.length > 0
            width: parent.width
            text: tile.subtitle
            color: PlayerSettingsKit.muted
            font.pixelSize: 12
            wrapMode: Text.Wrap
            maximumLineCount: 4
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignLeft
        }
    }
    PlayerIcon {
        id: mark
        objectName: "selectionMark"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: 24
        visible: tile.selected
        name: "check"
        size: 20
        color: PlayerSettingsKit.accent
    }
}
