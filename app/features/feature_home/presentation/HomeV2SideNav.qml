import QtQuick
import Lunaveo

// The v2 home's side navigation, laid out left to right: the brand, the
// scrolling items and, pinned below, the settings item. Collapsed it shows
// icons only, each with its label as a tooltip.
Rectangle {
    id: nav
    objectName: "home_v2_side_nav"
    property bool collapsed: false
    // The shell's controller: tab selection and the gated pages.
    property HomeScreenController shell: null
    readonly property int selectedTab: shell && shell.bottomController ? shell.bottomController.selectedTab : 0
    readonly property string selectedId: HomeViewRules.sideNavSelectedItem(selectedTab)

    color: "#0F0F12"
    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true

    function select(tab) {
        if (shell && shell.bottomController)
            shell.bottomController.selectTab(tab)
    }

    Rectangle {
        anchors.right: parent.right
        width: 1
        height: parent.height
        color: "#14FFFFFF"
    }

    // The brand.
    Row {
        id: brand
        objectName: "sideNavBrand"
        x: nav.collapsed ? (nav.width - 42) / 2 : 20
        y: 24
        spacing: 12
        Image {
            width: 42
            height: 42
            source: "qrc:/Lunaveo/assets/images/icon.png"
            fillMode: Image.PreserveAspectFit
        }
        Text {
            visible: !nav.collapsed
            anchors.verticalCenter: parent.verticalCenter
            width: nav.width - 20 - 42 - 12 - 16
            text: "Lunaveo"
            textFormat: Text.PlainText
            font.family: Theme.designFontFamily
            font.pixelSize: 27
            font.weight: Font.ExtraBold
            color: "white"
            elide: Text.ElideRight
        }
    }

    Flickable {
        id: items
        anchors.top: brand.bottom
        anchors.topMargin: nav.collapsed ? 24 : 34
        anchors.bottom: pinned.top
        width: parent.width
        contentHeight: column.height
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: column
            width: parent.width
            spacing: 4
            HomeV2SideNavItem { itemId: "home"; label: "خانه"; icon: "home"; navigation: nav; onTapped: nav.select(0) }
            HomeV2SideNavItem { itemId: "explore"; label: "کاوش"; icon: "explore"; navigation: nav; onTapped: nav.select(6) }
            HomeV2SideNavItem {
                itemId: "favourites"; label: "علاقه‌مندی‌ها"; icon: "favorite_border"; navigation: nav
                onTapped: if (nav.shell) nav.shell.openFavourites()
            }
            HomeV2SideNavItem { itemId: "genres"; label: "دسته‌بندی‌ها"; icon: "category"; navigation: nav; onTapped: nav.select(4) }
            Rectangle { objectName: "_SideNavDivider"; width: parent.width - 32; x: 16; height: 1; color: "#14FFFFFF" }
            HomeV2SideNavItem { itemId: "movies"; label: "فیلم و سریال"; icon: "movie"; navigation: nav; onTapped: nav.select(1) }
            HomeV2SideNavItem {
                itemId: "continue"; label: "ادامه تماشا"; icon: "history"; navigation: nav
                onTapped: if (nav.shell) nav.shell.openWatchHistory()
            }
            HomeV2SideNavItem { itemId: "downloads"; label: "دانلودها"; icon: "download"; navigation: nav; onTapped: nav.select(2) }
        }
    }

    Column {
        id: pinned
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 16
        width: parent.width
        spacing: 4
        Rectangle { width: parent.width - 32; x: 16; height: 1; color: "#14FFFFFF" }
        HomeV2SideNavItem { itemId: "settings"; label: "تنظیمات"; icon: "settings"; navigation: nav; onTapped: nav.select(7) }
    }
}
