import QtQuick
import Lunaveo

// Asks before the search history is cleared: the title centred, the
// question, then "بله" (filled, answers true) beside "خیر" (outlined,
// answers false). A tap outside closes it without an answer.
Item {
    id: dialog
    objectName: "SearchClearHistoryDialog"
    property string title: ""
    property string message: ""
    property Item backdrop: null
    signal answered(var answer)

    readonly property color accent: "#D32F2F"

    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    focus: true
    Keys.onEscapePressed: dialog.answered(null)

    DialogBarrier {
        backdrop: dialog.backdrop
        onTapped: dialog.answered(null)
    }

    Rectangle {
        objectName: "clearHistoryCard"
        anchors.centerIn: parent
        width: Math.max(0, Math.min(dialog.width - 48, 380))
        height: column.implicitHeight + 48
        radius: Theme.dialogRadius
        color: Theme.surface
        MouseArea { anchors.fill: parent }

        Column {
            id: column
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 24
            spacing: 14
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: dialog.title
                textFormat: Text.PlainText
                font.family: Theme.fontFamily
                font.pixelSize: 18
                font.bold: true
                color: Theme.text
            }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: dialog.message
                textFormat: Text.PlainText
                font.family: Theme.fontFamily
                font.pixelSize: 14
                color: Theme.secondaryText
            }
            // "بله" at the start (the right), "خیر" at the end.
            Item {
                width: parent.width
                height: yes.implicitHeight
                DsButton {
                    id: yes
                    objectName: "clearHistoryYes"
                    anchors.left: parent.left
                    width: (parent.width - 12) / 2
                    label: "بله"
                    variant: "primary"
                    accent: dialog.accent
                    fillLabelColor: "white"
                    onClicked: dialog.answered(true)
                }
                DsButton {
                    objectName: "clearHistoryNo"
                    anchors.right: parent.right
                    width: (parent.width - 12) / 2
                    label: "خیر"
                    variant: "secondary"
                    accent: dialog.accent
                    onClicked: dialog.answered(false)
                }
            }
        }
    }
}
