import QtQuick
import QtQuick.Window
import Lunaveo

// Keeps the voice's remote audio bound while it is on screen: after its
// first frame it binds the audio again, when it still serves the registered
// controller. The pipeline plays the audio; the sink takes no room.
Item {
    id: sink
    property var controller: null
    property bool framed: false
    readonly property bool serving: sinkState.serving

    width: 0
    height: 0

    WatchPartyRemoteAudioSinkState {
        id: sinkState
        controller: sink.controller
    }

    Connections {
        target: sink.Window.window
        enabled: !sink.framed
        function onFrameSwapped() {
            sink.framed = true
            sinkState.afterFirstFrame()
        }
    }
}
