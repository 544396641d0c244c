import QtQuick
import QtQuick.Controls.Basic
import Lunaveo

// Where a picture comes from: a white rounded dialog over a barrier of black
// at 54 %, at most 440 wide and 82 % of the window high, right to left.
// Choosing answers the source; a tap outside dismisses it.
Item {
    id: dialog
    property bool cameraEnabled: false
    property Item backdrop: null
    signal answered(var answer)

    readonly property var inset: DialogInset.dialogInsetPadding(width, 32)

    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    focus: true
    Keys.onEscapePressed: dialog.answered(undefined)

    DialogBarrier {
        onTapped: dialog.answered(undefined)
    }

    Rectangle {
        id: card
        objectName: "imageSourceCard"
        anchors.centerIn: parent
        width: Math.min(440, Math.max(0, dialog.width - 48), dialog.width - dialog.inset.left - dialog.inset.right)
        height: Math.min(dialog.height * 0.82, dialog.height - dialog.inset.top - dialog.inset.bottom,
                         column.implicitHeight + 32)
        radius: 16
        color: "#FFFFFF"
        MouseArea { anchors.fill: parent }

        Flickable {
            anchors.fill: parent
            anchors.margins: 16
            contentHeight: column.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            Column {
                id: column
                width: parent.width
                spacing: 8
                ImageSourceOptions {
                    width: parent.width
                    cameraEnabled: dialog.cameraEnabled
                    onSelected: function(source) { dialog.answered(source) }
                }
            }
        }
    }
}
