import QtQuick
import Lunaveo

// Pointer input over the picture: the mouse's press-and-hold is the long
// press, a mouse drag the one-finger drag, the wheel zooms, a touchpad pinch
// zooms too. The decisions are the gesture state's.
Item {
    id: layer
    property var engine: null
    property var overlay: null
    property var display: null
    property var settings: null
    property bool seekLocked: false
    signal swipeDown()

    PlayerGestureLayerState {
        id: gestures
        player: layer.engine
        overlay: layer.overlay
        display: layer.display
        settings: layer.settings
        seekLocked: layer.seekLocked
        onSwipeDown: layer.swipeDown()
    }

    MouseArea {
        id: area
        anchors.fill: parent
        pressAndHoldInterval: 500
        property bool holding: false
        property bool dragging: false
        property point pressAt
        property real lastY: 0
        property double lastTime: 0
        property real velocityY: 0

        onPressed: (mouse) => {
            pressAt = Qt.point(mouse.x, mouse.y)
            holding = false
            dragging = false
            lastY = mouse.y
            lastTime = Date.now()
            velocityY = 0
        }
        onPressAndHold: {
            if (dragging) return
            holding = true
            gestures.gestureHoldStart()
        }
        onPositionChanged: (mouse) => {
            if (!pressed)
                return
            if (holding) {
                gestures.gestureHoldMove(mouse.x - pressAt.x, layer.width)
                return
            }
            if (!dragging && Math.abs(mouse.x - pressAt.x) + Math.abs(mouse.y - pressAt.y) >= 4) {
                dragging = true
                gestures.gestureDragStart(pressAt, 1)
            }
            if (dragging) {
                const now = Date.now()
                if (now > lastTime)
                    velocityY = (mouse.y - lastY) * 1000 / (now - lastTime)
                lastY = mouse.y
                lastTime = now
                gestures.gestureDragUpdate(Qt.point(mouse.x, mouse.y), 1.0, 1, layer.width, layer.height)
            }
        }
        onReleased: {
            if (holding)
                gestures._endHoldSpeed()
            else if (dragging)
                gestures.gestureDragEnd(velocityY, 1)
            holding = false
            dragging = false
        }
        onCanceled: {
            if (holding)
                gestures._endHoldSpeed()
            else if (dragging)
                gestures.gestureDragEnd(0, 1)
            holding = false
            dragging = false
        }
        onClicked: (mouse) => { if (!dragging) gestures._onTapToggleControls() }
        onDoubleClicked: (mouse) => gestures.gestureDoubleTap(mouse.x, layer.width)
        // One notch of the wheel is 100 units of scroll; scrolling up zooms in.
        onWheel: (wheel) => gestures.gestureWheel(-wheel.angleDelta.y / 120 * 100, Qt.point(wheel.x, wheel.y))
    }

    PinchHandler {
        target: null
        onActiveChanged: {
            if (active)
                gestures.gestureDragStart(centroid.position, 2)
            else
                gestures.gestureDragEnd(0, 2)
        }
        onUpdated: if (active) gestures.gestureDragUpdate(centroid.position, activeScale, 2, layer.width, layer.height)
    }
}
