import QtQuick
import Lunaveo

// The playback speed, with a done bar that closes the panel.
PlayerSettingsPageShell {
    id: view
    property PlayerSettingsHostState host: null

    PlayerSettingsSpeedViewState {
        id: speed
        host: view.host
    }
    Item { width: 1; height: 8 }
    PlayerSettingsPlaybackSpeedControl {
        speed: speed.speed
        onSpeedChosen: (value) => speed.choose(value)
        onPremiumRequired: speed.offerPremium()
    }
    footer: PlayerSettingsDoneBar { onConfirmed: view.host._closeAll() }
}
