import QtQuick
import Lunaveo

// One option of a picker's list: its label (bold white when chosen), an
// optional second line, and for the chosen one a red tick on a faint red row.
DsPressable {
    id: row
    property string label: ""
    property string subtitle: ""
    property bool selected: false

    implicitHeight: Math.max(44, texts.implicitHeight + 16)
    height: implicitHeight
    pressedScale: 0.98
    Accessible.role: Accessible.Button
    Accessible.name: label
    Accessible.checked: selected

    Rectangle {
        width: row.width
        height: row.height
        color: row.selected ? "#24D32F2F" : "transparent"
        Column {
            id: texts
            anchors.left: parent.left
            anchors.right: tick.left
            anchors.leftMargin: 14
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Text {
                width: parent.width
                text: row.label
                color: row.selected ? "white" : "#D9FFFFFF"
                font.pixelSize: 13
                font.weight: row.selected ? Font.Bold : Font.Medium
                maximumLineCount: 2
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
            }
            Text {
                visible: row.subtitle.length > 0
                width: parent.width
                text: row.subtitle
                color: "#99FFFFFF"
                font.pixelSize: 11
                maximumLineCount: 2
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
            }
        }
        PlayerIcon {
            id: tick
            anchors.right: parent.right
            anchors.rightMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            width: row.selected ? implicitWidth : 0
            visible: row.selected
            name: "check"
            size: 18
            color: "#D32F2F"
        }
    }
}
