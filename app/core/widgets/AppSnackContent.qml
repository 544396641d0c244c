import QtQuick
import Lunaveo

// The body of a snack message: a rounded card with a stripe in the kind's
// accent colour along its leading edge, the kind's icon on a tinted tile, the
// title in bold (when there is one) over the message, and the action button
// at the end when there is one.
Item {
    id: snack
    property string message: ""
    property string title: ""
    // The AlertMode in its C++ order: success, error, warning, info.
    property int mode: 3
    property color accent: "#D32F2F"
    property string icon: ""
    property string actionLabel: ""

    signal actionTriggered()

    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    implicitHeight: Math.max(64, body.implicitHeight + 24)

    // A soft shadow.
    Rectangle {
        anchors.fill: card
        anchors.topMargin: 4
        anchors.bottomMargin: -4
        anchors.leftMargin: -1
        anchors.rightMargin: -1
        radius: card.radius + 2
        color: Qt.rgba(0, 0, 0, 0.35)
    }
    // The card, with a 4-point stripe in the kind's accent along its leading
    // edge that follows the card's rounded corners.
    Rectangle {
        id: card
        objectName: "snackCard"
        anchors.fill: parent
        radius: 14
        color: Theme.dark ? "#2A2A2A" : "#FFFFFF"
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.08)

        Item {
            objectName: "snackStripe"
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            anchors.left: parent.left
            width: 4
            clip: true
            Rectangle {
                anchors.top: parent.top
                anchors.bottom: parent.bottom
                anchors.left: parent.left
                width: card.radius * 2
                radius: card.radius
                color: snack.accent
            }
        }

        Row {
            id: body
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.leftMargin: 16
            anchors.rightMargin: 12
            spacing: 12

            Rectangle {
                objectName: "snackIconTile"
                width: 40
                height: 40
                radius: 10
                anchors.verticalCenter: parent.verticalCenter
                color: Qt.rgba(snack.accent.r, snack.accent.g, snack.accent.b, 0.16)
                AppIcon {
                    anchors.centerIn: parent
                    name: snack.icon
                    size: 22
                    color: snack.accent
                }
            }
            Column {
                id: texts
                anchors.verticalCenter: parent.verticalCenter
                width: body.width - 40 - body.spacing - (action.visible ? action.width + body.spacing : 0)
                spacing: 2
                Text {
                    objectName: "snackTitle"
                    visible: snack.title.length > 0
                    width: parent.width
                    text: snack.title
                    font.family: Theme.fontFamily
                    font.pixelSize: 14
                    font.weight: Font.Bold
                    color: Theme.text
                    wrapMode: Text.WordWrap
                    textFormat: Text.PlainText
                }
                Text {
                    objectName: "snackMessage"
                    width: parent.width
                    text: snack.message
                    font.family: Theme.fontFamily
                    font.pixelSize: 13
                    color: snack.title.length > 0 ? Theme.secondaryText : Theme.text
                    wrapMode: Text.WordWrap
                    maximumLineCount: 4
                    elide: Text.ElideRight
                    textFormat: Text.PlainText
                }
            }
            DsButton {
                id: action
                objectName: "snackAction"
                visible: snack.actionLabel.length > 0
                anchors.verticalCenter: parent.verticalCenter
                variant: "text"
                accent: snack.accent
                label: snack.actionLabel
                onClicked: snack.actionTriggered()
            }
        }
    }
}
