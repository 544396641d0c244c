import QtQuick
import Lunaveo

// The header of a list section of the title page: an icon tile, the heading
// and the count line under it.
Row {
    id: header
    property string icon: "people"
    property string title: ""
    property string countText: ""
    property bool large: false
    spacing: large ? 14 : 10

    Rectangle {
        width: header.large ? 44 : 36
        height: width
        radius: 10
        color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.16)
        AppIcon {
            anchors.centerIn: parent
            name: header.icon
            size: header.large ? 22 : 18
            color: Theme.accent
        }
    }
    Column {
        anchors.verticalCenter: parent.verticalCenter
        MyText { text: header.title; size: header.large ? 20 : 16; fontWeight: Font.Bold; color: "white" }
        MyText { text: header.countText; size: header.large ? 13 : 12; color: Theme.secondaryText; visible: text.length > 0 }
    }
}
