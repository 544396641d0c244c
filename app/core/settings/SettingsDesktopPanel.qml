import QtQuick
import Lunaveo

// A dark card of a settings page (radius 16): an optional header row (icon
// in a tinted square, title and subtitle, a divider), then the content.
Rectangle {
    id: panel
    // Right to left on any parent.
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    property string title: ""
    property string subtitle: ""
    property string icon: ""
    property color accentColor: "#EE197B"
    property real padding: 16
    default property alias content: body.data

    implicitHeight: column.implicitHeight
    radius: 16
    color: "#15151F"
    border.width: 1
    border.color: Qt.rgba(1, 1, 1, 0.05)

    Column {
        id: column
        width: parent.width
        Item {
            visible: panel.title.length > 0
            width: parent.width
            height: 60
            Row {
                anchors.left: parent.left
                anchors.leftMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                spacing: 12
                Rectangle {
                    visible: panel.icon.length > 0
                    width: 32
                    height: 32
                    radius: 9
                    color: Qt.rgba(panel.accentColor.r, panel.accentColor.g, panel.accentColor.b, 0.12)
                    AppIcon { anchors.centerIn: parent; name: panel.icon; size: 18; color: panel.accentColor }
                }
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    // Both lines start at the same (mirrored) edge.
                    MyText { anchors.left: parent.left; text: panel.title; color: "white"; size: 14; fontWeight: Font.Bold }
                    MyText {
                        anchors.left: parent.left
                        visible: panel.subtitle.length > 0
                        text: panel.subtitle
                        color: "#8A8C95"
                        size: 10
                    }
                }
            }
        }
        Rectangle {
            visible: panel.title.length > 0
            width: parent.width
            height: 1
            color: Qt.rgba(1, 1, 1, 0.06)
        }
        Item {
            id: bodySpace
            // A panel whose content is all hidden ends under its header.
            width: parent.width
            height: body.visibleChildren.length > 0 ? body.childrenRect.height + 2 * panel.padding : 0
        }
    }
    // The content lies beside the column, not in it: hidden by its own
    // space, it could never show again (what it holds would stay hidden).
    Item {
        id: body
        x: panel.padding
        y: bodySpace.y + panel.padding
        width: parent.width - 2 * panel.padding
        height: childrenRect.height
    }
}
