import QtQuick
import Lunaveo

// A member chip of the host: remove the member, with or without a ban.
Column {
    id: panel
    property var rows: null
    signal chosen(string action)
    objectName: "watchPartyKickMemberPanel"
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
