import QtQuick
import QtQuick.Controls
import Lunaveo

// A picker's floating list: its title and a close button, the options (the
// chosen one ticked) and, when given, a footer action row. Right to left.
Rectangle {
    id: panel
    property string title: ""
    // A list model with the roles value, label and subtitle.
    property var options: []
    property var selected: undefined
    property string footerLabel: ""
    property string footerIcon: ""
    property real maxHeight: 320

    signal closeRequested()
    signal rowTapped(var value)
    signal footerTapped()

    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    readonly property real chromeHeight: header.height + 1 + (footerRow.visible ? footerRow.height + 1 : 0)
    height: Math.min(maxHeight, chromeHeight + (list.count > 0 ? list.contentHeight : empty.implicitHeight + 24))
    radius: 16
    color: "#F0181818"
    border.width: 1
    border.color: "#1FFFFFFF"
    clip: true

    Item {
        id: header
        width: parent.width
        height: 44
        Text {
            anchors.left: parent.left
            anchors.right: closeButton.left
            anchors.leftMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            text: panel.title
            color: "white"
            font.pixelSize: 13
            font.bold: true
            horizontalAlignment: Text.AlignLeft
            elide: Text.ElideRight
        }
        PlayerIconButton {
            id: closeButton
            anchors.right: parent.right
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            compact: true
            icon: "close"
            tooltip: "بستن"
            onTapped: panel.closeRequested()
        }
    }
    Rectangle { id: topDivider; anchors.top: header.bottom; width: parent.width; height: 1; color: "#1FFFFFFF" }

    ListView {
        id: list
        anchors.top: topDivider.bottom
        width: parent.width
        height: Math.max(0, panel.height - panel.chromeHeight)
        visible: count > 0
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: panel.options
        delegate: PlayerQuickPickerRow {
            objectName: "quickPickerRow:" + model.value
            width: list.width
            label: model.label
            subtitle: model.subtitle || ""
            selected: panel.selected !== undefined && panel.selected !== null && model.value === panel.selected
            onTapped: panel.rowTapped(model.value)
        }
    }
    Text {
        id: empty
        visible: list.count === 0
        anchors.top: topDivider.bottom
        anchors.topMargin: 12
        anchors.horizontalCenter: parent.horizontalCenter
        text: "گزینه‌ای موجود نیست"
        color: "#99FFFFFF"
        font.pixelSize: 13
    }

    Rectangle {
        visible: footerRow.visible
        anchors.bottom: footerRow.top
        width: parent.width
        height: 1
        color: "#1FFFFFFF"
    }
    DsPressable {
        id: footerRow
        objectName: "quickPickerFooter"
        visible: panel.footerLabel.length > 0
        anchors.bottom: parent.bottom
        width: parent.width
        height: 44
        pressedScale: 0.97
        Accessible.role: Accessible.Button
        Accessible.name: panel.footerLabel
        onTapped: panel.footerTapped()
        Row {
            x: 14
            width: footerRow.width - 28
            height: footerRow.height
            spacing: 8
            PlayerIcon {
                visible: panel.footerIcon.length > 0
                anchors.verticalCenter: parent.verticalCenter
                name: panel.footerIcon
                size: 18
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: panel.footerLabel
                color: "white"
                font.pixelSize: 13
            }
        }
        PlayerIcon {
            anchors.left: parent.left
            anchors.leftMargin: footerRow.width - 30
            anchors.verticalCenter: parent.verticalCenter
            // Forward in a right-to-left list points left.
            name: "chevron_left"
            size: 18
            color: "#99FFFFFF"
        }
    }
}
