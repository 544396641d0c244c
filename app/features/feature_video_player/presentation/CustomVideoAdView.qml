import QtQuick
import Lunaveo

// The server's own pre-roll ad over the whole video area, right to left: the
// ad's picture fitted on black, who advertises and the mute button along
// the top, the call to action and the skip countdown (then the skip button)
// along the bottom over a thin progress bar. It takes every tap on it; the
// page removes it once finished() came.
Rectangle {
    id: view
    objectName: "customVideoAdView"
    property var adConfig: ({})
    property string sessionId: ""
    signal finished()
    readonly property alias state_: adState

    color: "black"
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    CustomVideoAdViewState {
        id: adState
        adConfig: view.adConfig
        sessionId: view.sessionId
        onFinished: view.finished()
    }

    // Every tap, press and wheel turn on the ad stays here.
    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.AllButtons
        onWheel: (wheel) => wheel.accepted = true
    }

    VideoSurface {
        objectName: "adSurface"
        anchors.fill: parent
        engine: adState.engine
    }

    // Top: the badge at the start, the mute button at the end.
    Item {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        anchors.topMargin: 24
        height: 40
        Rectangle {
            objectName: "adBadge"
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            width: badgeRow.implicitWidth + 20
            height: 32
            radius: 8
            color: "#A6000000"
            border.width: 1
            border.color: "#33FFFFFF"
            Row {
                id: badgeRow
                anchors.centerIn: parent
                spacing: 6
                PlayerIcon { name: "campaign"; size: 16; color: "#FFC107"; anchors.verticalCenter: parent.verticalCenter }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "آگهی تبلیغاتی: " + adState.title
                    color: "white"
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                }
            }
        }
        DsPressable {
            objectName: "adMute"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: 40
            height: 40
            Accessible.role: Accessible.Button
            Accessible.name: adState.muted ? "پخش صدا" : "بی‌صدا"
            Rectangle {
                width: 40
                height: 40
                radius: 20
                color: "#73000000"
                PlayerIcon { anchors.centerIn: parent; name: adState.muted ? "volume_off" : "volume_up"; size: 24 }
            }
            onTapped: adState._toggleMute()
        }
    }

    // Bottom: the call to action at the start, the countdown or the skip
    // button at the end, and the progress under them.
    Column {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        anchors.bottomMargin: 24
        spacing: 12
        Item {
            width: parent.width
            height: 40
            DsPressable {
                objectName: "adCta"
                visible: adState.hasCta
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                width: ctaRow.implicitWidth + 24
                height: 40
                Accessible.role: Accessible.Button
                Accessible.name: adState.ctaText
                Rectangle {
                    width: parent.width
                    height: 40
                    radius: 10
                    color: "#7C4DFF"
                    Row {
                        id: ctaRow
                        anchors.centerIn: parent
                        spacing: 6
                        PlayerIcon { name: "open_in_new"; size: 16; anchors.verticalCenter: parent.verticalCenter }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: adState.ctaText
                            color: "white"
                            font.pixelSize: 13
                            font.bold: true
                        }
                    }
                }
                onTapped: adState._handleCtaClick()
            }
            DsPressable {
                objectName: "adSkip"
                visible: adState.canSkip
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: skipRow.implicitWidth + 24
                height: 40
                Accessible.role: Accessible.Button
                Accessible.name: "رد کردن آگهی"
                Rectangle {
                    width: parent.width
                    height: 40
                    radius: 10
                    color: "#B3000000"
                    border.width: 1
                    border.color: "#61FFFFFF"
                    Row {
                        id: skipRow
                        anchors.centerIn: parent
                        spacing: 6
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: "رد کردن آگهی"
                            color: "white"
                            font.pixelSize: 13
                            font.bold: true
                        }
                        PlayerIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "skip_next"
                            size: 18
                            // Points to the end of a right-to-left row.
                            transform: Scale { origin.x: 9; xScale: -1 }
                        }
                    }
                }
                onTapped: adState._finish(true)
            }
            Rectangle {
                objectName: "adCountdown"
                visible: !adState.canSkip
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: countdownText.implicitWidth + 20
                height: 32
                radius: 8
                color: "#8A000000"
                border.width: 1
                border.color: "#1FFFFFFF"
                Text {
                    id: countdownText
                    anchors.centerIn: parent
                    text: adState.countdownText
                    color: "#B3FFFFFF"
                    font.pixelSize: 12
                }
            }
        }
        Rectangle {
            objectName: "adProgress"
            width: parent.width
            height: 3.5
            radius: 4
            color: "#1FFFFFFF"
            // From the start: the right edge.
            Rectangle {
                anchors.left: parent.left
                width: parent.width * adState.progress
                height: parent.height
                radius: 4
                color: "#7C4DFF"
            }
        }
    }
}
