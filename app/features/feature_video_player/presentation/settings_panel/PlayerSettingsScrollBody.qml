import QtQuick
import Lunaveo

// A page's rows in a vertical list that takes only the height it needs (up
// to its parent's) and stops at its ends, 16 in from the sides and bottom.
Flickable {
    id: body
    default property alias rows: column.data
    implicitHeight: column.implicitHeight + 16
    width: parent ? parent.width : 0
    height: parent ? Math.min(implicitHeight, parent.height) : implicitHeight
    contentWidth: width
    contentHeight: column.implicitHeight + 16
    boundsBehavior: Flickable.StopAtBounds
    clip: true
    Column {
        id: column
        x: 16
        width: body.width - 32
    }
}
