import QtQuick

// The dark screen with the icon and the name that covers the window until
// the app has drawn its own splash screen.
Rectangle {
    id: overlay
    anchors.fill: parent
    color: Qt.rgba(8 / 255, 8 / 255, 12 / 255, 1)

    Image {
        id: icon
        objectName: "splashIcon"
        // A texture of its own: the first picture in the shared atlas
        // would allocate the whole atlas before the app needs it.
        source: "image://standalone/host/lunaveo.svg"
        width: 88
        height: 88
        sourceSize: Qt.size(176, 176)
        fillMode: Image.PreserveAspectFit
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.verticalCenter: parent.verticalCenter
        anchors.verticalCenterOffset: -24
    }

    Text {
        id: label
        objectName: "splashLabel"
        text: "Lunaveo"
        color: "white"
        font.pixelSize: 28
        font.bold: true
        horizontalAlignment: Text.AlignHCenter
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: icon.bottom
        anchors.topMargin: 16
    }
}
