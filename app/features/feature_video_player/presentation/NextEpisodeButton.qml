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
    gradient: Gradient {
        GradientStop { position: 0; color: "#F2262626" }
        GradientStop { position: 1; color: "#F20D0D0D" }
    }
    border.width: 2
    border.color: "#99D32F2F"
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    NextEpisodeCountdown {
        id: countdown
        onDismiss: card.dismiss()
    }

    // Rises 50 into place and fades in, overshooting a little.
    property real appearance: 0
    opacity: Math.min(1, Math.max(0, appearance))
    transform: Translate { y: (1 - card.appearance) * 50 }
    NumberAnimation on appearance { from: 0; to: 1; duration: 500; easing.type: Easing.OutBack }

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
            font.pixelSize: 16
            font.bold: true
            maximumLineCount: 4
            wrapMode: Text.Wrap
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignLeft
        }
        DsButton {
            width: parent.width
            expand: true
            label: "پخش قسمت بعدی"
            icon: "play_arrow"
            onClicked: { countdown.stop(); card.playNext() }
        }
        Text {
            width: parent.width
            text: "پخش خودکار در " + countdown.countdown + " ثانیه"
            color: "#B3FFFFFF"
            font.pixelSize: 12
            horizontalAlignment: Text.AlignHCenter
        }
    }
}
