import QtQuick
import QtQuick.Controls.Basic
import Lunaveo

// The account page, tab 3 of the home shell, right to left. The layout class
// comes from the width the page is given (the shell's content area, else the
// page's own, which fills the window): desktop from 1024, mobile up to 600,
// tablet between.
Rectangle {
    id: screen
    property var page: ({})
    readonly property string layoutClass: controller.layoutClass
    readonly property bool desktop: layoutClass === "desktop"
    readonly property bool mobile: layoutClass === "mobile"
    readonly property real givenWidth: HomeV2WideLayoutScope.hasScope ? HomeV2WideLayoutScope.width : width

    color: Theme.background
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    ProfileScreenController {
        id: controller
        page: screen.page
        availableWidth: screen.givenWidth
    }

    Component.onCompleted: {
        FirstFrameGate.releaseAfterFirstFrame(screen)
        Qt.callLater(controller.firstFrame)
    }

    BusyIndicator {
        objectName: "startGate"
        anchors.centerIn: parent
        visible: !controller.ready
        running: visible
        palette.dark: "#00D9FF"
    }

    component Card: Rectangle {
        radius: 16
        color: Theme.surface
        border.color: Qt.rgba(1, 1, 1, 0.06)
    }

    component Header: Row {
        anchors.left: parent ? parent.left : undefined
        spacing: 8
        Behavior on opacity { NumberAnimation { duration: AppMotion.reduceMotion ? 0 : 300 } }
        AppIcon { name: "person"; size: 26; color: Theme.accent; anchors.verticalCenter: parent.verticalCenter }
        Text {
            text: "پروفایل کاربری"
            font.family: Theme.fontFamily
            font.pixelSize: screen.mobile ? 18 : 22
            font.bold: true
            color: Theme.text
        }
    }

    component UserCard: Column {
        id: user
        readonly property real outer: screen.desktop ? 70 : (screen.mobile ? 45 : 60)
        spacing: 10
        opacity: 0
        scale: 0.8
        Component.onCompleted: appear.start()
        ParallelAnimation {
            id: appear
            NumberAnimation { target: user; property: "opacity"; to: 1; duration: AppMotion.reduceMotion ? 0 : 800 }
            NumberAnimation { target: user; property: "scale"; to: 1; duration: AppMotion.reduceMotion ? 0 : 800 }
        }
        DsPressable {
            objectName: "avatar"
            anchors.horizontalCenter: parent.horizontalCenter
            width: user.outer * 2
            height: user.outer * 2
            onTapped: controller.openPhotoViewer()
            Rectangle {
                width: user.outer * 2
                height: user.outer * 2
                radius: user.outer
                color: Theme.accent
                Rectangle {
                    anchors.centerIn: parent
                    width: (user.outer - 4) * 2
                    height: width
                    radius: width / 2
                    color: Theme.raisedSurface
                    clip: true
                    CustomCachedImage {
                        anchors.fill: parent
                        visible: controller.photoUrl !== ""
                        imageUrl: controller.photoUrl
                        borderRadius: width / 2
                    }
                    AppIcon {
                        anchors.centerIn: parent
                        visible: controller.photoUrl === ""
                        name: "person"
                        size: user.outer * 0.8
                        color: Theme.secondaryText
                    }
                }
            }
        }
        Text {
            objectName: "userName"
            anchors.horizontalCenter: parent.horizontalCenter
            text: controller.userName
            font.family: Theme.fontFamily
            font.pixelSize: 17
            font.bold: true
            color: Theme.text
        }
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: authText.implicitWidth + 24
            height: 28
            radius: 14
            color: Qt.rgba(1, 1, 1, 0.08)
            Text {
                id: authText
                objectName: "userAuth"
                anchors.centerIn: parent
                text: controller.userAuthText
                font.family: Theme.fontFamily
                font.pixelSize: 13
                color: Theme.secondaryText
            }
        }
    }

    component ActiveProfileChip: Rectangle {
        anchors.left: parent ? parent.left : undefined
        visible: controller.activeProfileName !== "" && !screen.desktop
        width: chipText.implicitWidth + 24
        height: visible ? 30 : 0
        radius: 15
        color: Qt.rgba(0, 0.85, 1, 0.12)
        Text {
            id: chipText
            objectName: "activeProfileChip"
            anchors.centerIn: parent
            text: "پروفایل فعال: " + controller.activeProfileName
            font.family: Theme.fontFamily
            font.pixelSize: 13
            color: Theme.text
        }
    }

    component Summary: ProfileSubscriptionSummary {
        summary: controller.summary
        layoutClass: screen.layoutClass
        onRefreshPressed: controller.refreshSubscriptionStatus()
        onGetSubscriptionPressed: controller.getSubscription()
        onCalendarPressed: controller.toggleCalendar()
    }

    component EntryList: Column {
        Repeater {
            model: controller.entries
            delegate: Column {
                required property string key
                required property string title
                required property string icon
                required property bool dividerAfter
                width: parent ? parent.width : 0
                SettingItems {
                    objectName: "entry_" + key
                    width: parent.width
                    icon: parent.icon
                    title: parent.title
                    onActivated: controller.runEntry(parent.key)
                }
                Rectangle {
                    visible: dividerAfter
                    width: parent.width
                    height: visible ? 1 : 0
                    color: Qt.rgba(1, 1, 1, 0.08)
                }
            }
        }
    }

    component Sections: Column {
        id: sectionsColumn
        spacing: 18
        opacity: 0
        Component.onCompleted: sectionsIn.start()
        NumberAnimation { id: sectionsIn; target: sectionsColumn; property: "opacity"; to: 1
                          duration: AppMotion.reduceMotion ? 0 : 1000 }
        Repeater {
            model: controller.sections
            delegate: Column {
                id: section
                required property string key
                required property string title
                required property string icon
                readonly property int columns: screen.desktop ? 3 : 2
                readonly property real gap: screen.desktop ? 16 : 12
                width: parent ? parent.width : 0
                spacing: 10
                objectName: "section_" + key
                Row {
                    anchors.left: parent.left
                    spacing: 8
                    AppIcon { name: section.icon; size: 20; color: Theme.accent }
                    Text {
                        text: section.title
                        font.family: Theme.fontFamily
                        font.pixelSize: 16
                        font.bold: true
                        color: Theme.text
                    }
                }
                Grid {
                    anchors.left: parent.left
                    columns: section.columns
                    spacing: section.gap
                    readonly property real cardWidth: (section.width - (section.columns - 1) * section.gap) / section.columns
                    Repeater {
                        model: controller.sectionCards(section.key)
                        delegate: DsPressable {
                            required property string key
                            required property string title
                            required property string icon
                            objectName: "card_" + key
                            width: parent.cardWidth
                            height: width / (screen.desktop ? 2.8 : 3.0)
                            pressedScale: 0.96
                            duration: 150
                            onTapped: controller.runEntry(key)
                            Card {
                                width: parent.width
                                height: parent.height
                                Row {
                                    anchors.fill: parent
                                    anchors.margins: 12
                                    spacing: 8
                                    AppIcon { name: icon; size: 22; color: Theme.accent; anchors.verticalCenter: parent.verticalCenter }
                                    Text {
                                        width: parent.width - 60
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: title
                                        wrapMode: Text.WordWrap
                                        font.family: Theme.fontFamily
                                        font.pixelSize: 14
                                        font.bold: true
                                        color: Theme.text
                                    }
                                    AppIcon { name: "chevron_left"; size: 18; color: Theme.secondaryText; anchors.verticalCenter: parent.verticalCenter }
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    component Footer: Column {
        id: footer
        objectName: "footer"
        spacing: 12
        opacity: 0
        Component.onCompleted: footerIn.start()
        NumberAnimation { id: footerIn; target: footer; property: "opacity"; to: 1
                          duration: AppMotion.reduceMotion ? 0 : 1200 }
        DsButton {
            objectName: "signOut"
            visible: controller.signedIn
            width: parent.width
            expand: true
            icon: "logout"
            label: "خروج از حساب"
            accent: "#E53935"
            fillLabelColor: "white"
            onClicked: controller.confirmSignOut()
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 6
            AppIcon { name: "info_outline"; size: 16; color: Theme.secondaryText }
            Text {
                objectName: "versionLine"
                // The version keeps its own left-to-right order.
                text: "نسخه: " + String.fromCharCode(0x2066) + controller.versionLabel + String.fromCharCode(0x2069)
                font.family: Theme.fontFamily
                font.pixelSize: 12
                color: Theme.secondaryText
            }
        }
    }

    // The content is made once the start gate opens, so its entrance
    // animations run in view.
    Loader {
        objectName: "pageLoader"
        anchors.fill: parent
        active: controller.ready
        sourceComponent: pageComponent
    }

    Component {
        id: pageComponent
    Flickable {
        id: scroller
        contentWidth: width
        contentHeight: content.height + (controller.v2Mode ? 88 : 24)
        boundsBehavior: Flickable.DragAndOvershootBounds
        clip: true

        Item {
            id: content
            objectName: "pageContent"
            readonly property real maxWidth: screen.desktop ? 1400 : scroller.width
            width: Math.min(scroller.width, maxWidth)
            x: (scroller.width - width) / 2
            height: Math.max(screen.height - 100, (screen.desktop ? wide.height : narrow.height) + 32)
            opacity: 0
            Component.onCompleted: pageIn.start()
            ParallelAnimation {
                id: pageIn
                NumberAnimation { target: content; property: "opacity"; to: 1; duration: AppMotion.reduceMotion ? 0 : 500
                                  easing.type: Easing.InQuad }
            }

            // Mobile and tablet: one column.
            Column {
                id: narrow
                objectName: "narrowLayout"
                visible: !screen.desktop
                x: 16
                y: 16
                width: parent.width - 32
                spacing: 16
                Header {}
                ProfilePromoStrip { width: parent.width; visible: controller.v2Mode }
                ActiveProfileChip {}
                UserCard { width: parent.width }
                Summary { width: parent.width }
                EntryList { visible: screen.mobile; width: parent.width }
                Sections { visible: !screen.mobile; width: parent.width }
                Footer { width: parent.width }
            }

            // Desktop: two cards, 2 : 3.
            Row {
                id: wide
                objectName: "wideLayout"
                visible: screen.desktop
                x: 24
                y: 24
                width: parent.width - 48
                spacing: 24
                Card {
                    width: (wide.width - wide.spacing) * 2 / 5
                    height: firstColumn.height + 48
                    Column {
                        id: firstColumn
                        x: 24; y: 24
                        width: parent.width - 48
                        spacing: 18
                        Header {}
                        ProfilePromoStrip { width: parent.width; visible: controller.v2Mode }
                        UserCard { width: parent.width }
                        Rectangle { width: parent.width; height: 1; color: Qt.rgba(1, 1, 1, 0.08) }
                        Summary { width: parent.width }
                    }
                }
                Card {
                    width: (wide.width - wide.spacing) * 3 / 5
                    height: secondColumn.height + 48
                    Column {
                        id: secondColumn
                        x: 24; y: 24
                        width: parent.width - 48
                        spacing: 18
                        Text {
                            anchors.left: parent.left
                            text: "تنظیمات و عملیات"
                            font.family: Theme.fontFamily
                            font.pixelSize: 20
                            font.bold: true
                            color: Theme.text
                        }
                        Sections { width: parent.width }
                        Footer { width: parent.width }
                    }
                }
            }
        }
    }
    }
}
