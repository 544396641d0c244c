import QtQuick
import QtQuick.Layouts
import Lunaveo

// The page of "/home": once the app's start-up is over, the eight home tabs
// in one lazy stack, with the side navigation at the left (v2) or the
// classic bars (legacy). Every page inside the v2 shell measures the content
// area right of the side navigation, published through the wide-layout scope.
Rectangle {
    id: home
    property var page: ({})
    readonly property alias controller: controller
    readonly property int selectedTab: controller.bottomController ? controller.bottomController.selectedTab : 0

    readonly property color background: controller.useV2 ? "#0A0A0A" : Theme.background
    // The window clears to the same colour: the page draws it only while it
    // fades in over another page (each full-window pass costs a frame time
    // under software rendering).
    color: opacity < 1 || !Window.window || !Qt.colorEqual(Window.window.color, background) ? background : "transparent"
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    focus: true

    Component.onCompleted: FirstFrameGate.release()

    HomeScreenController {
        id: controller
        page: home.page
    }

    Keys.onEscapePressed: function(event) { event.accepted = home.back() }
    Keys.onBackPressed: function(event) { event.accepted = home.back() }
    // The shell's back (the mouse's back button) takes the same way.
    function goBack() { back() }
    // Answers whether the back press stayed on the home page.
    function back() {
        if (controller.handleBack()) {
            Router.back()
        }
        return true
    }

    // Start-up still running.
    Item {
        anchors.fill: parent
        visible: !controller.ready
        TwoColourLoader {
            anchors.centerIn: parent
            firstColor: "#00D9FF"
            secondColor: "#5500D9FF"
        }
    }

    HomeV2WideLayoutScope {
        id: scope
        anchors.fill: parent
        visible: controller.ready
        wide: controller.useV2
        scopeWidth: controller.useV2 ? Math.max(0, home.width - sideNav.width) : home.width

        // v2: left to right, side navigation then the tab stack.
        Row {
            anchors.fill: parent
            LayoutMirroring.enabled: false
            LayoutMirroring.childrenInherit: true

            HomeV2SideNav {
                id: sideNav
                visible: controller.useV2
                width: visible ? HomeViewRules.sideNavWidth(collapsed) : 0
                height: parent.height
                collapsed: HomeViewRules.sideNavCollapsed(home.width)
                shell: controller
            }

            Item {
                width: parent.width - sideNav.width
                height: parent.height - (classicBar.visible ? classicBar.height : 0)

                SmartIndexedStack {
                    id: tabs
                    objectName: "homeTabs"
                    anchors.fill: parent
                    currentIndex: home.selectedTab
                    pages: [homeTab, moviesTab, downloadsTab, profileTab, categoriesTab, assistantTab, searchTab, settingsTab]
                }

                HomeHeaderBar {
                    visible: !controller.useV2 && home.selectedTab === 0
                    tabController: home.controller.bottomController
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: parent.top
                }
            }
        }

        HomeBottomNavigationBar {
            id: classicBar
            visible: !controller.useV2
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            controller: home.controller.bottomController
        }

        // The legacy assistant button, at the end side above the bar (the
        // left in right-to-left; anchors are mirrored).
        DsPressable {
            visible: !controller.useV2
            width: 56
            height: 56
            anchors.right: parent.right
            anchors.bottom: classicBar.top
            anchors.margins: 16
            onTapped: controller.openAssistant()
            Rectangle {
                anchors.fill: parent
                radius: 28
                color: Theme.accent
                AppIcon {
                    anchors.centerIn: parent
                    name: "smart_toy"
                    size: 28
                    color: "white"
                }
            }
        }
    }

    Component {
        id: homeTab
        HomeScreenContent {
            homeController: controller.homeController
            useV2: controller.useV2
        }
    }
    Component {
        id: moviesTab
        HomeTabPage { screen: "MovieSeriesPage" }
    }
    Component {
        id: downloadsTab
        HomeTabPage { screen: "DownloadScreen" }
    }
    Component {
        id: profileTab
        HomeTabPage { screen: "ProfileScreen" }
    }
    Component {
        id: categoriesTab
        HomeTabPage { screen: controller.useV2 ? "CategoriesV2Content" : "ZhannerList" }
    }
    Component {
        id: assistantTab
        HomeTabPage { screen: "AiAssistantPage" }
    }
    Component {
        id: searchTab
        HomeTabPage { screen: "SearchPage" }
    }
    Component {
        id: settingsTab
        HomeTabPage { screen: "HomeSettingsScreen" }
    }
}
