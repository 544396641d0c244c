import QtQuick
import Lunaveo

// The blocking loading dialog: one progress ring in the middle. A tap on the
// barrier does not close it; LoadingUtils.hide does.
Item {
    id: dialog
    property Item backdrop: null
    signal answered(var answer)
    focus: true

    DialogBarrier {}

    ProgressRing {
        objectName: "loadingRing"
        anchors.centerIn: parent
        width: 44
        height: 44
        lineWidth: 4
    }
}
