import QtQuick
import QtQuick.Controls.Basic

// The packages loading: a pulsing icon, the texts and a bar.
Item {
    Column {
        anchors.centerIn: parent
        spacing: 14
        Text {
            id: icon
            anchors.horizontalCenter: parent.horizontalCenter
            text: "✦"; color: "#B388FF"; font.pixelSize: 48
            scale: 0.8; opacity: 0.5
            ParallelAnimation on scale {
                running: true
                NumberAnimation { target: icon; property: "scale"; from: 0.8; to: 1; duration: 1000 }
                NumberAnimation { target: icon; property: "opacity"; from: 0.5; to: 1; duration: 1000 }
            }
        }
        Text { anchors.horizontalCenter: parent.horizontalCenter; text: "در حال بارگذاری پکیج‌ها..."; color: "white"; font.pixelSize: 15 }
        ProgressBar { anchors.horizontalCenter: parent.horizontalCenter; width: 200; indeterminate: true }
        Text { anchors.horizontalCenter: parent.horizontalCenter; text: "لطفاً صبر کنید"; color: "#9E9E9E"; font.pixelSize: 12 }
    }
}
