import QtQuick
import Lunaveo

// The player's settings beside the picture, on the panel's dark background,
// right to left. Every opening of the panel ("player-settings-" and the
// core's opening count) builds a new host, so the pages start again at the
// route the core was opened on. Keys typed while the note field or a slider
// has the focus stay in the panel and never reach the player's commands;
// Escape there closes the panel.
Rectangle {
    id: panel
    objectName: "playerSettingsSidePanel"
    property var player: null
    property bool safeTop: false
    readonly property int openCount: player ? player.settingsOpenCount : 0

    color: "#F2121212"
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    Keys.onPressed: (event) => {
        event.accepted = true
        if (event.key === Qt.Key_Escape && hostLoader.item)
            hostLoader.item.state_._closeAll()
    }

    onOpenCountChanged: {
        hostLoader.active = false
        hostLoader.active = true
    }
    Loader {
        id: hostLoader
        anchors.fill: parent
        sourceComponent: PlayerSettingsHost {
            objectName: "player-settings-" + panel.openCount
            player: panel.player
        }
    }
}
