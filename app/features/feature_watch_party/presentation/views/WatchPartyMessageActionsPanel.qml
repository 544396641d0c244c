import QtQuick
import Lunaveo

// A member's message: report it; the host may also remove its writer, with or without a ban.
Column {
    id: panel
    property var rows: null
    signal chosen(string action)
    objectName: "watchPartyMessageActionsPanel"
    width: parent ? parent.width : 300
    Repeater {
        model: panel.rows
        delegate: WatchPartyLobbyPanelRow {
            required action
            required label
            required tone
            onTapped: panel.chosen(action)
        }
    }
}
