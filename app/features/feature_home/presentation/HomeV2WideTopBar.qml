import QtQuick
import QtQuick.Controls.Basic
import Lunaveo

// The top bar of the wide v2 home, left to right: the search field, the
// notifications button with its unread dot and the profile button (its
// avatar alone below 760 wide).
Item {
    id: bar
    property QtObject homeController: null
    readonly property bool compact: HomeViewRules.topBarCompact(width)
    readonly property real side: compact ? 16 : 24
    property var face: HomeViewRules.profileFace()
    // The search page's controller, whose text the field edits and follows
    // (text typed here shows on the search page and the reverse); null
    // while none is registered, and the field then keeps its own text.
    readonly property QtObject search: SharedControllers.search
    property alias searchText: field.text

    implicitHeight: 18 + 60 + 14

    AppAppBarActions {
        id: appBarActions
    }

    Connections {
        target: SharedControllers.profileSession
        ignoreUnknownSignals: true
        function onActiveProfileChanged() { bar.face = HomeViewRules.profileFace() }
    }

    Rectangle {
        id: search
        x: bar.side
        y: 18
        width: bar.compact ? bar.width - 2 * bar.side - 18 - 60 - 18 - profile.width
                           : Math.min(680, HomeViewRules.searchFieldWidth(bar.width))
        height: 60
        radius: 12
        color: "#17181D"

        AppIcon {
            id: searchIcon
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            name: "search"
            size: 22
            color: "#9A9DA8"
        }
        TextField {
            id: field
            objectName: "home_wide_search_field"
            anchors.left: searchIcon.right
            anchors.leftMargin: 10
            anchors.right: clear.visible ? clear.left : parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            placeholderText: "جستجوی فیلم، سریال یا بازیگر..."
            placeholderTextColor: "#6B6E78"
            color: "white"
            font.family: Theme.fontFamily
            font.pixelSize: 15
            horizontalAlignment: TextInput.AlignLeft
            background: null
            Component.onCompleted: {
                if (bar.search)
                    text = bar.search.text
            }
            onTextEdited: {
                if (!bar.search)
                    return
                bar.search.setTextWithCursor(text, cursorPosition)
                bar.search.loadSuggestions(text)
            }
            // The search runs, then the search tab shows its results.
            onAccepted: {
                if (bar.search)
                    bar.search.submitSearch(text)
                HomeViewRules.selectTab(6)
            }
            Connections {
                target: bar.search
                function onSearchInputChanged() {
                    if (field.text !== bar.search.text) {
                        field.text = bar.search.text
                        field.cursorPosition = bar.search.cursorPosition
                    }
                }
            }
        }
        ToolButton {
            id: clear
            visible: field.text.trim().length > 0
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            ToolTip.visible: hovered
            ToolTip.text: "پاک کردن جستجو"
            contentItem: AppIcon { name: "close"; size: 20; color: "#9A9DA8" }
            background: null
            onClicked: {
                if (bar.search)
                    bar.search.clearSearchInput()
                else
                    field.text = ""
            }
        }
    }

    // Notifications.
    DsPressable {
        id: bell
        objectName: "home_wide_notifications"
        anchors.right: profile.left
        anchors.rightMargin: 18
        y: 18
        width: 60
        height: 60
        onTapped: appBarActions.openNews()
        Rectangle {
            anchors.fill: parent
            radius: 12
            color: "#17181D"
            AppIcon {
                id: bellIcon
                anchors.centerIn: parent
                name: "notifications_none"
                size: 24
                color: "white"
            }
            Rectangle {
                objectName: "unreadDot"
                visible: bar.homeController ? bar.homeController.hasUnreadNews : false
                width: 7
                height: 7
                radius: 3.5
                color: "#E50914"
                x: bellIcon.x + bellIcon.width - 6
                y: bellIcon.y + 1
            }
        }
        HoverHandler { id: bellHover }
        ToolTip.visible: bellHover.hovered
        ToolTip.text: "اعلان‌ها"
    }

    // Profile.
    DsPressable {
        id: profile
        objectName: "home_wide_profile_button"
        anchors.right: parent.right
        anchors.rightMargin: bar.side
        y: 18
        width: bar.compact ? 60 : Math.min(250, profileRow.implicitWidth + 24)
        height: 60
        onTapped: {
            if (bar.face.loggedIn)
                HomeViewRules.selectTab(3)
            else
                Router.toNamed("/login_screen")
        }
        Rectangle {
            anchors.fill: parent
            radius: 12
            color: "#17181D"
        }
        Row {
            id: profileRow
            x: bar.compact ? (60 - avatar.width) / 2 : 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 12
            Rectangle {
                id: avatar
                readonly property real s: bar.compact ? 38 : 42
                width: s + 4
                height: s + 4
                radius: 13
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: "#EE197B" }
                    GradientStop { position: 1; color: "#7B3FE4" }
                }
                Rectangle {
                    anchors.fill: parent
                    anchors.margins: 2
                    radius: 11
                    color: "#202127"
                    clip: true
                    CustomCachedImage {
                        visible: bar.face.avatarUrl.length > 0
                        anchors.fill: parent
                        imageUrl: bar.face.avatarUrl
                        memCacheWidth: 128
                    }
                    AppIcon {
                        visible: bar.face.avatarUrl.length === 0
                        anchors.centerIn: parent
                        name: bar.face.loggedIn ? "person" : "login"
                        size: avatar.s * 0.58
                        color: "#EE197B"
                    }
                }
            }
            Column {
                visible: !bar.compact
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(Math.max(profileTitle.implicitWidth, profileSubtitle.implicitWidth), 250 - 24 - 46 - 12)
                Text {
                    id: profileTitle
                    width: parent.width
                    text: bar.face.title
                    textFormat: Text.PlainText
                    font.family: Theme.fontFamily
                    font.pixelSize: 14
                    font.bold: true
                    color: "white"
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignRight
                }
                Text {
                    id: profileSubtitle
                    width: parent.width
                    text: bar.face.subtitle
                    textFormat: Text.PlainText
                    font.family: Theme.fontFamily
                    font.pixelSize: 12
                    color: "#9A9DA8"
                    elide: Text.ElideRight
                    horizontalAlignment: bar.face.subtitleLeftToRight ? Text.AlignLeft : Text.AlignRight
                    LayoutMirroring.enabled: false
                }
            }
        }
    }
}
