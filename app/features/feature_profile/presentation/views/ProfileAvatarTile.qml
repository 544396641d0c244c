import QtQuick
import Lunaveo

// One profile's round tile (or the add tile): a 108 circle with its ring,
// the avatar or a person icon, the lock and kids badges, and the name
// below. Held down it shrinks to 0.96 over 100 ms.
Item {
    id: tile
    property string label: ""
    property string imageUrl: ""
    property bool selected: false
    property bool locked: false
    property bool kids: false
    property bool isAdd: false
    property string icon: ""
    property bool tappable: true
    readonly property bool pressed: area.pressed && tile.tappable

    signal tapped()

    implicitWidth: 108 + 8
    implicitHeight: 4 + 108 + 12 + name.implicitHeight + 4

    Rectangle {
        objectName: "tileHighlight"
        anchors.fill: body
        anchors.margins: -4
        radius: 18
        color: Theme.accent
        opacity: tile.pressed ? 0.12 : (area.containsMouse && tile.tappable ? 0.06 : 0)
    }

    Item {
        id: body
        anchors.horizontalCenter: parent.horizontalCenter
        y: 4
        width: 108
        height: 108 + 12 + name.implicitHeight
        scale: tile.pressed ? 0.96 : 1
        Behavior on scale { NumberAnimation { duration: 100 } }

        Rectangle {
            id: circle
            objectName: "tileCircle"
            width: 108
            height: 108
            radius: 54
            anchors.horizontalCenter: parent.horizontalCenter
            color: "#262626"
            clip: true
            border.width: tile.selected ? 3 : (tile.isAdd ? 1.5 : 1)
            border.color: tile.selected ? Theme.accent : Qt.rgba(1, 1, 1, 0.12)

            AppIcon {
                visible: tile.isAdd
                anchors.centerIn: parent
                name: tile.icon.length > 0 ? tile.icon : "add"
                size: 36
                color: "#BDBDBD"
            }
            AppIcon {
                objectName: "tilePersonIcon"
                visible: !tile.isAdd && tile.imageUrl.length === 0
                anchors.centerIn: parent
                name: "person"
                size: 48
                color: "#9E9E9E"
            }
            CustomCachedImage {
                objectName: "tileImage"
                visible: !tile.isAdd && tile.imageUrl.length > 0
                anchors.fill: parent
                anchors.margins: circle.border.width
                imageUrl: tile.imageUrl
                borderRadius: width / 2
            }
        }

        // The lock badge: a white lock on a red disc, bottom right.
        Rectangle {
            objectName: "lockBadge"
            visible: tile.locked && !tile.isAdd
            width: 28
            height: 28
            radius: 14
            color: Theme.accent
            x: circle.x + circle.width - width - 4
            y: circle.height - height - 4
            AppIcon { anchors.centerIn: parent; name: "lock"; size: 16; color: "white" }
        }
        // The kids badge, top left, reaching past the circle.
        Rectangle {
            objectName: "kidsBadge"
            visible: tile.kids && !tile.isAdd
            x: circle.x - 4
            y: -4
            width: kidsText.implicitWidth + 12
            height: kidsText.implicitHeight + 4
            radius: 6
            color: "#FB8C00"
            Text {
                id: kidsText
                anchors.centerIn: parent
                text: "کودک"
                color: "white"
                font.family: Theme.fontFamily
                font.pixelSize: 11
                font.bold: true
            }
        }

        Text {
            id: name
            objectName: "tileLabel"
            anchors.top: circle.bottom
            anchors.topMargin: 12
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.max(108, tile.width - 8)
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            text: tile.label
            font.family: Theme.fontFamily
            font.pixelSize: 14
            font.weight: tile.selected ? Font.Bold : Font.Medium
            color: tile.selected ? "white" : Qt.rgba(1, 1, 1, 0.85)
        }
    }

    MouseArea {
        id: area
        anchors.fill: parent
        enabled: tile.tappable
        hoverEnabled: true
        cursorShape: tile.tappable ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: tile.tapped()
    }
}
