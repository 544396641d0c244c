import QtQuick
import Lunaveo

// How external subtitle files are decoded; a choice reads a recorded file
// again and the page stays open. The done bar goes back.
PlayerSettingsPageShell {
    id: view
    property PlayerSettingsHostState host: null

    PlayerSettingsSubtitleEncodingViewState {
        id: encodings
        host: view.host
    }
    PlayerSettingsHint { text: "اگر زیرنویس فارسی/عربی خراب نمایش داده می‌شود، encoding را تغییر دهید." }
    Repeater {
        model: encodings.rows
        delegate: PlayerSettingsRadioTile {
            required property var model
            objectName: "encoding-" + model.value
            title: model.label
            selected: model.selected
            onTapped: encodings.choose(model.value)
        }
    }
    footer: PlayerSettingsDoneBar { onConfirmed: view.host._pop() }
}
