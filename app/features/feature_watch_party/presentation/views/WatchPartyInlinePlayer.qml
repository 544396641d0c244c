import QtQuick
import Lunaveo

// The lobby's inline player: a black 16:9 panel centred in its slot.
Item {
    id: inline
    property string partyId: ""

    Rectangle {
        objectName: "inlinePlayerPanel"
        anchors.centerIn: parent
        width: Math.min(parent.width, parent.height * 16 / 9)
        height: width * 9 / 16
        color: "black"
        radius: 12
        Column {
            anchors.centerIn: parent
            spacing: 8
            ProgressRing { anchors.horizontalCenter: parent.horizontalCenter; width: 28; height: 28 }
            MyText {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "در حال آماده‌سازی پخش…"
                size: 13
                color: Qt.rgba(1, 1, 1, 0.8)
            }
        }
    }
}
