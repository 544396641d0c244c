import QtQuick
import QtQuick.Window
import Qt5Compat.GraphicalEffects
import Lunaveo

// Hold to talk: a press asks for the floor and the release gives it back.
// The look follows the voice controller (talking, another member talking,
// connecting); the level rings and the glow follow the microphone's level.
Item {
    id: button
    property real size: 44
    // The pill stands over the button's left edge and grows to the right;
    // a button at the right end of its bar has it grow to the left instead.
    property bool floaterAtRight: false
    readonly property alias ptt: ptt

    width: size
    height: size
    clip: false

    WatchPartyPttButtonState { id: ptt }

    WatchPartyPttMicLevelRings {
        anchors.centerIn: parent
        size: button.size
        level: ptt.level
        active: ptt.talking
    }

    RectangularGlow {
        readonly property var measure: WatchPartyPttLook.glow(ptt.level)
        visible: ptt.talking
        anchors.fill: circle
        anchors.margins: -measure.spread
        glowRadius: measure.blur
        spread: 0.2
        cornerRadius: width / 2 + glowRadius
        color: WatchPartyPttLook.redAccent
        opacity: measure.opacity
    }

    Rectangle {
        id: circle
        objectName: "pttCircle"
        anchors.centerIn: parent
        width: button.size
        height: button.size
        radius: width / 2
        readonly property bool accented: ptt.talking || ptt.floaterShown
        color: ptt.talking ? WatchPartyPttLook.talkingFill
             : ptt.busy ? WatchPartyPttLook.busyFill
             : ptt.voice ? Qt.alpha(Theme.accent, 0.85)
             : WatchPartyPttLook.voicelessFill
        border.color: accented ? WatchPartyPttLook.redAccent : Qt.rgba(1, 1, 1, 0.12)
        border.width: accented ? 2.5 : 1
        Behavior on color { ColorAnimation { duration: 120 } }
        Behavior on border.color { ColorAnimation { duration: 120 } }
        Behavior on border.width { NumberAnimation { duration: 120 } }

        AppIcon {
            anchors.centerIn: parent
            name: ptt.talking ? "mic" : "mic_none"
            size: button.size * 0.5
            color: "white"
        }
    }

    HoverHandler {
        cursorShape: ptt.busy ? Qt.ForbiddenCursor : Qt.PointingHandCursor
    }

    // Raw press and release: a lost grab ends the hold like a release.
    PointHandler {
        id: pointer
        enabled: ptt.pressEnabled || ptt.holding
        acceptedButtons: Qt.LeftButton
        acceptedDevices: PointerDevice.Mouse | PointerDevice.TouchScreen | PointerDevice.TouchPad
        grabPermissions: PointerHandler.CanTakeOverFromAnything
        onActiveChanged: active ? ptt._onMicPointerDown() : ptt._onMicPointerUp()
    }

    Connections {
        target: button.Window.window
        function onActiveChanged() {
            if (!button.Window.window.active)
                ptt._onMicPointerUp()
        }
    }

    Accessible.role: Accessible.Button
    Accessible.name: ptt.label

    Loader {
        id: floaterSlot
        objectName: "pttFloater"
        active: ptt.floaterShown
        x: button.floaterAtRight ? button.size - width : 0
        y: -12 - height
        sourceComponent: WatchPartyPttHoldFloater {
            size: button.size
            mode: ptt.floaterMode
        }
    }
}
