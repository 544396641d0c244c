import QtQuick
import Lunaveo

// One package: selected, it takes the accent gradient and a check badge;
// while its purchase starts, a dark layer with a spinner.
Rectangle {
    id: card
    required property string packageId
    required property string title
    required property var credit
    required property var bonus
    required property string description
    required property bool popular
    required property string listPrice
    required property string finalPrice
    required property string discount
    required property bool hasDiscount
    property bool selected: false
    property bool purchasing: false
    signal tapped()

    radius: 18
    color: selected ? "#5E35B1" : "#17171F"
    border.width: selected ? 3 : 1
    border.color: selected ? "#B388FF" : Qt.rgba(1, 1, 1, 0.1)
    Behavior on color { ColorAnimation { duration: 300 } }
    Behavior on border.width { NumberAnimation { duration: 300 } }

    MouseArea {
        anchors.fill: parent
        enabled: card.enabled
        cursorShape: Qt.PointingHandCursor
        onClicked: card.tapped()
    }

    // Mirrored with the page: children anchored left stand at the start.
    Column {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 8
        Row {
            width: parent.width
            spacing: 8
            Text { text: "✦"; color: "#B388FF"; font.pixelSize: 20 }
            Rectangle {
                visible: card.popular
                width: popularText.implicitWidth + 14; height: 22; radius: 11
                color: "#FF7043"
                Text { id: popularText; anchors.centerIn: parent; text: "پرفروش"; color: "white"; font.pixelSize: 11; font.bold: true }
            }
        }
        Text { anchors.left: parent.left; text: card.title; color: "white"; font.pixelSize: 15; font.bold: true }
        Row {
            anchors.left: parent.left
            spacing: 6
            Text { text: card.credit; color: "white"; font.pixelSize: 26; font.bold: true }
            Text { anchors.bottom: parent.bottom; anchors.bottomMargin: 4; text: "توکن"; color: "#E0E0E0"; font.pixelSize: 13 }
        }
        Rectangle {
            anchors.left: parent.left
            visible: card.bonus > 0
            width: bonusText.implicitWidth + 14; height: 22; radius: 11
            color: Qt.rgba(0.3, 0.69, 0.31, 0.25)
            Text { id: bonusText; anchors.centerIn: parent; text: "+ " + card.bonus + " هدیه"; color: "#A5D6A7"; font.pixelSize: 11 }
        }
        Text { width: parent.width; text: card.description; color: card.selected ? "#EDE7F6" : "#9E9E9E"; font.pixelSize: 12; wrapMode: Text.Wrap; maximumLineCount: 2; elide: Text.ElideRight }
        Row {
            anchors.left: parent.left
            spacing: 8
            Text { visible: card.hasDiscount; text: card.listPrice; color: "grey"; font.pixelSize: 12; font.strikeout: true }
            Text { text: card.finalPrice; color: "white"; font.pixelSize: 14; font.bold: true }
            Rectangle {
                visible: card.hasDiscount
                width: discountText.implicitWidth + 12; height: 20; radius: 10
                color: "#E53935"
                Text { id: discountText; anchors.centerIn: parent; text: card.discount; color: "white"; font.pixelSize: 10; font.bold: true }
            }
        }
    }

    Rectangle {
        visible: card.selected
        anchors.top: parent.top; anchors.right: parent.right; anchors.margins: 10
        width: 24; height: 24; radius: 12
        color: "white"
        Text { anchors.centerIn: parent; text: "✓"; color: "#5E35B1"; font.bold: true }
    }

    Rectangle {
        anchors.fill: parent
        radius: parent.radius
        visible: card.purchasing
        color: Qt.rgba(0, 0, 0, 0.55)
        ProgressRing { anchors.centerIn: parent; width: 32; height: 32; color: "white" }
    }
}
