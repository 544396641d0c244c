import QtQuick
import Lunaveo

// One row of a lobby panel: its icon and label in the row's tone.
DsPressable {
    id: panelRow
    property string action: ""
    property string label: ""
    property string tone: "red"
    objectName: "lobbyPanelRow"
    width: parent ? parent.width : 200
    height: 48

    readonly property color toneColour: tone === "orange" ? "#FF9800" : "#FF5252"

    // Mirrored: from the right edge, the icon first.
    Row {
        anchors.left: parent.left
        anchors.leftMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10
        AppIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: panelRow.action === "report" ? "flag" : (panelRow.action === "kick" ? "logout" : "cancel")
            size: 20
            color: panelRow.toneColour
        }
        MyText {
            anchors.verticalCenter: parent.verticalCenter
            text: panelRow.label
            color: panelRow.toneColour
            size: 14
        }
    }
}
