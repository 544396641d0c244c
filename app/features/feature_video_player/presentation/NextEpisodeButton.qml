import QtQuick
import Lunaveo

// The next-episode prompt: the next episode's title and a ten-second
// countdown. Left alone it closes when the countdown ends without starting
// the next episode (the end of the title starts it); its play button plays
// it at once, its close button closes it.
Rectangle {
    id: card
    property string title: ""
    signal playNext()
    signal dismiss()

    width: 280
    height: content.implicitHeight + 24
    radius: 16
    color: "#E6202020"
    border.width: 1
    border.color: "#33FFFFFF"
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    NextEpisodeCountdown {
        id: countdown
        onDismiss: card.dismiss()
    }

    // Slides up and fades in.
    opacity: 0
    transform: Translate { id: slide; y: 24 }
    Component.onCompleted: appear.start()
    ParallelAnimation {
        id: appear
        NumberAnimation { target: card; property: "opacity"; to: 1; duration: 500; easing.type: Easing.OutCubic }
        NumberAnimation { target: slide; property: "y"; to: 0; duration: 500; easing.type: Easing.OutCubic }
    }

    Column {
        id: content
        x: 14
        y: 12
        width: card.width - 28
        spacing: 6
        Item {
            width: parent.width
            height: caption.implicitHeight
            Text {
                id: caption
                anchors.left: parent.left
                text: "قسمت بعدی"
                color: "#B3FFFFFF"
                font.pixelSize: 12
            }
            PlayerIconButton {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                compact: true
                icon: "close"
                tooltip: "بستن"
                onTapped: { countdown.stop(); card.dismiss() }
            }
        }
        Text {
            width: parent.width
            visible: card.title.length > 0
            text: card.title
            color: "white"
            font.pixelSize: 15
            font.bold: true
            maximumLineCount: 4
            wrapMode: Text.Wrap
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignLeft
        }
        Text {
            width: parent.width
            text: "پخش خودکار در " + countdown.countdown + " ثانیه"
            color: "#B3FFFFFF"
            font.pixelSize: 12
            horizontalAlignment: Text.AlignLeft
        }
        DsButton {
            // At the start of the line: the right edge, mirrored.
            anchors.left: parent.left
            label: "پخش قسمت بعدی"
            icon: "play_arrow"
            onClicked: { countdown.stop(); card.playNext() }
        }
    }
}
