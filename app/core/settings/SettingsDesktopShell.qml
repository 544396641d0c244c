import QtQuick
import Lunaveo

// The frame of every settings page on a wide window: the sidebar of all
// settings sections at the left edge (icons only below 1080 points), and
// beside it the page header (78 high) above the page's content, which
// scrolls and is centred in a column at most `maxWidth` wide.
Rectangle {
    id: shell
    // SettingsDesktopSection of the page; its sidebar item is highlighted.
    property int section: -1
    property string title: ""
    property string subtitle: ""
    property real maxWidth: 1000
    default property alias content: contentColumn.data

    readonly property bool compact: SettingsDesktopLogic.sidebarCompact(width)
    readonly property color pink: "#EE197B"

    color: "#0B0B12"
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    // --- sidebar ---------------------------------------------------------
    Rectangle {
        id: sidebar
        objectName: "settingsSidebar"
        // Always at the left edge of the window.
        LayoutMirroring.enabled: false
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: SettingsDesktopLogic.sidebarWidth(shell.width)
        color: "#111119"

        Rectangle {
            anchors.right: parent.right
            width: 1
            height: parent.height
            color: Qt.rgba(1, 1, 1, 0.06)
        }

        SettingsBrand {
            id: brand
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.margins: 16
        }

        Flickable {
            anchors.top: brand.bottom
            anchors.bottom: footer.top
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.topMargin: 16
            contentHeight: groups.implicitHeight
            clip: true
            boundsBehavior: Flickable.DragAndOvershootBounds
            Column {
                id: groups
                width: parent.width
                LayoutMirroring.enabled: true
                LayoutMirroring.childrenInherit: true
                spacing: shell.compact ? 14 : 20
                Repeater {
                    model: SettingsDesktopLogic.sidebarGroups()
                    delegate: Column {
                        required property var modelData
                        width: groups.width
                        spacing: 4
                        SidebarGroupLabel {
                            visible: !shell.compact
                            label: modelData.label
                        }
                        Repeater {
                            model: modelData.items
                            delegate: SidebarItem {
                                required property var modelData
                                icon: modelData.icon
                                label: modelData.label
                                selected: modelData.section === shell.section
                                onTapped: modelData.route.length === 0
                                          ? SettingsDesktopLogic.goBack()
                                          : SettingsDesktopLogic.openSectionRoute(modelData.route)
                            }
                        }
                    }
                }
            }
        }

        SidebarFooter {
            id: footer
            anchors.bottom: parent.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.margins: 16
        }
    }

    // --- header and page -------------------------------------------------
    Item {
        id: main
        LayoutMirroring.enabled: false
        anchors.left: sidebar.right
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom

        SettingsHeader {
            id: header
            objectName: "settingsHeader"
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.right: parent.right
            height: 78
        }

        Flickable {
            id: page
            anchors.top: header.bottom
            anchors.bottom: parent.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            contentHeight: contentColumn.implicitHeight + 48
            boundsBehavior: Flickable.DragAndOvershootBounds
            clip: true
            Column {
                id: contentColumn
                objectName: "settingsContent"
                LayoutMirroring.enabled: true
                LayoutMirroring.childrenInherit: true
                y: 24
                width: Math.min(shell.maxWidth, page.width - 48)
                x: (page.width - width) / 2
                spacing: 16
            }
        }
    }

    component SettingsBrand: Row {
        LayoutMirroring.enabled: true
        spacing: 12
        height: 42
        Image {
            width: 42
            height: 42
            source: "qrc:/Lunaveo/assets/images/icon.png"
            fillMode: Image.PreserveAspectFit
            mirror: false
        }
        Column {
            visible: !shell.compact
            anchors.verticalCenter: parent.verticalCenter
            MyText {
                text: "Lunaveo"
                color: "white"
                size: 16
                fontWeight: Font.Bold
            }
            Text {
                text: "LUNAVEO"
                color: "#8A8C95"
                font.family: Theme.designFontFamily
                font.pixelSize: 9
                font.letterSpacing: 2
            }
        }
    }

    component SidebarGroupLabel: MyText {
        property string label: ""
        x: 20
        width: parent ? parent.width - 40 : 0
        text: label
        size: 10
        color: "#6B6E78"
        fontWeight: Font.DemiBold
    }

    component SidebarItem: DsPressable {
        id: entry
        property string icon: ""
        property string label: ""
        property bool selected: false
        objectName: "sidebarItem"
        width: groups.width
        height: 44
        Rectangle {
            anchors.fill: parent
            anchors.leftMargin: 10
            anchors.rightMargin: 10
            radius: 12
            visible: entry.selected
            border.width: 1
            border.color: Qt.rgba(0xEE / 255, 0x19 / 255, 0x7B / 255, 0.45)
            gradient: Gradient {
                orientation: Gradient.Horizontal
                // Pink at the item's start (its right edge), fading out.
                GradientStop { position: 0; color: "transparent" }
                GradientStop { position: 1; color: Qt.rgba(0xEE / 255, 0x19 / 255, 0x7B / 255, 0.28) }
            }
        }
        AppIcon {
            visible: shell.compact
            anchors.centerIn: parent
            name: entry.icon
            size: 20
            color: entry.selected ? shell.pink : "#8A8C95"
        }
        Row {
            visible: !shell.compact
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 22
            anchors.rightMargin: 22
            anchors.verticalCenter: parent.verticalCenter
            spacing: 10
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: entry.icon
                size: 20
                color: entry.selected ? shell.pink : "#8A8C95"
            }
            MyText {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 60
                text: entry.label
                size: 12
                color: entry.selected ? "white" : "#A7A9B2"
                fontWeight: entry.selected ? Font.Bold : Font.Normal
                maxLines: 1
            }
            AppIcon {
                visible: entry.selected
                anchors.verticalCenter: parent.verticalCenter
                name: "chevron_left"
                size: 16
                color: shell.pink
            }
        }
    }

    component SidebarFooter: Row {
        LayoutMirroring.enabled: true
        spacing: 8
        AppIcon {
            name: "lock_outline"
            size: 16
            color: "#6B6E78"
        }
        MyText {
            visible: !shell.compact
            text: "تنظیمات امن حساب"
            size: 10
            color: "#6B6E78"
        }
    }

    component HeaderBackButton: DsPressable {
        objectName: "headerBackButton"
        width: 40
        height: 40
        Rectangle {
            anchors.fill: parent
            radius: 12
            color: Qt.rgba(1, 1, 1, 0.06)
            AppIcon {
                anchors.centerIn: parent
                // Back points to the right in a right-to-left layout.
                name: "arrow_forward"
                size: 20
                color: "white"
            }
        }
    }

    component SettingsHeader: Item {
        LayoutMirroring.enabled: true
        LayoutMirroring.childrenInherit: true
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: Qt.rgba(1, 1, 1, 0.06)
        }
        HeaderBackButton {
            id: back
            anchors.left: parent.left
            anchors.leftMargin: 24
            anchors.verticalCenter: parent.verticalCenter
            onTapped: SettingsDesktopLogic.goBack()
        }
        Column {
            anchors.left: back.right
            anchors.leftMargin: 14
            anchors.right: chip.left
            anchors.rightMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            MyText {
                width: parent.width
                text: shell.title
                color: "white"
                size: 19
                fontWeight: Font.Bold
                maxLines: 2
            }
            MyText {
                width: parent.width
                text: shell.subtitle
                color: "#8A8C95"
                size: 11
                maxLines: 2
            }
        }
        Rectangle {
            id: chip
            anchors.right: parent.right
            anchors.rightMargin: 24
            anchors.verticalCenter: parent.verticalCenter
            width: chipRow.implicitWidth + 20
            height: 28
            radius: 14
            color: Qt.rgba(0xEE / 255, 0x19 / 255, 0x7B / 255, 0.14)
            Row {
                id: chipRow
                anchors.centerIn: parent
                spacing: 6
                AppIcon { name: "settings"; size: 14; color: shell.pink; anchors.verticalCenter: parent.verticalCenter }
                MyText { text: "تنظیمات"; size: 11; color: shell.pink; anchors.verticalCenter: parent.verticalCenter }
            }
        }
    }
}
