import QtQuick
import Lunaveo

// One profile in the narrow management list, in reading order from the
// right: delete (red), lock or unlock (amber) and edit (blue) as round
// buttons with their labels, then the name, then the avatar.
Item {
    id: row
    property string label: ""
    property string imageUrl: ""
    property bool locked: false
    signal edit()
    signal toggleLock()
    signal remove()

    objectName: "manageRow"
    height: 84

    component RoundAction: Column {
        property string text: ""
        property string icon: ""
        property color tint: "white"
        signal triggered()
        width: 64
        spacing: 4
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 44
            height: 44
            radius: 22
            color: Qt.rgba(parent.tint.r, parent.tint.g, parent.tint.b, 0.16)
            AppIcon { anchors.centerIn: parent; name: parent.parent.icon; size: 20; color: parent.parent.tint }
            MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: parent.parent.triggered() }
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: parent.text
            font.family: Theme.fontFamily
            font.pixelSize: 12
            color: parent.tint
        }
    }

    Rectangle {
        anchors.fill: parent
        radius: 16
        color: Qt.rgba(1, 1, 1, 0.05)
        border.color: Qt.rgba(1, 1, 1, 0.08)
    }
    Rectangle {
        id: avatar
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        width: 52
        height: 52
        radius: 26
        color: "#262626"
        clip: true
        AppIcon { visible: row.imageUrl.length === 0; anchors.centerIn: parent; name: "person"; size: 26; color: "#9E9E9E" }
        CustomCachedImage {
            visible: row.imageUrl.length > 0
            anchors.fill: parent
            imageUrl: row.imageUrl
            borderRadius: width / 2
        }
    }
    Text {
        anchors.right: avatar.left
        anchors.rightMargin: 12
        anchors.left: actions.right
        anchors.leftMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        text: row.label
        maximumLineCount: 2
        wrapMode: Text.Wrap
        elide: Text.ElideRight
        font.family: Theme.fontFamily
        font.pixelSize: 15
        font.bold: true
        color: "white"
    }
    Row {
        id: actions
        anchors.left: parent.left
        anchors.leftMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        RoundAction { text: "حذف"; icon: "close"; tint: Theme.error; onTriggered: row.remove() }
        RoundAction { text: row.locked ? "باز کردن" : "قفل"; icon: row.locked ? "lock_outline" : "lock"; tint: "#FFB300"; onTriggered: row.toggleLock() }
        RoundAction { text: "ویرایش"; icon: "edit"; tint: "#64B5F6"; onTriggered: row.edit() }
    }
}
