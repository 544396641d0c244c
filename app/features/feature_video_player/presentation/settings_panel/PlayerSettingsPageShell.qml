import QtQuick
import Lunaveo

// A page with a footer that stays visible: the rows above it (16 in from
// the sides, 8 from the footer) shrink and scroll when space is short.
Item {
    id: shell
    default property alias rows: column.data
    property Component footer: null

    width: parent ? parent.width : 0
    height: parent ? Math.min(implicitHeight, parent.height) : implicitHeight
    implicitHeight: column.implicitHeight + 8 + footerLoader.height

    Flickable {
        id: flick
        anchors.top: parent.top
        anchors.bottom: footerLoader.top
        width: parent.width
        contentWidth: width
        contentHeight: column.implicitHeight + 8
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        Column {
            id: column
            x: 16
            width: shell.width - 32
        }
    }
    Loader {
        id: footerLoader
        anchors.bottom: parent.bottom
        width: parent.width
        sourceComponent: shell.footer
    }
}
