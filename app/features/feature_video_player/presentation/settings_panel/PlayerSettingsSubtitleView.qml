import QtQuick
import Lunaveo

// Which subtitle shows: off, a track of the title, or the external file;
// then the subtitle tools.
PlayerSettingsScrollBody {
    id: view
    property PlayerSettingsHostState host: null

    PlayerSettingsSubtitleViewState {
        id: subtitles
        host: view.host
    }
    PlayerSettingsSectionTitle { text: "انتخاب زیرنویس" }
    Repeater {
        model: subtitles.rows
        delegate: PlayerSettingsRadioTile {
            required property var model
            objectName: "subtitle-" + model.value
            title: model.label
            subtitle: model.subtitle
            selected: model.selected
            onTapped: subtitles.choose(model.value)
        }
    }
    PlayerSettingsSubtitleTools { host: view.host }
}
