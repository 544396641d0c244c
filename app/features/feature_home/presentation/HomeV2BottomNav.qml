import QtQuick
import Lunaveo

// The narrow counterpart of the side navigation: a floating bar of five
// destinations (downloads left out) with a highlight pill behind the
// selected one; the first destination sits at the right in Persian. Nothing
// on the assistant tab. (This desktop shell always shows the side
// navigation, so the bar is not placed.)
Item {
    id: nav
    objectName: "HomeV2BottomNav"
    property BottomAppBarController controller: null
    readonly property int tab: controller ? controller.selectedTab : 0
    readonly property var destinations: HomeViewRules.shownDestinations()
    readonly property int position: HomeViewRules.selectedPosition(tab)
    readonly property bool rightToLeft: true
    readonly property real innerWidth: bar.width - 16
    readonly property real pillWidth: innerWidth / (destinations.length + 0.5)
    readonly property real alignment: HomeViewRules.pillAlignment(position, destinations.length, rightToLeft)
    readonly property bool compact: controller ? controller.isCompact : false

    visible: tab !== 5
    implicitHeight: visible ? 70 + 6 : 0
    height: implicitHeight

    Rectangle {
        id: bar
        objectName: "bottomNavBar"
        x: 14
        width: parent.width - 28
        height: 70
        radius: 34
        color: Qt.rgba(0.08, 0.08, 0.1, 0.85)
        border.color: Qt.rgba(1, 1, 1, 0.08)
        scale: nav.compact ? 0.93 : 1
        transform: Translate { y: nav.compact ? 0.04 * bar.height : 0 }
        Behavior on scale { NumberAnimation { duration: AppMotion.duration(260) } }

        Rectangle {
            id: pill
            objectName: "highlightPill"
            width: nav.pillWidth
            height: 46
            radius: 23
            y: (parent.height - height) / 2
            // -1 is the left edge of the inner area, +1 its right edge.
            x: 8 + (nav.innerWidth - width) * (nav.alignment + 1) / 2
            color: Qt.rgba(0.93, 0.1, 0.48, 0.22)
            Behavior on x { NumberAnimation { duration: AppMotion.duration(520); easing.type: Easing.OutBack } }
        }

        Row {
            x: 8
            width: nav.innerWidth
            height: parent.height
            layoutDirection: nav.rightToLeft ? Qt.RightToLeft : Qt.LeftToRight
            Repeater {
                model: nav.destinations
                delegate: Item {
                    required property var modelData
                    required property int index
                    readonly property bool selected: index === nav.position
                    objectName: "navItem" + modelData.tab
                    width: nav.innerWidth / nav.destinations.length
                    height: parent.height
                    Column {
                        anchors.centerIn: parent
                        spacing: 2
                        AppIcon {
                            anchors.horizontalCenter: parent.horizontalCenter
                            name: parent.parent.selected ? parent.parent.modelData.selectedIcon : parent.parent.modelData.icon
                            size: 22
                            scale: parent.parent.selected ? 1 : 0.92
                            color: parent.parent.selected ? "white" : "#8A8D98"
                            Behavior on scale { NumberAnimation { duration: AppMotion.duration(240) } }
                        }
                        Text {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: parent.parent.modelData.label
                            textFormat: Text.PlainText
                            font.family: Theme.fontFamily
                            font.pixelSize: 10
                            font.bold: parent.parent.selected
                            fontSizeMode: Text.HorizontalFit
                            color: parent.parent.selected ? "white" : "#8A8D98"
                        }
                    }
                    TapHandler {
                        onTapped: if (nav.controller) nav.controller.selectTab(modelData.tab)
                    }
                }
            }
        }
    }
}
