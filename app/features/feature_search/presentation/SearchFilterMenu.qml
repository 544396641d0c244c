import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic
import Lunaveo

// The menu of a filter chip, opened at the chip over a dark background, right
// to left: each entry a check mark in the accent colour when it is the value
// in force (its text bold), else an empty circle. At most 360 high (longer
// menus scroll) and at least 140 wide. Closing it chooses nothing.
Menu {
    id: menu
    objectName: "searchFilterMenu"
    property SearchPageState pageState: null
    property color accent: "#D32F2F"

    // Fills the menu with the chip's entries and opens it under the chip.
    function openAt(key, chip) {
        if (!pageState || !pageState.openMenu(key))
            return
        menu.menuWidth = 140
        const point = chip.mapToItem(null, 0, chip.height + 4)
        menu.x = Math.max(8, Math.min(point.x + chip.width - menu.width, (menu.parent ? menu.parent.width : 0) - menu.width - 8))
        menu.y = point.y
        menu.open()
    }

    parent: Overlay.overlay
    width: Math.max(140, menuWidth)
    height: Math.min(360, entriesHeight + topPadding + bottomPadding)
    topPadding: 6
    bottomPadding: 6
    modal: false
    property real menuWidth: 140
    readonly property real entriesHeight: entries.count * 40

    background: Rectangle {
        radius: 12
        color: "#1E1F25"
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.08)
    }

    contentItem: ListView {
        id: entries
        objectName: "searchFilterMenuList"
        implicitHeight: menu.entriesHeight
        model: menu.pageState ? menu.pageState.menuEntries : null
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        LayoutMirroring.enabled: true
        LayoutMirroring.childrenInherit: true
        delegate: ItemDelegate {
            id: entry
            required property int index
            // {value, text, current}
            required property var row
            readonly property bool current: row.current === true
            objectName: "menuEntry_" + index
            width: ListView.view.width
            height: 40
            hoverEnabled: true
            Component.onCompleted: menu.menuWidth = Math.max(menu.menuWidth, entryRow.implicitWidth + 32)
            background: Rectangle {
                color: entry.hovered ? Qt.rgba(1, 1, 1, 0.06) : "transparent"
            }
            contentItem: Item {
                Row {
                    id: entryRow
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 10
                    AppIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: entry.current ? "check_circle" : "radio_button_unchecked"
                        size: 18
                        color: entry.current ? menu.accent : "#6B6E78"
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: entry.row.text
                        textFormat: Text.PlainText
                        font.family: Theme.fontFamily
                        font.pixelSize: 14
                        font.bold: entry.current
                        color: "white"
                    }
                }
            }
            onClicked: {
                const row = entry.index
                menu.close()
                if (menu.pageState)
                    menu.pageState.chooseMenuEntry(row)
            }
        }
    }
}
