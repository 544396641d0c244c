import QtQuick
import Qt5Compat.GraphicalEffects
import Lunaveo

// The pill above a held push-to-talk button: "please wait" while the floor
// is being asked for, "talking" with pulsing dots once it is held. It fades
// in and slides up from a third of its height each time it appears or its
// form changes.
Item {
    id: floater
    property real size: 44
    property int mode: WatchPartyPttFloaterMode.WatchPartyPttFloaterMode.loading
    // 0..1 over 260 ms, and the 900 ms pulse forth and back.
    property real enter: 0
    property real pulse: 0
    readonly property bool speaking: mode === WatchPartyPttFloaterMode.WatchPartyPttFloaterMode.speaking

    implicitWidth: pill.width
    implicitHeight: pill.height
    width: implicitWidth
    height: implicitHeight
    opacity: 1 - (1 - enter) * (1 - enter)
    transform: Translate { y: 0.32 * floater.height * Math.pow(1 - floater.enter, 3) }

    NumberAnimation on enter { id: enterRun; from: 0; to: 1; duration: 260 }
    SequentialAnimation on pulse {
        loops: Animation.Infinite
        NumberAnimation { from: 0; to: 1; duration: 900 }
        NumberAnimation { from: 1; to: 0; duration: 900 }
    }
    onModeChanged: enterRun.restart()

    RectangularGlow {
        anchors.fill: pill
        glowRadius: 10
        spread: 0.1
        cornerRadius: pill.radius + glowRadius
        color: WatchPartyPttLook.redAccent
        opacity: WatchPartyPttLook.floaterGlowOpacity(floater.mode, floater.pulse)
    }

    Rectangle {
        id: pill
        objectName: "floaterPill"
        width: content.implicitWidth + 24
        height: Math.max(32, content.implicitHeight + 12)
        radius: height / 2
        color: floater.speaking ? WatchPartyPttLook.speakingPill : WatchPartyPttLook.loadingPill

        Row {
            id: content
            anchors.centerIn: parent
            spacing: 6
            layoutDirection: Qt.RightToLeft
            // Persian runs right to left whether or not the page mirrors.
            LayoutMirroring.enabled: false

            ProgressRing {
                objectName: "floaterSpinner"
                visible: !floater.speaking
                width: 14
                height: 14
                lineWidth: 2
                color: "white"
                anchors.verticalCenter: parent.verticalCenter
            }
            AppIcon {
                visible: floater.speaking
                name: "mic"
                size: floater.size * 0.38
                color: "white"
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                objectName: "floaterText"
                text: floater.speaking ? "در حال صحبت" : "لطفاً صبر کنید…"
                color: "white"
                font.family: Theme.fontFamily
                font.bold: true
                font.pixelSize: 13
                anchors.verticalCenter: parent.verticalCenter
            }
            WatchPartyPttPulseDots {
                visible: floater.speaking
                t: floater.pulse
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
}
