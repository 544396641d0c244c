import QtQuick
import Lunaveo

// The picture's size on screen, and zoom in and out by a tenth; the done bar
// closes the panel.
PlayerSettingsPageShell {
    id: view
    property PlayerSettingsHostState host: null

    PlayerSettingsAspectViewState {
        id: aspect
        host: view.host
    }
    Repeater {
        model: aspect.rows
        delegate: PlayerSettingsRadioTile {
            required property var model
            objectName: "aspect-" + model.value
            title: model.label
            selected: model.selected
            onTapped: aspect.choose(model.value)
        }
    }
    Rectangle { width: parent.width; height: 1; color: "#1FFFFFFF" }
    PlayerSettingsRadioTile {
        objectName: "zoomIn"
        title: "بزرگ‌نمایی +"
        onTapped: aspect.zoomIn()
    }
    PlayerSettingsRadioTile {
        objectName: "zoomOut"
        title: "بزرگ‌نمایی −"
        onTapped: aspect.zoomOut()
    }
    footer: PlayerSettingsDoneBar { onConfirmed: view.host._closeAll() }
}
