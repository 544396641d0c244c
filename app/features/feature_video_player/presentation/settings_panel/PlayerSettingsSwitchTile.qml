import QtQuick
import QtQuick.Controls
import Lunaveo

// A setting that is on or off: its title and explanation at the start, the
// switch at the end (the accent's track while on).
Item {
    id: tile
    property string title: ""
    property string subtitle: ""
    property bool value: false
    signal toggled(bool on)

    width: parent ? parent.width : 0
    implicitHeight: Math.max(48, texts.implicitHeight + 14)
    height: implicitHeight
    Column {
        id: texts
        anchors.left: parent.left
        anchors.right: toggle.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Text {
            width: parent.width
            text: tile.title
            color: "white"
            font.pixelSize: 14
            horizontalAlignment: Text.AlignLeft
        }
        Text {
            width: parent.width
            text: tile.subtitle
            color: PlayerSettingsKit.muted
            font.pixelSize: 11
            wrapMode: Text.Wrap
            maximumLineCount: 4
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignLeft
        }
    }
    Switch {
        id: toggle
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        checked: tile.value
        onToggled: tile.toggled(checked)
        indicator: Rectangle {
            implicitWidth: 40
            implicitHeight: 22
            x: toggle.leftPadding
            y: (toggle.height - height) / 2
            radius: 11
            color: toggle.checked ? PlayerSettingsKit.accent : "#33FFFFFF"
            Rectangle {
                x: toggle.checked === !toggle.mirrored ? parent.width - width - 2 : 2
                y: 2
                width: 18
                height: 18
                radius: 9
                color: "white"
                Behavior on x { NumberAnimation { duration: AppMotion.duration(120) } }
            }
        }
    }
}
