import QtQuick
import QtQuick.Controls.Basic
import Lunaveo

// The frame of the party's dialogs: a card centred over a black barrier (54 %
// unless said), corners rounded by 24, inset like the app's dialogs (32
// above and below), at most 460 wide and 82 % of the window high, its content
// scrollable, right to left. Escape, and unless refused a tap outside, close
// it unanswered.
Item {
    id: shell
    default property alias content: body.data
    property real barrierOpacity: 0.54
    property bool closesOnOutsideTap: true
    property alias panelName: card.objectName
    readonly property var inset: DialogInset.dialogInsetPadding(width, 32)

    signal answered(var answer)

    panelName: "partySheetCard"
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    focus: true
    Keys.onEscapePressed: shell.answered(undefined)

    DialogBarrier {
        color: Qt.rgba(0, 0, 0, shell.barrierOpacity)
        onTapped: if (shell.closesOnOutsideTap) shell.answered(undefined)
    }

    Rectangle {
        id: card
        anchors.centerIn: parent
        width: Math.min(Math.max(0, Math.min(shell.width - 48, 460)), shell.width - shell.inset.left - shell.inset.right)
        height: Math.min(body.implicitHeight + 48, shell.height * 0.82, shell.height - shell.inset.top - shell.inset.bottom)
        radius: 24
        color: Theme.surface
        clip: true
        MouseArea { anchors.fill: parent }
        Flickable {
            anchors.fill: parent
            anchors.margins: 24
            contentWidth: width
            contentHeight: body.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
            Column {
                id: body
                width: parent.width
                spacing: 14
            }
        }
    }
}
