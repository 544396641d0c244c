import QtQuick
import Lunaveo

// A row of filter chips that scrolls sideways: each chip its icon, its
// label and, when it opens a menu, a small down arrow. A highlighted chip is
// tinted with the accent and its label is bold; a locked chip shows a lock,
// is greyed and does nothing. `model` rows: {key, label, icon, highlighted,
// locked}.
ListView {
    id: row
    objectName: "searchFilterRow"
    property color accent: "#D32F2F"

    signal chipTapped(string key, Item chip)

    height: 40
    orientation: ListView.Horizontal
    spacing: 8
    leftMargin: 22
    rightMargin: 22
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    interactive: contentWidth > width

    delegate: DsPressable {
        id: chip
        required property string key
        required property string label
        required property string icon
        required property bool highlighted
        required property bool locked
        objectName: "filterChip_" + key
        width: chipRow.implicitWidth + 24
        height: 36
        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
        enabled: !locked
        onTapped: row.chipTapped(chip.key, chip)

        Rectangle {
            anchors.fill: parent
            radius: 18
            color: chip.highlighted ? Qt.rgba(row.accent.r, row.accent.g, row.accent.b, 0.18) : "#1B1C22"
            border.width: 1
            border.color: chip.highlighted ? row.accent : Qt.rgba(1, 1, 1, 0.10)
            opacity: chip.locked ? 0.5 : 1
        }
        Row {
            id: chipRow
            anchors.centerIn: parent
            spacing: 6
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: chip.icon
                size: 16
                color: chip.locked ? "#6B6E78" : chip.highlighted ? row.accent : "#C9CBD3"
            }
            Text {
                objectName: "chipLabel"
                anchors.verticalCenter: parent.verticalCenter
                text: chip.label
                textFormat: Text.PlainText
                font.family: Theme.fontFamily
                font.pixelSize: 13
                font.bold: chip.highlighted
                color: chip.locked ? "#6B6E78" : "white"
            }
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                visible: !chip.locked
                name: "expand_more"
                size: 16
                color: "#9A9DA8"
            }
        }
    }
}
