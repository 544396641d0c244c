import QtQuick
import Lunaveo

// The release notes under the header "یادداشت انتشار".
Rectangle {
    id: card
    property string notes: ""

    implicitHeight: column.implicitHeight + 32
    radius: 16
    color: Theme.raisedSurface
    border.width: 1
    border.color: Qt.rgba(1, 1, 1, 0.06)
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    Column {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 16
        spacing: 8
        Row {
            // The start of the line: the right side, right to left.
            anchors.left: parent.left
            spacing: 8
            AppIcon { name: "notes"; size: 18; color: Theme.accent; anchors.verticalCenter: parent.verticalCenter }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "یادداشت انتشار"
                font: Theme.titleMedium.font
                color: Theme.text
            }
        }
        Text {
            objectName: "releaseNotes"
            width: parent.width
            text: card.notes
            font: Theme.bodyMedium.font
            color: Theme.secondaryText
            wrapMode: Text.WordWrap
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignLeft
        }
    }
}
