import QtQuick
import Lunaveo

// The watch party over the player's video: its body while the playback
// belongs to the party and a sync controller runs for it, nothing otherwise.
// The player page hands over its controller as `player`.
Item {
    id: overlay
    objectName: "watchPartyOverlay"
    property var player: null

    WatchPartyOverlayState { id: gate }

    // The rule is applied again whenever the player announces an update.
    Connections {
        target: overlay.player
        ignoreUnknownSignals: true
        function onUpdated() { gate.evaluate() }
    }

    // One body per sync controller.
    Repeater {
        model: gate.showBody ? [gate.bodyKey] : []
        delegate: WatchPartyOverlayBody {
            width: overlay.width
            height: overlay.height
            engine: overlay.player ? overlay.player.engine : null
        }
    }
}
