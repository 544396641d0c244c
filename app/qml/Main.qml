import QtQuick
import QtQuick.Controls.Basic
import Lunaveo

// The application shell. Every screen the navigator shows sits inside the
// root wrappers, from the outside in: the push lifecycle binder, the
// profile-setup resume listener, the deep-link bootstrap, then a stack of the
// navigator's screen with the robot-user label on top, and above all the
// overlay host's snack messages and dialogs.
Rectangle {
    id: root
    // Drawn by the window's own clear colour when it is the background:
    // a full-window rectangle under every page costs a pass over every
    // pixel in each frame under software rendering.
    color: Window.window && Qt.colorEqual(Window.window.color, Theme.background) ? "transparent" : Theme.background

    // The transition of the navigation being rendered: direct pushes fade over
    // a fixed 280 ms; named routes use the app's route transition.
    property bool _direct: false
    readonly property int _duration: _direct ? AppMotion.directPushDuration : AppMotion.routeTransition.duration
    readonly property int _enterEasing: _direct ? Easing.Linear : AppMotion.routeTransition.enterEasing
    readonly property int _exitEasing: _direct ? Easing.Linear : AppMotion.routeTransition.exitEasing
    // A page pushed to slide (the assistant's chat) comes in from the left,
    // the reading side's end, over the page below, which drifts a third of
    // the way; it leaves the same way.
    property bool _slide: false
    readonly property int _slideDuration: AppMotion.duration(350)

    // The stack and the overlays, for tests.
    property alias stackView: stack
    property alias overlayLayer: overlays

    // Escape, the back key, Alt+Left and the mouse's back button go back a
    // page. Keys reach the shell only when the page did not take them; a page
    // with a way back of its own (`goBack`) decides where back leads.
    focus: true
    function goBack() {
        const page = stack.currentItem
        if (page && typeof page.goBack === "function")
            page.goBack()
        else
            Router.back()
    }
    Keys.onPressed: (event) => {
        const altLeft = event.key === Qt.Key_Left && (event.modifiers & Qt.AltModifier)
        if (event.key === Qt.Key_Escape || event.key === Qt.Key_Back || altLeft) {
            root.goBack()
            event.accepted = true
        }
    }
    TapHandler {
        acceptedButtons: Qt.BackButton
        onTapped: root.goBack()
    }

    MqttLifecycleBinder {
        anchors.fill: parent

        ProfileSetupResumeListener {
            anchors.fill: parent

            DeepLinkAppBootstrap {
                anchors.fill: parent

                Item {
                    anchors.fill: parent

                    StackView {
                        id: stack
                        anchors.fill: parent
                        visible: FirstFrameGate.released
                        // A page that takes no keyboard focus of its own gets
                        // the shell's, so its keys (and Escape) do not go to a
                        // page beneath it.
                        onCurrentItemChanged: Qt.callLater(root.focusCurrentPage)

                        // The new page fades in over the old one, which stays
                        // in place until the fade is over.
                        pushEnter: root._slide ? slideIn : fadeIn
                        pushExit: root._slide ? slideAside : holdStill
                        replaceEnter: fadeIn
                        replaceExit: holdStill
                        // Going back, the top page fades out over the one below.
                        popEnter: root._slide ? slideBack : showAtOnce
                        popExit: root._slide ? slideOut : fadeOut

                        // A page a slide moved aside stands in its place again
                        // whichever way it comes back.
                        Transition {
                            id: fadeIn
                            PropertyAction { property: "x"; value: 0 }
                            NumberAnimation { property: "opacity"; from: 0; to: 1; duration: root._duration; easing.type: root._enterEasing }
                        }
                        Transition {
                            id: holdStill
                            PauseAnimation { duration: root._duration }
                        }
                        Transition {
                            id: showAtOnce
                            PropertyAction { property: "x"; value: 0 }
                            PropertyAction { property: "opacity"; value: 1 }
                        }
                        Transition {
                            id: fadeOut
                            NumberAnimation { property: "opacity"; from: 1; to: 0; duration: root._duration; easing.type: root._exitEasing }
                        }
                        Transition {
                            id: slideIn
                            PropertyAction { property: "opacity"; value: 1 }
                            NumberAnimation { property: "x"; from: -stack.width; to: 0; duration: root._slideDuration; easing.type: Easing.OutCubic }
                        }
                        Transition {
                            id: slideAside
                            NumberAnimation { property: "x"; from: 0; to: stack.width / 3; duration: root._slideDuration; easing.type: Easing.OutCubic }
                        }
                        Transition {
                            id: slideBack
                            PropertyAction { property: "opacity"; value: 1 }
                            NumberAnimation { property: "x"; from: stack.width / 3; to: 0; duration: root._slideDuration; easing.type: Easing.OutCubic }
                        }
                        Transition {
                            id: slideOut
                            NumberAnimation { property: "x"; from: 0; to: -stack.width; duration: root._slideDuration; easing.type: Easing.OutCubic }
                        }
                    }

                    RobotUserBackgroundLabel {
                        anchors.fill: parent
                    }

                    // Snack messages and dialogs, above everything.
                    OverlayLayer {
                        id: overlays
                        anchors.fill: parent
                        backdrop: stack
                    }
                }
            }
        }
    }

    function focusCurrentPage() {
        const page = stack.currentItem
        if (!page)
            return
        for (let item = root.Window.activeFocusItem; item; item = item.parent) {
            if (item === page)
                return
        }
        root.forceActiveFocus()
    }

    Connections {
        target: Router
        function onPushed(page) {
            root._direct = page.direct
            root._slide = page.transition === "slide"
            stack.push(AppRoutes.screenUrl(page.screen), { page: page })
        }
        function onReplaced(page) {
            root._direct = page.direct
            root._slide = false
            stack.replace(AppRoutes.screenUrl(page.screen), { page: page })
        }
        function onReplacedFrom(page, index) {
            root._direct = page.direct
            root._slide = false
            stack.replace(stack.get(index, StackView.ForceLoad), AppRoutes.screenUrl(page.screen), { page: page })
        }
        function onResetTo(page) {
            root._direct = page.direct
            root._slide = false
            stack.replace(null, AppRoutes.screenUrl(page.screen), { page: page })
        }
        function onPopped() {
            var top = stack.currentItem && stack.currentItem.page ? stack.currentItem.page : null
            root._direct = top ? top.direct : false
            root._slide = top ? top.transition === "slide" : false
            stack.pop()
        }
    }
}
