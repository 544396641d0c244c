import QtQuick
import Lunaveo

// One line of the version card: an icon, a label and the version in the
// row's colour.
Item {
    id: row
    property string icon: ""
    property string label: ""
    property string value: ""
    property color tint: Theme.text

    implicitHeight: 44
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    Rectangle {
        id: tile
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        width: 32
        height: 32
        radius: 8
        color: Qt.rgba(row.tint.r, row.tint.g, row.tint.b, 0.15)
        AppIcon {
            anchors.centerIn: parent
            name: row.icon
            size: 18
            color: row.tint
        }
    }
    Text {
        anchors.left: tile.right
        anchors.leftMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        text: row.label
        font: Theme.bodyMedium.font
        color: Theme.secondaryText
    }
    Text {
        objectName: "versionValue"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        text: row.value.length > 0 ? row.value : "—"
        font.family: Theme.fontFamily
        font.pixelSize: 14
        font.weight: Font.Bold
        color: row.tint
    }
}
