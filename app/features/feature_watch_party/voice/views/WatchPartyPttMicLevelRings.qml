import QtQuick
import Lunaveo

// Three rings around the talking button that grow with the voice's level;
// nothing unless active. They stand outside the box, which does not clip.
Item {
    id: rings
    property real size: 44
    property real level: 0
    property bool active: false
    property color color: WatchPartyPttLook.redAccent

    width: size
    height: size
    clip: false

    Repeater {
        model: rings.active ? 3 : 0
        delegate: Rectangle {
            readonly property var measure: WatchPartyPttLook.ring(rings.size, rings.level, index)
            objectName: "pttRing" + index
            anchors.centerIn: parent
            width: measure.diameter
            height: width
            radius: width / 2
            color: measure.fill
            border.color: measure.border
            border.width: measure.borderWidth
            Behavior on width { NumberAnimation { duration: 75; easing.type: Easing.OutQuad } }
            Behavior on color { ColorAnimation { duration: 75; easing.type: Easing.OutQuad } }
            Behavior on border.color { ColorAnimation { duration: 75; easing.type: Easing.OutQuad } }
            Behavior on border.width { NumberAnimation { duration: 75; easing.type: Easing.OutQuad } }
        }
    }
}
