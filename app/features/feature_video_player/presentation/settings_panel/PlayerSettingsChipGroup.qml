import QtQuick
import Lunaveo

// A group of chips, one per option of `options` (a list model with the roles
// value, label, icon, swatch, selected and dimmed): a row that scrolls
// sideways (from the right, in a right-to-left layout) or lines that wrap,
// 8 apart. A tap hands the chip's value to `chosen`.
Item {
    id: group
    property var options: null
    property bool scrolling: false
    signal chosen(var value)

    width: parent ? parent.width : 0
    implicitHeight: scrolling ? 36 : flow.implicitHeight
    height: implicitHeight

    // One chip: a pill, in the accent with a mark while chosen, faint (fainter
    // when dimmed) otherwise, with its icon or colour swatch before the label.
    component Chip: Rectangle {
        id: chip
        property string label: ""
        property string icon: ""
        property color swatch: "transparent"
        property bool selected: false
        property bool dimmed: false
        signal tapped()

        implicitWidth: content.implicitWidth + 24
        implicitHeight: 36
        radius: 12
        color: selected ? PlayerSettingsKit.accent : (dimmed ? "#0AFFFFFF" : "#14FFFFFF")
        border.width: 1
        border.color: selected ? PlayerSettingsKit.accent : (dimmed ? "#0FFFFFFF" : "#1AFFFFFF")
        Behavior on color { ColorAnimation { duration: AppMotion.duration(180); easing.type: Easing.OutQuad } }
        Accessible.role: Accessible.Button
        Accessible.name: label
        Accessible.checked: selected

        Row {
            id: content
            anchors.centerIn: parent
            spacing: 6
            Rectangle {
                visible: chip.swatch.a > 0
                anchors.verticalCenter: parent.verticalCenter
                width: 10
                height: 10
                radius: 5
                color: chip.swatch
                border.width: 1
                border.color: "#66FFFFFF"
            }
            PlayerIcon {
                visible: chip.icon.length > 0
                anchors.verticalCenter: parent.verticalCenter
                name: chip.icon
                size: 14
                color: chip.dimmed ? PlayerSettingsKit.muted : "white"
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: chip.label
                color: chip.dimmed ? PlayerSettingsKit.muted : "white"
                font.pixelSize: 13
                font.weight: chip.selected ? Font.DemiBold : Font.Medium
            }
            PlayerIcon {
                visible: chip.selected
                anchors.verticalCenter: parent.verticalCenter
                name: "check"
                size: 14
            }
        }
        TapHandler { onTapped: chip.tapped() }
    }

    ListView {
        id: row
        visible: group.scrolling
        anchors.fill: parent
        orientation: ListView.Horizontal
        spacing: 8
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: group.scrolling ? group.options : null
        delegate: Chip {
            required property var model
            label: model.label
            icon: model.icon || ""
            swatch: model.swatch || "transparent"
            selected: model.selected === true
            dimmed: model.dimmed === true
            onTapped: group.chosen(model.value)
        }
    }
    Flow {
        id: flow
        visible: !group.scrolling
        width: parent.width
        spacing: 8
        Repeater {
            model: group.scrolling ? null : group.options
            delegate: Chip {
                required property var model
                label: model.label
                icon: model.icon || ""
                swatch: model.swatch || "transparent"
                selected: model.selected === true
                dimmed: model.dimmed === true
                onTapped: group.chosen(model.value)
            }
        }
    }
}
