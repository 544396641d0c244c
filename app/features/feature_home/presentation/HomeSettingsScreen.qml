import QtQuick
import Lunaveo

// Tab 7 of the home: the account block and the sections of tiles, read
// again whenever the tab is shown. Signed out, only the login view.
Rectangle {
    id: screen
    objectName: "homeSettingsScreen"
    property var page: ({})
    color: "#070708"
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    HomeSettingsScreenController {
        id: controller
        page: screen.page
    }
    onVisibleChanged: if (visible) controller.rebuild()

    HomeSettingsLoginRequired {
        anchors.fill: parent
        visible: !controller.loggedIn
    }

    Flickable {
        id: scroller
        objectName: "homeSettingsScroll"
        visible: controller.loggedIn
        anchors.fill: parent
        contentHeight: content.height + 24 + 40
        boundsBehavior: Flickable.DragAndOvershootBounds
        clip: true

        Column {
            id: content
            readonly property real available: Math.min(scroller.width - 48, 1400)
            readonly property bool twoColumns: controller.twoColumns(available)
            x: (scroller.width - width) / 2
            y: 24
            width: available
            spacing: 0

            SettingsPageHeader { width: parent.width }
            Item { width: 1; height: 22 }
            SettingsAccountHero {
                width: parent.width
                profile: controller.profile
                activeProfileName: controller.activeProfileName
            }
            Item { width: 1; height: 20 }

            // Two columns from 820: sections 0-1 and 2-4; else one column.
            Row {
                objectName: "settingsColumns"
                width: parent.width
                spacing: 16
                Repeater {
                    model: content.twoColumns ? [[0, 1], [2, 3, 4]] : [[0, 1, 2, 3, 4]]
                    delegate: Column {
                        required property var modelData
                        objectName: "settingsColumn"
                        width: content.twoColumns ? (content.width - 16) / 2 : content.width
                        spacing: 16
                        Repeater {
                            model: modelData
                            delegate: SettingsSection {
                                required property int modelData
                                width: parent.width
                                title: controller.sections.get(modelData).title || ""
                                icon: controller.sections.get(modelData).icon || "settings"
                                tiles: controller.tilesOf(modelData)
                                onTileTapped: (tileId) => controller.activate(tileId)
                            }
                        }
                    }
                }
            }
        }
    }
}
