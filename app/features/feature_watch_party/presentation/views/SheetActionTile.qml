import QtQuick
import Lunaveo

// A row of a party sheet: the icon in a box tinted with its accent, the
// label, and a chevron pointing the way the page reads.
Rectangle {
    id: tile
    property string icon: ""
    property color accent: "#E53945"
    property string label: ""
    property bool actionable: true
    signal tapped()

    width: parent ? parent.width : 0
    height: 56
    radius: 12
    color: hover.hovered && actionable ? Qt.rgba(1, 1, 1, 0.09) : Qt.rgba(1, 1, 1, 0.05)
    opacity: actionable ? 1 : 0.5
    border.color: activeFocus ? Theme.accent : "transparent"
    border.width: Theme.focusBorderWidth
    activeFocusOnTab: actionable
    Keys.onReturnPressed: if (actionable) tile.tapped()
    Keys.onSpacePressed: if (actionable) tile.tapped()
    Row {
        anchors.fill: parent
        anchors.margins: 10
        spacing: 12
        Rectangle {
            width: 36
            height: 36
            radius: 10
            anchors.verticalCenter: parent.verticalCenter
            color: Qt.rgba(tile.accent.r, tile.accent.g, tile.accent.b, 0.15)
            AppIcon { anchors.centerIn: parent; name: tile.icon; size: 20; color: tile.accent }
        }
        MyText {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 36 - 24 - 24
            text: tile.label
            size: 14
            fontWeight: Font.Medium
            color: "white"
        }
        AppIcon { anchors.verticalCenter: parent.verticalCenter; name: "chevron_left"; size: 22; color: Theme.secondaryText }
    }
    HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
    TapHandler { enabled: tile.actionable; onTapped: tile.tapped() }
}
