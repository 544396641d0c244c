import QtQuick
import Lunaveo

// The player page: the picture of the page's engine on black. What is drawn
// over the picture comes with the player surface.
Rectangle {
    id: playerPage
    property var page: ({})
    property bool isInline: false
    readonly property alias state_: state
    readonly property alias surface: surface

    color: "black"
    // The page takes the keyboard focus when it opens (the player's keys
    // are bound on it).
    focus: true

    Component.onCompleted: FirstFrameGate.release()
    Component.onDestruction: state.dispose()

    FeatureNewVideoPlayerState {
        id: state
        isInline: playerPage.isInline
        page: playerPage.page
    }

    VideoSurface {
        id: surface
        objectName: "videoSurface"
        anchors.fill: parent
        engine: state.engine
        onFirstFrameDrawn: state.onFirstFrame()
    }
}
