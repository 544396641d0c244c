import QtQuick
import Lunaveo

// How hard the engine works: the six modes with what each does; a choice
// closes the panel.
PlayerSettingsScrollBody {
    id: view
    property PlayerSettingsHostState host: null

    PlayerSettingsPerformanceViewState {
        id: performance
        host: view.host
    }
    Repeater {
        model: performance.rows
        delegate: PlayerSettingsRadioTile {
            required property var model
            objectName: "performance-" + model.value
            title: model.label
            subtitle: model.subtitle
            selected: model.selected
            onTapped: performance.choose(model.value)
        }
    }
}
