import QtQuick
import QtQuick.Controls.Basic
import Lunaveo

// Tab 1 of the home: the films and series catalogue, a title row, a tab bar
// ("فیلم", "سریال") and the two pages side by side; both stay alive, so
// switching (a tap or a swipe) keeps each page's place and data.
Rectangle {
    id: frame
    objectName: "MovieSeriesPage"
    property var page: ({})
    property alias currentIndex: pages.currentIndex

    color: Theme.background
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    Column {
        id: head
        width: parent.width
        topPadding: 8

        // The page header: the navigation's label for this tab.
        Item {
            objectName: "_MoveisSeriesPageHeader"
            width: parent.width
            height: 40 + 6
            Text {
                x: 16
                width: parent.width - 32
                height: 40
                verticalAlignment: Text.AlignVCenter
                text: "فیلم و سریال"
                textFormat: Text.PlainText
                font.family: Theme.fontFamily
                font.pixelSize: 20
                font.weight: Font.ExtraBold
                color: Theme.dark ? "white" : "#111111"
                horizontalAlignment: Text.AlignLeft
            }
        }

        Row {
            id: tabBar
            objectName: "movieSeriesTabBar"
            width: parent.width
            height: 48
            Repeater {
                model: [{ label: "فیلم", icon: "movie" }, { label: "سریال", icon: "tv" }]
                delegate: DsPressable {
                    required property var modelData
                    required property int index
                    readonly property bool selected: pages.currentIndex === index
                    objectName: "movieSeriesTab" + index
                    width: tabBar.width / 2
                    height: tabBar.height
                    pressedScale: 1
                    onTapped: pages.currentIndex = index
                    Row {
                        anchors.centerIn: parent
                        spacing: 6
                        AppIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: modelData.icon
                            size: 20
                            color: selected ? "white" : "#B3B3B3"
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: modelData.label
                            textFormat: Text.PlainText
                            font.family: "peyda"
                            font.pixelSize: 14
                            font.weight: selected ? 700 : 600
                            color: selected ? "white" : "#B3B3B3"
                        }
                    }
                    Rectangle {
                        objectName: "tabIndicator"
                        visible: selected
                        anchors.bottom: parent.bottom
                        width: parent.width
                        height: 3
                        color: "#D32F2F"
                    }
                }
            }
        }
    }

    SwipeView {
        id: pages
        objectName: "movieSeriesPages"
        anchors.top: head.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true
        currentIndex: 0

        KeepAlivePage {
            MoviesScreen { anchors.fill: parent }
        }
        KeepAlivePage {
            SeriaseScreen { anchors.fill: parent }
        }
    }

    // A page of the swipe view, never unloaded while the other is shown.
    component KeepAlivePage: Item {
        objectName: "_KeepAlivePage"
    }
}
