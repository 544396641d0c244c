import QtQuick
import QtQuick.Controls
import Lunaveo

// Over the seek bar while this viewer follows a watch party without the
// right to steer: a clear strip, 16 in from the sides, 48 above the bottom
// and 44 high (where the desktop bottom bar draws the seek bar and its
// times), that answers every touch with the host-only notice. The party
// places it over the player.
Item {
    id: lock
    // Set by the party while this viewer is a guest without control rights.
    property bool locked: false
    signal refused()

    anchors.fill: parent

    Item {
        objectName: "seekBarLockStrip"
        visible: lock.locked
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.bottomMargin: 48
        height: 44
        ToolTip.visible: hover.hovered
        ToolTip.text: "فقط میزبان می‌تواند موقعیت پخش را تغییر دهد."
        HoverHandler { id: hover }
        MouseArea {
            anchors.fill: parent
            onPressed: (mouse) => { mouse.accepted = true; lock.refused() }
        }
    }
}
