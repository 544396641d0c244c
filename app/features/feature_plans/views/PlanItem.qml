import QtQuick
import QtQuick.Controls.Basic
import Lunaveo

// One plan card over a row of the controller's plan list; every text comes
// ready from the row. A press anywhere buys the plan; the add-on button
// buys the add-on.
Rectangle {
    id: card
    required property int planIndex
    required property string title
    required property bool featured
    required property bool currentPlan
    required property var featureLines
    required property string priceMode
    required property var struckPrices
    required property string finalPrice
    required property var pills
    required property bool hasAddon
    required property bool addonActive
    required property string addonPrice
    required property string addonFullPrice
    required property bool addonProrated
    required property string addonLastLine
    required property string addonButton
    signal buy(int index)
    signal buyAddon(int index)

    readonly property color accent: "#FFC107"
    implicitHeight: content.implicitHeight + 40
    radius: 20
    color: "#15151F"
    border.width: featured ? 2 : 1
    border.color: featured ? accent : Qt.rgba(1, 1, 1, 0.12)
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: card.buy(card.planIndex)
    }

    Column {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 20
        anchors.topMargin: 28
        spacing: 10

        Text {
            text: card.title
            color: "white"
            font.pixelSize: 18
            font.bold: true
            width: parent.width
            wrapMode: Text.Wrap
        }
        Repeater {
            model: card.featureLines
            // Anchored left: at the start of the mirrored card.
            delegate: Row {
                required property string modelData
                anchors.left: parent ? parent.left : undefined
                spacing: 8
                Text { text: "✓"; color: "#4CAF50"; font.pixelSize: 14 }
                Text { text: modelData; color: "#E0E0E0"; font.pixelSize: 14 }
            }
        }

        // The add-on block.
        Rectangle {
            visible: card.hasAddon
            width: parent.width
            height: visible ? addon.implicitHeight + 24 : 0
            radius: 12
            color: card.addonActive ? Qt.rgba(0, 0.59, 0.53, 0.15) : Qt.rgba(1, 1, 1, 0.04)
            border.color: card.addonActive ? "#009688" : Qt.rgba(1, 1, 1, 0.12)
            Column {
                id: addon
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: 12
                spacing: 6
                Text {
                    width: parent.width
                    text: (card.addonActive ? "✔ " : "🔗 ") + "لینک موقت دانلود مستقیم و ADM"
                    color: card.addonActive ? "#26A69A" : "white"
                    font.pixelSize: 14
                    font.bold: card.addonActive
                }
                Row {
                    anchors.left: parent.left
                    visible: !card.addonActive
                    spacing: 8
                    Text {
                        visible: card.addonFullPrice !== ""
                        text: card.addonFullPrice; color: "grey"; font.pixelSize: 13; font.strikeout: true
                    }
                    Text { text: card.addonPrice; color: card.accent; font.pixelSize: 16; font.bold: true }
                    Text { text: card.addonProrated ? "تا پایان اشتراک" : "قیمت کامل"; color: "#BDBDBD"; font.pixelSize: 11 }
                }
                Text {
                    visible: card.addonLastLine !== ""
                    text: card.addonLastLine
                    color: card.addonActive ? "#26A69A" : "#BDBDBD"
                    font.pixelSize: card.addonActive ? 13 : 12
                    width: parent.width
                    wrapMode: Text.Wrap
                }
                Button {
                    objectName: "addonButton"
                    visible: card.addonButton !== ""
                    width: parent.width
                    text: card.addonButton
                    onClicked: card.buyAddon(card.planIndex)
                }
            }
        }

        Rectangle { width: parent.width; height: 1; color: Qt.rgba(1, 1, 1, 0.1) }

        // The price column and its pills.
        Item {
            width: parent.width
            height: Math.max(prices.implicitHeight, pillColumn.implicitHeight)
            Column {
                id: prices
                anchors.right: parent.right
                spacing: 2
                Repeater {
                    model: card.struckPrices
                    delegate: Column {
                        required property var modelData
                        Text { text: modelData.price; color: "grey"; font.pixelSize: 13; font.strikeout: true }
                        Text { visible: modelData.label !== ""; text: modelData.label; color: "#9E9E9E"; font.pixelSize: 11 }
                    }
                }
                Text {
                    objectName: "finalPrice"
                    text: card.finalPrice
                    color: card.accent
                    font.pixelSize: 20
                    font.bold: true
                }
            }
            Column {
                id: pillColumn
                anchors.left: parent.left
                spacing: 4
                Repeater {
                    model: card.pills
                    delegate: Rectangle {
                        required property string modelData
                        width: pillText.implicitWidth + 16
                        height: pillText.implicitHeight + 6
                        radius: height / 2
                        color: "#E53935"
                        Text { id: pillText; anchors.centerIn: parent; text: modelData; color: "white"; font.pixelSize: 10; font.bold: true }
                    }
                }
            }
        }
    }

    // The badges.
    Rectangle {
        visible: card.featured
        anchors.top: parent.top
        anchors.left: parent.left
        LayoutMirroring.enabled: false
        anchors.margins: 8
        width: featuredText.implicitWidth + 16; height: 22; radius: 8
        color: card.accent
        Text { id: featuredText; anchors.centerIn: parent; text: "پیشنهاد ما"; color: "black"; font.pixelSize: 10; font.bold: true }
    }
    Rectangle {
        visible: card.currentPlan
        anchors.top: parent.top
        anchors.right: parent.right
        LayoutMirroring.enabled: false
        anchors.margins: 8
        width: currentText.implicitWidth + 16; height: 22; radius: 8
        color: "#43A047"
        Text { id: currentText; anchors.centerIn: parent; text: "پلن فعلی شما"; color: "white"; font.pixelSize: 10; font.bold: true }
    }
}
