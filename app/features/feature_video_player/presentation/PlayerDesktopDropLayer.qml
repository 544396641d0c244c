import QtQuick
import Lunaveo

// Subtitle files dropped on the player: a hint while a drag is over it, and
// the srt, vtt, ass, ssa and sub files among the dropped ones loaded one
// after another.
DropArea {
    id: drop
    property var engine: null
    property bool dragging: false

    onEntered: (drag) => { dragging = true; drag.accept(Qt.CopyAction) }
    onExited: dragging = false
    onDropped: (event) => {
        dragging = false
        if (event.hasUrls)
            PlayerViewHelpers.loadDroppedFiles(drop.engine, event.urls)
        event.accept(Qt.CopyAction)
    }

    Rectangle {
        anchors.fill: parent
        visible: drop.dragging
        color: "#8C000000"
        Rectangle {
            anchors.centerIn: parent
            radius: 12
            color: "#D9000000"
            border.width: 1.5
            border.color: "#D32F2F"
            width: hint.implicitWidth + 48
            height: hint.implicitHeight + 40
            Column {
                id: hint
                anchors.centerIn: parent
                spacing: 8
                PlayerIcon { anchors.horizontalCenter: parent.horizontalCenter; name: "subtitles"; size: 40 }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "فایل زیرنویس را اینجا رها کنید"
                    color: "white"
                    font.pixelSize: 16
                    font.weight: Font.DemiBold
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "SRT · VTT · ASS"
                    color: "#B3FFFFFF"
                    font.pixelSize: 12
                }
            }
        }
    }
}
