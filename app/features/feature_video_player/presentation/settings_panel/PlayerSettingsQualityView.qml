import QtQuick
import Lunaveo

// The qualities the title is offered in; a choice switches the stream.
PlayerSettingsScrollBody {
    id: view
    property PlayerSettingsHostState host: null

    PlayerSettingsQualityViewState {
        id: quality
        host: view.host
    }
    Repeater {
        model: quality.options
        delegate: PlayerSettingsRadioTile {
            required property var model
            objectName: "quality-" + model.value
            title: model.label
            subtitle: model.subtitle
            selected: model.selected
            onTapped: quality.choose(model.value)
        }
    }
}
