import QtQuick
import Lunaveo

// The end of an episode while the next one counts down: the poster, when
// there is one; with a next episode and its title, the countdown line, that
// title and the buttons to play it now or cancel; otherwise only "end of
// watching". Below, the chips to replay the episode or go to its details.
Rectangle {
    id: endScreen
    property string posterUrl: ""
    property string nextTitle: ""
    property int seconds: 0
    property bool hasNextEpisode: false
    signal playNow()
    signal cancel()
    signal replay()
    signal details()

    readonly property bool showsNext: hasNextEpisode && nextTitle.length > 0

    color: "#E6000000"
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    // Taps on the dimmed area go nowhere else.
    MouseArea { anchors.fill: parent }

    Flickable {
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, column.implicitHeight + 48)
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: column
            width: Math.min(parent.width - 48, 420)
            x: (parent.width - width) / 2
            y: Math.max(24, (Math.max(endScreen.height, implicitHeight + 48) - implicitHeight) / 2)
            spacing: 14

            Item {
                visible: endScreen.posterUrl.length > 0
                width: 160
                height: 90
                anchors.horizontalCenter: parent.horizontalCenter
                CustomCachedImage {
                    objectName: "endScreenPoster"
                    anchors.fill: parent
                    imageUrl: endScreen.posterUrl
                    borderRadius: 8
                }
            }
            Text {
                visible: endScreen.showsNext
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: "قسمت بعدی تا " + endScreen.seconds + " ثانیه دیگر پخش می‌شود"
                color: "white"
                font.pixelSize: 18
            }
            Text {
                visible: endScreen.showsNext
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                maximumLineCount: 4
                elide: Text.ElideRight
                text: endScreen.nextTitle
                color: "#B3FFFFFF"
                font.pixelSize: 15
            }
            Row {
                visible: endScreen.showsNext
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 12
                DsButton {
                    label: "پخش حالا"
                    accent: "#D32F2F"
                    fillLabelColor: "white"
                    onClicked: endScreen.playNow()
                }
                DsButton {
                    label: "لغو"
                    variant: "secondary"
                    accent: "white"
                    onClicked: endScreen.cancel()
                }
            }
            Text {
                visible: !endScreen.showsNext
                anchors.horizontalCenter: parent.horizontalCenter
                text: "پایان تماشا"
                color: "white"
                font.pixelSize: 20
                font.bold: true
            }
            Row {
                id: chips
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 10
                Repeater {
                    model: [{ label: "تکرار", icon: "replay", action: "replay" },
                            { label: "جزئیات", icon: "info", action: "details" }]
                    delegate: DsPressable {
                        required property var modelData
                        width: chipRow.implicitWidth + 28
                        height: 36
                        pressedScale: 0.94
                        Accessible.role: Accessible.Button
                        Accessible.name: modelData.label
                        onTapped: modelData.action === "replay" ? endScreen.replay() : endScreen.details()
                        Rectangle {
                            anchors.fill: parent
                            radius: 18
                            color: "#1FFFFFFF"
                            border.width: 1
                            border.color: "#40FFFFFF"
                        }
                        Row {
                            id: chipRow
                            anchors.centerIn: parent
                            spacing: 6
                            PlayerIcon { name: modelData.icon; size: 18; anchors.verticalCenter: parent.verticalCenter }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: modelData.label
                                color: "white"
                                font.pixelSize: 14
                            }
                        }
                    }
                }
            }
        }
    }
}
