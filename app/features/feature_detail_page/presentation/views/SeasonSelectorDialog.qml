import QtQuick
import Lunaveo

// The season dialog of a series with seven seasons or more: every season
// with its episode count; a row answers its index, anything else nothing.
Item {
    id: dialog
    property var labels: []
    property var counts: []
    property int selected: 0
    readonly property var inset: DialogInset.dialogInsetPadding(width, 32)

    signal answered(var answer)

    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    focus: true
    Keys.onEscapePressed: dialog.answered(undefined)

    DialogBarrier { onTapped: dialog.answered(undefined) }

    Rectangle {
        objectName: "seasonDialog"
        anchors.centerIn: parent
        width: Math.max(0, Math.min(dialog.width - 48, 460))
        height: dialog.height * 0.65
        radius: 20
        color: "#16161A"
        clip: true
        MouseArea { anchors.fill: parent }
        Column {
            id: head
            x: 20
            y: 20
            width: parent.width - 40
            spacing: 6
            MyText { text: "انتخاب فصل"; size: 18; fontWeight: Font.Bold; color: "white" }
            MyText { width: parent.width; text: dialog.labels.length + " فصل"; size: 13; color: Theme.secondaryText }
        }
        ListView {
            anchors.top: head.bottom
            anchors.topMargin: 14
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 16
            x: 16
            width: parent.width - 32
            spacing: 8
            clip: true
            model: dialog.labels.length
            delegate: Rectangle {
                required property int index
                objectName: "seasonRow_" + index
                width: ListView.view.width
                height: 54
                radius: 12
                color: index === dialog.selected ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.18) : Qt.rgba(1, 1, 1, 0.05)
                border.color: index === dialog.selected ? Theme.accent : "transparent"
                Row {
                    anchors.fill: parent
                    anchors.margins: 14
                    spacing: 10
                    MyText {
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - 150
                        text: dialog.labels[index]
                        size: 15
                        color: "white"
                    }
                    MyText { anchors.verticalCenter: parent.verticalCenter; width: 90; text: dialog.counts[index] + " قسمت"; size: 12; color: Theme.secondaryText }
                    AppIcon {
                        visible: index === dialog.selected
                        anchors.verticalCenter: parent.verticalCenter
                        name: "check_circle"
                        size: 20
                        color: Theme.accent
                    }
                }
                TapHandler { onTapped: dialog.answered(index) }
            }
        }
    }
}
