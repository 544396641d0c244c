import QtQuick
import Lunaveo

// A newer version on offer: the update card over the blurred screen and a
// barrier of black at 72 %. "بعداً" answers "later"; a tap outside closes
// it without an answer; the update button opens the download address and
// leaves the dialog open.
Item {
    id: dialog
    property string currentLabel: ""
    property string minimumLabel: ""
    property string latestLabel: ""
    property string releaseNotes: ""
    property string actionableUrl: ""
    property Item backdrop: null

    signal answered(var answer)

    readonly property var inset: DialogInset.dialogInsetPadding(width, 32)

    focus: true
    Keys.onEscapePressed: dialog.answered(undefined)

    UpdateLinks { id: links }

    DialogBarrier {
        color: Qt.rgba(0, 0, 0, 0.72)
        backdrop: dialog.backdrop
        blurDeviation: 6
        onTapped: dialog.answered(undefined)
    }

    UpdateDialogCard {
        objectName: "updateDialogCard"
        anchors.centerIn: parent
        width: Math.min(dialog.width - dialog.inset.left - dialog.inset.right, 460)
        height: Math.min(implicitHeight, dialog.height - dialog.inset.top - dialog.inset.bottom)
        latestLabel: dialog.latestLabel
        releaseNotes: dialog.releaseNotes
        onLater: dialog.answered("later")
        onUpdate: links.openOptional(dialog.actionableUrl)
        MouseArea { anchors.fill: parent; z: -1 }
    }
}
