import QtQuick
import Lunaveo

// A page for routes whose screens are not part of the app yet.
Rectangle {
    property var page: ({})
    color: "#0A0A0A"
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    Component.onCompleted: FirstFrameGate.release()

    Text {
        anchors.centerIn: parent
        text: page && page.name ? page.name : ""
        color: "white"
        font.family: "vazir"
        font.pixelSize: 22
        horizontalAlignment: Text.AlignRight
    }
}
