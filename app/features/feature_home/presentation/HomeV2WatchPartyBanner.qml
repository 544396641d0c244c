import QtQuick
import Lunaveo

// The v2 home's invitation to group viewing, or the user's active party with
// its invite code; a tap opens the party sheet.
Item {
    id: banner
    objectName: "HomeV2WatchPartyBanner"
    readonly property alias state_: partyState

    width: parent ? parent.width : 0
    implicitHeight: 8 + card.height + 4
    height: implicitHeight

    HomeV2WatchPartyBannerState {
        id: partyState
    }

    DsPressable {
        id: card
        x: 16
        y: 8
        width: parent.width - 32
        height: body.implicitHeight + 28
        onTapped: partyState.open()

        Rectangle {
            anchors.fill: parent
            radius: 16
            border.color: Qt.rgba(0.93, 0.1, 0.2, 0.35)
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: "#16161C" }
                GradientStop { position: 0.7; color: "#1D1418" }
                GradientStop { position: 1; color: "#4A1420" }
            }
        }

        Row {
            id: body
            x: 16
            y: 14
            width: parent.width - 32
            spacing: 14

            Rectangle {
                width: 48
                height: 48
                radius: 24
                color: Qt.rgba(1, 1, 1, 0.12)
                TwoColourLoader {
                    visible: partyState.loading
                    anchors.centerIn: parent
                    dotSize: 5
                }
                AppIcon {
                    visible: !partyState.loading
                    anchors.centerIn: parent
                    name: partyState.hasParty ? "live_tv" : "groups"
                    size: 26
                    color: "white"
                }
            }

            Column {
                width: body.width - 48 - 14 - 22 - 14
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
                Row {
                    spacing: 8
                    Text {
                        objectName: "partyTitle"
                        text: partyState.title
                        textFormat: Text.PlainText
                        font: Theme.titleMedium.font
                        color: "white"
                    }
                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        width: newText.implicitWidth + 12
                        height: newText.implicitHeight + 4
                        radius: 8
                        color: Qt.rgba(0.9, 0.04, 0.08, 0.18)
                        Text {
                            id: newText
                            anchors.centerIn: parent
                            text: "جدید"
                            textFormat: Text.PlainText
                            font.family: Theme.fontFamily
                            font.pixelSize: 10
                            font.bold: true
                            color: "#FF4D5A"
                        }
                    }
                }
                Text {
                    objectName: "partySubtitle"
                    width: parent.width
                    text: partyState.subtitle
                    textFormat: Text.PlainText
                    font: Theme.bodyMedium.font
                    color: "#B8BAC4"
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignLeft
                }
            }

            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "arrow_forward"
                size: 22
                color: Qt.rgba(1, 1, 1, 0.7)
            }
        }
    }
}
