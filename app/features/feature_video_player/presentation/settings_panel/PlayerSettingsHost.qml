import QtQuick
import QtQuick.Controls
import Lunaveo

// The panel's content: the header over the page on top of the panel's own
// stack. A new page slides in from 6 % of its width while fading in (ease-out
// cubic) as the old one fades out (ease-in cubic), over 220 ms. The page
// area takes at most the height left under the header, and never less
// than 120.
Item {
    id: view
    property var player: null
    readonly property alias state_: state

    PlayerSettingsHostState {
        id: state
        player: view.player
    }

    PlayerSettingsHeader {
        id: header
        objectName: "settingsHeader"
        width: parent.width
        title: state.title
        showBack: state.showBack
        onBack: state._pop()
        onClose: state._closeAll()
    }
    Rectangle { id: divider; anchors.top: header.bottom; width: parent.width; height: 1; color: "#1FFFFFFF" }

    StackView {
        id: pages
        objectName: "settingsPages"
        anchors.top: divider.bottom
        width: parent.width
        height: state.pageAreaMaxHeight(view.height)
        clip: true
        readonly property int duration: AppMotion.duration(220)
        replaceEnter: Transition {
            ParallelAnimation {
                NumberAnimation { property: "opacity"; from: 0; to: 1; duration: pages.duration; easing.type: Easing.OutCubic }
                NumberAnimation {
                    property: "x"
                    from: pages.width * 0.06 * (view.LayoutMirroring.enabled ? -1 : 1)
                    to: 0
                    duration: pages.duration
                    easing.type: Easing.OutCubic
                }
            }
        }
        replaceExit: Transition {
            NumberAnimation { property: "opacity"; from: 1; to: 0; duration: pages.duration; easing.type: Easing.InCubic }
        }
    }

    // The page on top, keyed by its route: a change of route builds it anew.
    function showTop() {
        if (state.pageView.length === 0)
            return
        const properties = { host: state }
        if (pages.depth === 0)
            pages.push(state.pageView, properties, StackView.Immediate)
        else
            pages.replace(null, state.pageView, properties)
    }
    Connections {
        target: state
        function onStackChanged() { view.showTop() }
    }
    Component.onCompleted: showTop()
}
