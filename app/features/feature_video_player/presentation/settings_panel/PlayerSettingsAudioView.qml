import QtQuick
import Lunaveo

// The title's audio tracks; a choice closes the panel. Without tracks a
// muted line says there is none.
PlayerSettingsScrollBody {
    id: view
    property PlayerSettingsHostState host: null

    PlayerSettingsAudioViewState {
        id: audio
        host: view.host
    }
    Text {
        objectName: "noAudioTracks"
        visible: audio.rows.count === 0
        width: parent.width
        topPadding: 32
        bottomPadding: 32
        text: "ترک صوتی جایگزین موجود نیست"
        color: PlayerSettingsKit.muted
        font.pixelSize: 14
        horizontalAlignment: Text.AlignHCenter
    }
    Repeater {
        model: audio.rows
        delegate: PlayerSettingsRadioTile {
            required property var model
            objectName: "audio-" + model.value
            title: model.label
            selected: model.selected
            onTapped: audio.choose(model.value)
        }
    }
}
