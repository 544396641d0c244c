import QtQuick
import Lunaveo

// A titled card of setting tiles: a header with the section's icon and
// title, a hairline, then the tiles with a fainter hairline between two of
// them (none after the last), starting under the tile text.
Rectangle {
    id: section
    objectName: "settingsSection"
    property string title: ""
    property string icon: "settings"
    property var tiles: null
    signal tileTapped(string tileId)

    implicitHeight: body.implicitHeight
    radius: 16
    color: "#111114"
    border.color: Qt.rgba(1, 1, 1, 0.07)
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    Column {
        id: body
        width: parent.width
        Item {
            width: parent.width
            height: 56
            Rectangle {
                id: iconBox
                anchors.left: parent.left
                anchors.leftMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                width: 32
                height: 32
                radius: 9
                color: Qt.rgba(0.93, 0.1, 0.48, 0.16)
                AppIcon {
                    anchors.centerIn: parent
                    name: section.icon
                    size: 18
                    color: "#EE197B"
                }
            }
            Text {
                anchors.left: iconBox.right
                anchors.leftMargin: 12
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                text: section.title
                elide: Text.ElideRight
                font.family: "peyda"
                font.pixelSize: 16
                font.bold: true
                color: "white"
            }
        }
        Rectangle {
            width: parent.width
            height: 1
            color: Qt.rgba(1, 1, 1, 0.08)
        }
        Repeater {
            model: section.tiles
            delegate: Column {
                id: tileRow
                required property int index
                required property var model
                width: body.width
                Rectangle {
                    objectName: "tileDivider"
                    visible: tileRow.index > 0
                    anchors.left: parent.left
                    anchors.leftMargin: 64
                    width: parent.width - 64 - 16
                    height: visible ? 1 : 0
                    color: Qt.rgba(1, 1, 1, 0.05)
                }
                Loader {
                    width: parent.width
                    sourceComponent: tileRow.model.key === "version" ? versionTile : settingsTile
                    Component {
                        id: versionTile
                        SettingsVersionTile {}
                    }
                    Component {
                        id: settingsTile
                        SettingsTile {
                            tileId: tileRow.model.key
                            icon: tileRow.model.icon
                            title: tileRow.model.title
                            subtitle: tileRow.model.subtitle
                            accent: tileRow.model.accent
                            chevron: tileRow.model.chevron
                            onTapped: section.tileTapped(tileRow.model.key)
                        }
                    }
                }
            }
        }
    }
}
