import QtQuick
import Lunaveo

// The balance refresh's modal dialog; only the refresh closes it.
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
        width: 280; height: 120; radius: 16
        color: Theme.surface
        Column {
            anchors.centerIn: parent
            spacing: 12
            ProgressRing { anchors.horizontalCenter: parent.horizontalCenter; width: 36; height: 36 }
            Text { text: dialog.message; color: "white"; font.pixelSize: 13; LayoutMirroring.enabled: true }
        }
    }
}
