import QtQuick
import Lunaveo

// The payment launch's dialog: a spinner and the message. Neither the
// barrier nor Escape closes it; the launch that opened it does.
Item {
    id: dialog
    property string message: ""
    property Item backdrop: null
    signal answered(var answer)
    focus: true
    Keys.onPressed: (event) => { event.accepted = true }

    DialogBarrier {}

    Rectangle {
        anchors.centerIn: parent
        width: Math.min(320, dialog.width - 48)
        height: column.implicitHeight + 48
        radius: 16
        color: Theme.surface
        Column {
            id: column
            anchors.centerIn: parent
            width: parent.width - 48
            spacing: 16
            ProgressRing {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 40; height: 40; lineWidth: 4
            }
            Text {
                objectName: "paymentLoadingMessage"
                width: parent.width
                text: dialog.message
                color: Theme.text
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                LayoutMirroring.enabled: true
                font.pixelSize: 14
            }
        }
    }
}
