import QtQuick
import Lunaveo

// The chat's picture sources: the gallery, and the camera only when allowed.
Column {
    id: options
    property bool allowCamera: false
    signal gallery()
    signal camera()

    component SourceTile: Rectangle {
        id: tile
        property string icon
        property string label
        signal chosen()
        width: options.width
        height: 56
        radius: 12
        color: area.pressed ? Qt.rgba(0, 0, 0, 0.08) : area.containsMouse ? Qt.rgba(0, 0, 0, 0.04) : "transparent"
        Row {
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            spacing: 16
            AppIcon { anchors.verticalCenter: parent.verticalCenter; name: tile.icon; size: 24; color: Theme.accent }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: tile.label
                font.family: Theme.fontFamily
                font.pixelSize: 16
                color: Theme.text
            }
        }
        MouseArea {
            id: area
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: tile.chosen()
        }
    }

    SourceTile { objectName: "option_gallery"; icon: "photo_library"; label: "گالری"; onChosen: options.gallery() }
    SourceTile { objectName: "option_camera"; visible: options.allowCamera; icon: "photo_camera"; label: "دوربین"; onChosen: options.camera() }
}
