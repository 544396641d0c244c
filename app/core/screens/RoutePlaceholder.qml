import QtQuick
import Lunaveo

// The page of a route whose screen is not part of the app yet: the route's
// name on the window background, laid out right to left, with the way back.
Rectangle {
    id: placeholder
    property var page: ({})
    readonly property string routeName: page && page.name ? page.name : ""

    color: Theme.background
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    Component.onCompleted: FirstFrameGate.release()

    AppBackButton {
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.margins: 24
        visible: Router.depth > 1
        onBack: Router.back()
    }

    Text {
        objectName: "routeName"
        anchors.centerIn: parent
        width: parent.width - 48
        text: placeholder.routeName
        textFormat: Text.PlainText
        font: Theme.headlineMedium.font
        color: Theme.headlineMedium.color
        lineHeight: Theme.headlineMedium.lineHeight
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
    }
}
