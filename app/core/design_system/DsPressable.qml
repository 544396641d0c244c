import QtQuick
import Lunaveo

// Press feedback for anything tappable: while pressed the content shrinks to
// `pressedScale` (ease-out cubic over `duration`, at once under reduced
// motion). The whole box reacts, transparent parts too. Disabled, it reacts
// to nothing and keeps its size. Dragging away from it while pressed cancels
// the press.
Item {
    id: pressable
    default property alias content: holder.data
    property real pressedScale: AppMotion.pressScale
    property int duration: AppMotion.pressDuration
    // True while held down over the box.
    readonly property bool pressed: enabled && area.containsPress

    signal tapped()
    signal longPressed()

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    Item {
        id: holder
        objectName: "pressableContent"
        anchors.fill: parent
        scale: pressable.pressed ? pressable.pressedScale : 1
        Behavior on scale {
            NumberAnimation { duration: AppMotion.duration(pressable.duration); easing.type: Easing.OutCubic }
        }
    }

    MouseArea {
        id: area
        anchors.fill: parent
        enabled: pressable.enabled
        hoverEnabled: false
        cursorShape: pressable.enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: pressable.tapped()
        onPressAndHold: pressable.longPressed()
    }
}
