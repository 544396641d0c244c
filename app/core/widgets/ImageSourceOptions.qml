import QtQuick
import Lunaveo

// The picture sources a user may choose: the camera (only when
// `cameraEnabled`) and always the gallery. A row selects its source.
Column {
    id: options
    property bool cameraEnabled: false
    property color textColor: "#1A1A1A"
    signal selected(string source)

    Repeater {
        model: options.cameraEnabled
               ? [{ source: "camera", label: "دوربین", icon: "photo_camera" },
                  { source: "gallery", label: "گالری", icon: "image" }]
               : [{ source: "gallery", label: "گالری", icon: "image" }]
        delegate: Rectangle {
            required property var modelData
            objectName: "option_" + modelData.source
            width: options.width
            height: 56
            radius: 12
            color: rowArea.pressed ? Qt.rgba(0, 0, 0, 0.08) : rowArea.containsMouse ? Qt.rgba(0, 0, 0, 0.04) : "transparent"
            Row {
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                spacing: 16
                AppIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: modelData.icon
                    size: 24
                    color: Theme.accent
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: modelData.label
                    font.family: Theme.fontFamily
                    font.pixelSize: 16
                    color: options.textColor
                }
            }
            MouseArea {
                id: rowArea
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: options.selected(modelData.source)
            }
        }
    }
}
