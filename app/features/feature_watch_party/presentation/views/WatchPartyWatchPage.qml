import QtQuick
import Lunaveo

// A party link's page: a progress ring while the party is made current; the
// lobby then replaces it, or after a failure it closes.
Rectangle {
    id: watchPage
    property var page: ({})

    objectName: "watchPartyWatchPage"
    color: Theme.background
    Component.onCompleted: FirstFrameGate.releaseAfterFirstFrame(watchPage)

    WatchPartyWatchPageState {
        page: watchPage.page
    }

    ProgressRing {
        anchors.centerIn: parent
        width: 36
        height: 36
    }
}
