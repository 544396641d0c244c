import QtQuick
import Lunaveo

// Asks whether anyone is still watching before playback stops.
Rectangle {
    id: dialog
    property int seconds: 120
    signal continuePlayback()

    color: "#99000000"
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    // The dialog takes every input under it.
    MouseArea { anchors.fill: parent; hoverEnabled: true }

    Rectangle {
        anchors.centerIn: parent
        width: Math.min(360, dialog.width - 32)
        height: column.implicitHeight + 40
        radius: 16
        color: "#F2202020"
        Column {
            id: column
            x: 20
            y: 20
            width: parent.width - 40
            spacing: 12
            Text {
                width: parent.width
                text: "هنوز تماشا می‌کنید؟"
                color: "white"
                font.pixelSize: 18
                font.bold: true
                horizontalAlignment: Text.AlignLeft
            }
            Text {
                width: parent.width
                text: "پخش در " + dialog.seconds + " ثانیه متوقف می‌شود."
                color: "#CCFFFFFF"
                font.pixelSize: 14
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
            }
            DsButton {
                label: "ادامه پخش"
                onClicked: dialog.continuePlayback()
            }
        }
    }
}
