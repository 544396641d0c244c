import QtQuick
import Lunaveo

// The feedback panel in the middle of the picture and the hold-for-speed
// banner at the top; the banner wins. Neither takes pointer input.
Item {
    id: hud
    property var overlay: null
    readonly property int type: overlay ? overlay.hudType : 0
    readonly property bool holding: overlay ? overlay.holdSpeedVisible : false
    readonly property real rate: overlay ? overlay.holdSpeedRate : 2

    // none, volume, brightness, seek, speed, aspect, quality, audio
    readonly property var icons: ["", "volume_up", "brightness_6", "", "speed", "aspect_ratio", "hd", "volume_up"]

    Rectangle {
        visible: !hud.holding && hud.type !== 0
        anchors.centerIn: parent
        width: Math.max(92, content.implicitWidth + 28)
        height: content.implicitHeight + 20
        radius: 14
        color: "#B3000000"
        Column {
            id: content
            anchors.centerIn: parent
            spacing: 2
            visible: hud.type === 3
            Text { anchors.horizontalCenter: parent.horizontalCenter; text: hud.overlay ? hud.overlay.hudSeekFrom : ""; color: "#B3FFFFFF"; font.pixelSize: 12 }
            PlayerIcon { anchors.horizontalCenter: parent.horizontalCenter; name: "arrow_back"; size: 14; rotation: -90 }
            Text { anchors.horizontalCenter: parent.horizontalCenter; text: hud.overlay ? hud.overlay.hudSeekTo : ""; color: "white"; font.pixelSize: 20; font.weight: Font.DemiBold }
            Text { anchors.horizontalCenter: parent.horizontalCenter; text: hud.overlay ? hud.overlay.hudSeekDelta : ""; color: "#D32F2F"; font.pixelSize: 13 }
        }
        Row {
            anchors.centerIn: parent
            spacing: 8
            visible: hud.type !== 3
            PlayerIcon {
                name: hud.type === 1 && hud.overlay && hud.overlay.hudValue <= 0.01 ? "volume_off" : hud.icons[hud.type]
                size: 22
            }
            Text {
                color: "white"
                font.pixelSize: 16
                font.weight: Font.DemiBold
                text: {
                    if (!hud.overlay) return ""
                    if (hud.type === 1 || hud.type === 2) return PlayerViewHelpers.percentText(hud.overlay.hudValue)
                    if (hud.type === 4) return PlayerViewHelpers.speedHudText(hud.overlay.hudValue, hud.overlay.hudLabel)
                    return hud.overlay.hudLabel
                }
            }
        }
    }

    // The hold-for-speed banner.
    Rectangle {
        visible: hud.holding
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.topMargin: 10
        radius: 18
        color: "#B3000000"
        width: bannerRow.implicitWidth + 24
        height: 36
        Row {
            id: bannerRow
            anchors.centerIn: parent
            spacing: 6
            LayoutMirroring.enabled: false
            Item {
                id: chevrons
                readonly property int count: PlayerViewHelpers.holdSpeedChevronCount(hud.rate)
                readonly property bool reversed: PlayerViewHelpers.holdSpeedReversed(hud.rate)
                property real pulse
                width: 22 + 6 * (count - 1)
                height: 22
                anchors.verticalCenter: parent.verticalCenter
                transform: Scale { origin.x: chevrons.width / 2; xScale: chevrons.reversed ? -1 : 1 }
                NumberAnimation on pulse {
                    running: hud.holding
                    from: 0; to: 1
                    loops: Animation.Infinite
                    duration: PlayerViewHelpers.holdSpeedPulseMs(hud.rate)
                }
                Repeater {
                    model: chevrons.count
                    PlayerIcon {
                        required property int index
                        name: "play_arrow"
                        size: 22
                        x: chevrons.width - 22 - 6 * index
                        opacity: {
                            const v = chevrons.pulse + (chevrons.reversed ? index / chevrons.count : -index / chevrons.count)
                            const b = Math.abs((((v % 1) + 1) % 1) - 0.5)
                            return (1 - 2 * b) * 0.78 + 0.22
                        }
                    }
                }
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: PlayerViewHelpers.holdSpeedRateText(hud.rate)
                color: "white"
                font.pixelSize: 15
                font.weight: Font.DemiBold
            }
        }
    }
}
