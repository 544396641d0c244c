import QtQuick
import QtQuick.Controls
import Lunaveo

// A round icon button of the player's controls (40 units, 32 when compact)
// with an optional badge in its bottom-right corner.
DsPressable {
    id: button
    property string icon: ""
    property string tooltip: ""
    property string badge: ""
    property bool compact: false
    // Draws the glyph mirrored (arrows that follow the reading direction).
    property bool flip: false
    // Drawn in the accent red (a panel it opens is open, a mode is on).
    property bool active: false
    property real iconSize: compact ? 18 : 22
    // The side in normal mode (the top bar's buttons are larger).
    property real normalSide: 40
    readonly property real side: compact ? 32 : normalSide

    implicitWidth: side
    implicitHeight: side
    pressedScale: 0.9
    opacity: enabled ? 1 : 0.3
    Accessible.role: Accessible.Button
    Accessible.name: tooltip

    Item {
        width: button.side
        height: button.side
        PlayerIcon {
            id: glyph
            objectName: "playerIconGlyph"
            anchors.centerIn: parent
            name: button.icon
            size: button.iconSize
            color: button.active ? "#D32F2F" : "white"
            // Mirrored about the glyph's own centre, so it stays over the
            // button (a bare `width` here would be the button's).
            transform: Scale { origin.x: glyph.width / 2; xScale: button.flip ? -1 : 1 }
        }
        Rectangle {
            visible: button.badge.length > 0
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            radius: 4
            color: "#CC000000"
            width: badgeText.implicitWidth + 6
            height: badgeText.implicitHeight + 2
            Text {
                id: badgeText
                anchors.centerIn: parent
                text: button.badge
                color: "white"
                font.pixelSize: 8
                font.bold: true
            }
        }
    }
    ToolTip.visible: tooltip.length > 0 && hover.hovered
    ToolTip.text: tooltip
    HoverHandler { id: hover }
}
