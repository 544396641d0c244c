import QtQuick
import Lunaveo

// The title row of the downloads tab: the heading at the start, the app's
// name and icon at the end.
Item {
    id: header
    implicitHeight: 30

    Text {
        objectName: "downloadsHeading"
        anchors.verticalCenter: parent.verticalCenter
        anchors.left: parent.left
        text: "دانلود ها"
        textFormat: Text.PlainText
        font.family: Theme.fontFamily
        font.pixelSize: 20
        font.bold: true
        color: Theme.text
    }

    Row {
        objectName: "downloadsBrand"
        anchors.verticalCenter: parent.verticalCenter
        anchors.right: parent.right
        spacing: 6
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: "Lunaveo!؟"
            textFormat: Text.PlainText
            font.family: Theme.fontFamily
            font.pixelSize: 16
            color: Theme.text
        }
        Image {
            anchors.verticalCenter: parent.verticalCenter
            source: "qrc:/Lunaveo/assets/images/icon.png"
            height: 30
            width: 30
            fillMode: Image.PreserveAspectFit
            sourceSize.height: 60
        }
    }
}
