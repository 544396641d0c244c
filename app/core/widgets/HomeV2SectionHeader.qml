import QtQuick
import Lunaveo

// A section's title line with an optional action link, inset by the page
// margin; laid out left to right inside the v2 home.
Item {
    id: header
    property string title: ""
    property var metrics: HomeV2WideLayoutScope.metrics
    property real titleSize: -1
    property bool hasAction: false
    property string actionLabel: ""
    property color actionColor: "#E50914"
    property bool showArrow: false
    signal action()

    width: parent ? parent.width : 0
    implicitHeight: Math.max(titleText.implicitHeight, 24) + 8 + 12

    Text {
        id: titleText
        x: header.metrics.horizontalPadding
        y: 8
        width: parent.width - x - actionArea.width - header.metrics.horizontalPadding
        text: header.title
        textFormat: Text.PlainText
        font.family: Theme.fontFamily
        font.pixelSize: header.titleSize > 0 ? header.titleSize : header.metrics.sectionTitleSize
        font.bold: true
        color: "white"
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignLeft
    }

    DsPressable {
        id: actionArea
        visible: header.hasAction
        anchors.right: parent.right
        anchors.rightMargin: header.metrics.horizontalPadding - 4
        y: 8
        width: visible ? actionRow.implicitWidth : 0
        height: Math.max(titleText.implicitHeight, 24)
        pressedScale: 0.94
        duration: 140
        onTapped: header.action()
        Row {
            id: actionRow
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: header.actionLabel
                textFormat: Text.PlainText
                font.family: Theme.fontFamily
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: header.actionColor
            }
            AppIcon {
                visible: header.showArrow
                anchors.verticalCenter: parent.verticalCenter
                name: "chevron_right"
                size: 22
                color: header.actionColor
            }
        }
    }
}
