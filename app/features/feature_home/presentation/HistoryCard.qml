import QtQuick
import Lunaveo

// One watch-history card: the poster under a shade, the title and a red
// delete button on top, a round badge in the middle, and at the bottom the
// position and length chips over a progress bar.
Rectangle {
    id: card
    objectName: "historyCard"
    property string title: ""
    property string imageUrl: ""
    property string positionText: ""
    property string durationText: ""
    property real progress: 0
    signal opened()
    signal removed()

    radius: 14
    color: "#1A1A22"
    clip: true
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    CustomCachedImage {
        anchors.fill: parent
        imageUrl: card.imageUrl
        borderRadius: card.radius
    }
    Rectangle {
        anchors.fill: parent
        radius: card.radius
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.rgba(0, 0, 0, 0.3) }
            GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.8) }
        }
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: card.opened()
    }
    Item {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 10
        height: 36
        Text {
            anchors.left: parent.left
            anchors.right: deleteButton.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            text: card.title
            color: "white"
            elide: Text.ElideRight
            maximumLineCount: 1
            font.family: Theme.fontFamily
            font.pixelSize: 14
            font.bold: true
        }
        Rectangle {
            id: deleteButton
            objectName: "historyDelete"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: 34
            height: 34
            radius: 17
            color: "#E53935"
            AppIcon {
                anchors.centerIn: parent
                name: "delete_outline"
                size: 18
                color: "white"
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: card.removed()
            }
        }
    }
    Rectangle {
        anchors.centerIn: parent
        width: 52
        height: 52
        radius: 26
        color: Qt.rgba(1, 1, 1, 0.18)
        AppIcon {
            anchors.centerIn: parent
            name: "play_arrow"
            size: 28
            color: "white"
        }
    }
    Column {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 10
        spacing: 6
        Item {
            width: parent.width
            height: 24
            component Chip: Rectangle {
                property alias text: label.text
                property color textColor: "white"
                height: 24
                width: label.implicitWidth + 14
                radius: 8
                color: Qt.rgba(0, 0, 0, 0.7)
                Text {
                    id: label
                    anchors.centerIn: parent
                    color: parent.textColor
                    font.family: Theme.fontFamily
                    font.pixelSize: 12
                }
            }
            Chip {
                objectName: "historyPosition"
                anchors.left: parent.left
                text: card.positionText
            }
            Chip {
                objectName: "historyDuration"
                anchors.right: parent.right
                text: card.durationText
                textColor: Qt.rgba(1, 1, 1, 0.7)
            }
        }
        Rectangle {
            width: parent.width
            height: 4
            radius: 2
            color: Qt.rgba(1, 1, 1, 0.3)
            Rectangle {
                objectName: "historyProgress"
                anchors.left: parent.left
                width: parent.width * card.progress
                height: parent.height
                radius: 2
                color: Theme.accent
            }
        }
        Item { width: 1; height: 2 }
    }
}
