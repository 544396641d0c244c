import QtQuick
import Lunaveo

// What the overlay host shows above the page stack: its dialogs, each
// filling the window, and at the bottom the snack message. The dialog on top
// takes the keyboard.
Item {
    id: overlayLayer
    // The screen behind the dialogs, for those that blur it.
    property Item backdrop: null
    readonly property int dialogCount: dialogs.count

    anchors.fill: parent

    Repeater {
        id: dialogs
        model: OverlayHost.dialogs
        delegate: Loader {
            id: loader
            required property int index
            required property int dialogId
            required property string view
            required property var properties
            objectName: "dialog_" + view
            anchors.fill: parent
            z: index
            focus: index === dialogs.count - 1
            Component.onCompleted: setSource(AppRoutes.screenUrl(view), properties)
            onLoaded: {
                if (item.hasOwnProperty("backdrop"))
                    item.backdrop = overlayLayer.backdrop
                const id = loader.dialogId
                item.answered.connect(function(answer) { OverlayHost.close(id, answer) })
                item.focus = true
                item.forceActiveFocus()
            }
        }
    }

    // The snack message: 16 points from the sides and the bottom, one at a
    // time. It comes in over 380 ms (ease-out cubic), goes out on an
    // ease-in cubic curve, and a horizontal swipe sends it away.
    Item {
        id: snackSlot
        objectName: "snackSlot"
        z: 1000
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        height: snack.implicitHeight
        property int shownId: 0

        AppSnackContent {
            id: snack
            objectName: "snack"
            width: parent.width
            height: implicitHeight
            visible: opacity > 0
            opacity: 0
            onActionTriggered: OverlayHost.triggerSnackAction(snackSlot.shownId)

            DragHandler {
                id: swipe
                target: snack
                yAxis.enabled: false
                onActiveChanged: {
                    if (active)
                        return
                    if (Math.abs(snack.x) > snack.width * 0.25)
                        OverlayHost.dismissSnack(snackSlot.shownId)
                    else
                        snack.x = 0
                }
            }
        }

        function present() {
            const id = OverlayHost.snackId
            if (id === 0) {
                enter.stop()
                leave.start()
                return
            }
            const p = OverlayHost.snack
            snack.message = p.message || ""
            snack.title = p.title || ""
            snack.mode = p.mode !== undefined ? p.mode : 3
            snack.accent = p.accent || "#D32F2F"
            snack.icon = p.icon || ""
            snack.actionLabel = p.actionLabel || ""
            shownId = id
            leave.stop()
            snack.x = 0
            enter.restart()
        }
        Connections {
            target: OverlayHost
            function onSnackChanged() { snackSlot.present() }
        }
        Component.onCompleted: if (OverlayHost.snackId !== 0) present()

        ParallelAnimation {
            id: enter
            NumberAnimation { target: snack; property: "opacity"; from: 0; to: 1; duration: AppMotion.duration(380); easing.type: Easing.OutCubic }
            NumberAnimation { target: snack; property: "y"; from: 24; to: 0; duration: AppMotion.duration(380); easing.type: Easing.OutCubic }
        }
        ParallelAnimation {
            id: leave
            NumberAnimation { target: snack; property: "opacity"; to: 0; duration: AppMotion.duration(250); easing.type: Easing.InCubic }
            NumberAnimation { target: snack; property: "y"; to: 24; duration: AppMotion.duration(250); easing.type: Easing.InCubic }
        }
    }
}
