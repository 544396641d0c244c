import QtQuick
import Lunaveo

// The error of a party sheet or the join page: a dark red box with a red
// accent border, the error icon and the text right-aligned.
Rectangle {
    id: box
    property string text: ""
    objectName: "partyErrorBox"
    width: parent ? parent.width : 0
    height: row.implicitHeight + 24
    radius: 12
    color: "#3A1014"
    border.color: "#FF5252"
    border.width: 1
    Row {
        id: row
        x: 12
        y: 12
        width: parent.width - 24
        spacing: 8
        AppIcon { id: icon; name: "error_outline"; size: 20; color: "#FF5252" }
        MyText {
            objectName: "partyErrorText"
            width: parent.width - icon.width - 8
            text: box.text
            size: 13
            color: "#FF5252"
            wrapMode: Text.WordWrap
        }
    }
}
