import QtQuick
import Lunaveo

// The resume prompt: "ادامه از آخرین پخش" with the stored position, a close
// control and, along its bottom edge, a line that fills over the five
// seconds the card stays. Tapping the card resumes; closing it, or leaving
// it until the line is full, dismisses it.
Rectangle {
    id: card
    property string positionText: ""
    signal resume()
    signal dismiss()

    width: 180
    height: 60
    radius: 16
    clip: true
    gradient: Gradient {
        GradientStop { position: 0; color: "#F2262626" }
        GradientStop { position: 1; color: "#F20D0D0D" }
    }
    border.width: 2
    border.color: "#80D32F2F"
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    function stopAll() {
        timer.stop()
        fill.stop()
    }

    ResumeCardTimer {
        id: timer
        onTimedOut: card.dismiss()
    }

    MouseArea {
        objectName: "resumeArea"
        anchors.fill: parent
        onClicked: { card.stopAll(); card.resume() }
    }

    Row {
        anchors.left: parent.left
        anchors.leftMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        Rectangle {
            width: 30
            height: 30
            radius: 15
            color: "#D32F2F"
            anchors.verticalCenter: parent.verticalCenter
            PlayerIcon { anchors.centerIn: parent; name: "play_arrow"; size: 20; color: "white" }
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            Text { text: "ادامه از آخرین پخش"; color: "white"; font.family: Theme.fontFamily; font.pixelSize: 12 }
            Text {
                objectName: "resumePosition"
                anchors.right: parent.right
                text: card.positionText
                color: "#B3FFFFFF"
                font.pixelSize: 12
            }
        }
    }

    PlayerIconButton {
        objectName: "resumeClose"
        anchors.right: parent.right
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        iconSize: 14
        normalSide: 24
        icon: "close"
        tooltip: "بستن"
        onTapped: { card.stopAll(); card.dismiss() }
    }

    // The five seconds, filling from the leading edge.
    Rectangle {
        objectName: "resumeProgress"
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        height: 4
        width: card.width * progress
        property real progress: 0
        color: "#4DD32F2F"
        NumberAnimation on progress {
            id: fill
            from: 0
            to: 1
            duration: 5000
        }
    }
}
