import QtQuick
import Lunaveo

// The footer of a list that loads more when pulled past its end: what
// pulling does, or a spinner while loading. `status`: 0 idle, 1 can-load,
// 2 loading, 3 failed, 4 no more.
Item {
    id: footer
    objectName: "RefreshCustomWidget"
    property int status: 0

    width: parent ? parent.width : 0
    height: 60

    Text {
        objectName: "footerText"
        anchors.centerIn: parent
        visible: footer.status !== 2
        text: LoadFooterTexts.pullFooter(footer.status)
        textFormat: Text.PlainText
        font.family: Theme.fontFamily
        font.pixelSize: 14
        color: "#9A9DA8"
    }
    TwoColourLoader {
        anchors.centerIn: parent
        visible: footer.status === 2
        dotSize: 6
    }
}
