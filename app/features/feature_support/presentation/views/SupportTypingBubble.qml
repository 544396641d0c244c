import QtQuick
import QtQuick.Controls.Basic
import Lunaveo

// An answer on its way, on the agents' side: a small spinner and the text,
// dimmed, in a bubble like an agent's.
Item {
    id: typing
    property string text

    objectName: "typingBubble"
    implicitHeight: 44

    SupportBubbleShape {
        // The agents' side: the end of the row, the left in this mirrored
        // layout.
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        width: row.implicitWidth + 28
        height: 40
        fill: Theme.dark ? "#2A2A2E" : "#F0F0F3"
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 8
            BusyIndicator { width: 18; height: 18; running: true; anchors.verticalCenter: parent.verticalCenter }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: typing.text
                font.family: Theme.fontFamily
                font.pixelSize: 13
                color: Theme.secondaryText
            }
        }
    }
}
