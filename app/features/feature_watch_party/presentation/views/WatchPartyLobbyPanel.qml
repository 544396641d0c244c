import QtQuick
import Lunaveo

// The lobby's action dialog: a panel over a barrier of black at 54 %, at most
// 460 wide and 82 % of the window high, right to left, scrolling when short
// of room. It answers the chosen row's action, nothing when dismissed.
Item {
    id: dialog
    // "messageActions" or "kickMember"; `rows` is the lobby's row list.
    property string panel: "messageActions"
    property var rows: null
    property Item backdrop: null
    signal answered(var answer)

    readonly property var inset: DialogInset.dialogInsetPadding(width, 32)

    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    focus: true
    Keys.onEscapePressed: dialog.answered(undefined)

    DialogBarrier { onTapped: dialog.answered(undefined) }

    Rectangle {
        objectName: "watchPartyLobbyPanel"
        anchors.centerIn: parent
        width: Math.min(Math.max(0, Math.min(460, dialog.width - 48)), dialog.width - dialog.inset.left - dialog.inset.right)
        height: Math.min(dialog.height * 0.82, dialog.height - dialog.inset.top - dialog.inset.bottom,
                         loaded.implicitHeight + 24)
        radius: 20
        color: "#1E1E22"
        MouseArea { anchors.fill: parent }

        Flickable {
            anchors.fill: parent
            anchors.margins: 12
            contentHeight: loaded.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            Loader {
                id: loaded
                width: parent.width
                sourceComponent: dialog.panel === "kickMember" ? kickPanel : actionsPanel
            }
        }
    }

    Component {
        id: actionsPanel
        WatchPartyMessageActionsPanel { rows: dialog.rows; onChosen: (action) => dialog.answered(action) }
    }
    Component {
        id: kickPanel
        WatchPartyKickMemberPanel { rows: dialog.rows; onChosen: (action) => dialog.answered(action) }
    }
}
