import QtQuick
import Lunaveo

// A full-width card around related controls: a faint fill and border,
// corners of 14.
Rectangle {
    id: card
    default property alias content: column.data
    width: parent ? parent.width : 0
    implicitHeight: column.implicitHeight + 24
    height: implicitHeight
    radius: 14
    color: "#0FFFFFFF"
    border.width: 1
    border.color: "#14FFFFFF"
    Column {
        id: column
        x: 12
        y: 12
        width: card.width - 24
        spacing: 6
    }
}
