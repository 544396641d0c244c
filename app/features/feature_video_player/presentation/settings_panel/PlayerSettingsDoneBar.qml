import QtQuick
import Lunaveo

// The page's confirm bar: a full-width accent button "تأیید".
Item {
    id: bar
    signal confirmed()
    implicitHeight: 72
    width: parent ? parent.width : 0
    PlayerSettingsFilledButton {
        objectName: "doneButton"
        anchors.fill: parent
        anchors.margins: 16
        anchors.topMargin: 8
        text: "تأیید"
        onTapped: bar.confirmed()
    }
}
