import QtQuick
import Lunaveo

// The legacy home's bottom bar: the remote configuration's promotional
// banner (only for "showBanner" exactly "true") over the four fixed items.
// It takes no space on the assistant tab.
Rectangle {
    id: bar
    objectName: "HomeBottomNavigationBar"
    property BottomAppBarController controller: null
    readonly property int tab: controller ? controller.selectedTab : 0
    readonly property var config: controller && controller.config && controller.config.config ? controller.config.config : ({})
    readonly property real barHeight: HomeViewRules.classicBarHeight(tab, config)
    readonly property int selectedItem: HomeViewRules.classicSelectedItem(tab)

    height: barHeight
    visible: barHeight > 0
    color: Theme.surface
    // Right to left, as the rest of the app outside the v2 home body.
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    CustomCachedImage {
        objectName: "classicBanner"
        visible: bar.barHeight > 70
        anchors.left: parent.left
        anchors.right: parent.right
        height: visible ? 100 : 0
        imageUrl: bar.config.BannerPictureUrl ? bar.config.BannerPictureUrl : ""
        fit: Image.Stretch
        TapHandler {
            onTapped: HomeViewRules.openClassicBanner(bar.config)
        }
    }

    Row {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 70
        Repeater {
            model: [
                { label: "خانه", icon: "home" },
                { label: "فیلم و سریال", icon: "movie" },
                { label: "دانلود", icon: "download" },
                { label: "پروفایل", icon: "person" }
            ]
            delegate: Item {
                required property var modelData
                required property int index
                readonly property bool selected: bar.selectedItem === index
                width: bar.width / 4
                height: 70
                Column {
                    anchors.centerIn: parent
                    spacing: 2
                    AppIcon {
                        anchors.horizontalCenter: parent.horizontalCenter
                        name: modelData.icon
                        size: 24
                        color: parent.parent.selected ? Theme.accent : "#616161"
                    }
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: modelData.label
                        textFormat: Text.PlainText
                        font.family: Theme.fontFamily
                        font.pixelSize: parent.parent.selected ? 14 : 12
                        color: parent.parent.selected ? Theme.accent : "#616161"
                    }
                }
                TapHandler {
                    onTapped: if (bar.controller) bar.controller.selectTab(index)
                }
            }
        }
    }
}
