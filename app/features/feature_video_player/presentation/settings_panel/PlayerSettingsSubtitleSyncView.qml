import QtQuick
import Lunaveo

// The subtitle delay, applied as it changes; the done bar goes back.
PlayerSettingsPageShell {
    id: view
    property PlayerSettingsHostState host: null
    readonly property var settings: host ? host.settings : null

    Item { width: 1; height: 8 }
    PlayerSettingsSubtitleSyncControl {
        offset: view.settings ? view.settings.subtitleSyncOffset : 0
        onSliderMoved: (seconds) => view.settings.setSubtitleSyncOffset(seconds)
        onReset: view.settings.resetSubtitleSync()
        onNudge: (delta) => view.settings.adjustSubtitleSync(delta)
    }
    PlayerSettingsHint { text: "تغییرات فوراً اعمال می‌شود. ویدیو را تماشا کنید و تأیید بزنید." }
    footer: PlayerSettingsDoneBar { onConfirmed: view.host._pop() }
}
