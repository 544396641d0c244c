import QtQuick
import Lunaveo

// The top of a party sheet or the join page: the party icon in a red-tinted
// circle, a bold heading and a centred line in 70 % white.
Column {
    id: heading
    property string title: ""
    property string line: ""
    property bool showTitle: true
    width: parent ? parent.width : 0
    spacing: 10

    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        width: 64
        height: 64
        radius: 32
        color: Qt.rgba(0.9, 0.15, 0.2, 0.18)
        AppIcon { anchors.centerIn: parent; name: "groups"; size: 34; color: "#E53945" }
    }
    MyText {
        visible: heading.showTitle
        width: parent.width
        text: heading.title
        size: 18
        fontWeight: Font.Bold
        color: "white"
        textAlign: Text.AlignHCenter
    }
    MyText {
        visible: heading.line.length > 0
        width: parent.width
        text: heading.line
        size: 14
        color: Qt.rgba(1, 1, 1, 0.7)
        textAlign: Text.AlignHCenter
        wrapMode: Text.WordWrap
    }
}
