import QtQuick
import Lunaveo

// The user's AI-token quota: the label in the quota's state colour and, for
// a plan with a positive token limit, a bar of the share left.
Rectangle {
    id: chip
    property string label: ""
    property int remaining: 0
    property int limit: 0
    property bool isLow: false
    property bool isDepleted: false
    readonly property var look: AiLook.chipLook(limit, remaining, isLow, isDepleted)

    implicitHeight: column.implicitHeight + 20
    radius: 12
    color: Qt.rgba(look.color.r, look.color.g, look.color.b, 0.12)
    border.width: 1
    border.color: Qt.rgba(look.color.r, look.color.g, look.color.b, 0.35)

    Column {
        id: column
        x: 12
        y: 10
        width: parent.width - 24
        spacing: 6
        Row {
            width: parent.width
            spacing: 8
            AppIcon {
                id: icon
                name: "token"
                size: 16
                color: chip.look.color
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                objectName: "quotaLabel"
                width: parent.width - icon.width - 8
                anchors.verticalCenter: parent.verticalCenter
                text: chip.label
                textFormat: Text.PlainText
                font.family: Theme.fontFamily
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: chip.look.color
                elide: Text.ElideRight
            }
        }
        Rectangle {
            objectName: "quotaBar"
            visible: chip.look.showBar
            width: parent.width
            height: 4
            radius: 4
            color: AiLook.surfaceContainerHighest
            Rectangle {
                objectName: "quotaBarFill"
                width: parent.width * chip.look.barValue
                height: parent.height
                radius: 4
                color: chip.look.color
            }
        }
    }
}
