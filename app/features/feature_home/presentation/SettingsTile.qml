import QtQuick
import Lunaveo

// One setting line: the icon in its accent colour on a tinted square, the
// title over the subtitle (one line each, cut with an ellipsis) and, when
// asked, a trailing chevron. A tap anywhere on the line reports `tapped`.
Item {
    id: tile
    objectName: "settingsTile"
    property string tileId: ""
    property string icon: "settings"
    property string title: ""
    property string subtitle: ""
    property color accent: "#EE197B"
    property bool chevron: true
    signal tapped()

    implicitHeight: 68
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    Rectangle {
        anchors.fill: parent
        color: tapArea.pressed ? Qt.rgba(1, 1, 1, 0.08) : hover.hovered ? Qt.rgba(1, 1, 1, 0.04) : "transparent"
    }
    Rectangle {
        id: iconBox
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        width: 36
        height: 36
        radius: 10
        color: Qt.rgba(tile.accent.r, tile.accent.g, tile.accent.b, 0.14)
        AppIcon {
            anchors.centerIn: parent
            name: tile.icon
            size: 20
            color: tile.accent
        }
    }
    Column {
        anchors.left: iconBox.right
        anchors.leftMargin: 12
        anchors.right: chevronIcon.visible ? chevronIcon.left : parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 3
        Text {
            objectName: "tileTitle"
            width: parent.width
            text: tile.title
            maximumLineCount: 1
            elide: Text.ElideRight
            font.family: "peyda"
            font.pixelSize: 15
            font.weight: Font.DemiBold
            color: "white"
        }
        Text {
            objectName: "tileSubtitle"
            width: parent.width
            text: tile.subtitle
            maximumLineCount: 1
            elide: Text.ElideRight
            font.family: "vazir"
            font.pixelSize: 12
            color: Qt.rgba(1, 1, 1, 0.55)
        }
    }
    AppIcon {
        id: chevronIcon
        objectName: "tileChevron"
        visible: tile.chevron
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        name: "chevron_left"
        size: 20
        color: Qt.rgba(1, 1, 1, 0.4)
    }
    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
    }
    MouseArea {
        id: tapArea
        anchors.fill: parent
        onClicked: tile.tapped()
    }
}
