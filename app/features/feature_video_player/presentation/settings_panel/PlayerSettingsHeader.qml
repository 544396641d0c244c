import QtQuick
import Lunaveo

// The panel's header, right to left: back (only with two pages or more,
// else a 12-unit gap), the page's title, and close at the far end.
Item {
    id: header
    property string title: ""
    property bool showBack: false
    signal back()
    signal close()

    implicitHeight: 56
    Row {
        anchors.left: parent.left
        anchors.right: closeButton.left
        anchors.leftMargin: header.showBack ? 4 : 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
        PlayerIconButton {
            objectName: "settingsBack"
            visible: header.showBack
            anchors.verticalCenter: parent.verticalCenter
            compact: true
            icon: "arrow_back"
            tooltip: "بازگشت"
            // The arrow points to the reading direction's start.
            flip: header.LayoutMirroring.enabled
            onTapped: header.back()
        }
        Text {
            objectName: "settingsTitle"
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - (header.showBack ? 40 : 0)
            text: header.title
            color: "white"
            font.pixelSize: 17
            font.bold: true
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignLeft
        }
    }
    PlayerIconButton {
        id: closeButton
        objectName: "settingsClose"
        anchors.right: parent.right
        anchors.rightMargin: 6
        anchors.verticalCenter: parent.verticalCenter
        compact: true
        icon: "close"
        tooltip: "بستن"
        onTapped: header.close()
    }
}
