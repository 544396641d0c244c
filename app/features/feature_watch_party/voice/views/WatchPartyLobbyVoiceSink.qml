import QtQuick
import Lunaveo

// The lobby's (and the player overlay's) slot for the remote audio sink: a
// sink for the registered voice controller, taken up again when the party
// changes.
Item {
    id: slot
    width: 0
    height: 0

    WatchPartyVoiceLink { id: link }

    Loader {
        active: link.voice !== null
        sourceComponent: WatchPartyRemoteAudioSink { controller: link.voice }
    }
}
