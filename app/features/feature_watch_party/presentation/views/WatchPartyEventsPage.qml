import QtQuick
import QtQuick.Controls.Basic
import Lunaveo

// The service's scheduled watch-party events and the public rooms, in two
// tabs under the quick-access bar; right to left, the lists at most 720 wide.
Rectangle {
    id: screen
    property var page: ({})
    readonly property real columnWidth: Math.min(width - 32, 720)

    objectName: "watchPartyEventsPage"
    color: Theme.background
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    focus: true
    Keys.onEscapePressed: Router.back()
    Component.onCompleted: FirstFrameGate.releaseAfterFirstFrame(screen)

    WatchPartyEventsPageState {
        id: pageState
        page: screen.page
        currentTab: tabs.currentIndex
    }

    // --- private views ---------------------------------------------------------

    component SectionHeader: Row {
        property string icon: ""
        property string label: ""
        spacing: 8
        height: 40
        AppIcon { anchors.verticalCenter: parent.verticalCenter; name: parent.icon; size: 20; color: Theme.accent }
        MyText { anchors.verticalCenter: parent.verticalCenter; text: parent.label; size: 15; fontWeight: Font.Bold; color: "white" }
    }

    component SoftActionTile: Rectangle {
        id: soft
        property string icon: ""
        property string label: ""
        signal tapped()
        height: 72
        radius: 14
        color: softHover.hovered ? Qt.rgba(1, 1, 1, 0.09) : Qt.rgba(1, 1, 1, 0.05)
        border.color: activeFocus ? Theme.accent : "transparent"
        border.width: Theme.focusBorderWidth
        activeFocusOnTab: true
        Keys.onReturnPressed: soft.tapped()
        Keys.onSpacePressed: soft.tapped()
        Row {
            anchors.fill: parent
            anchors.margins: 12
            spacing: 10
            AppIcon { anchors.verticalCenter: parent.verticalCenter; name: soft.icon; size: 24; color: Theme.accent }
            MyText {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 34
                text: soft.label
                size: 13
                color: "white"
                maxLines: 2
                wrapMode: Text.WordWrap
            }
        }
        HoverHandler { id: softHover; cursorShape: Qt.PointingHandCursor }
        TapHandler { onTapped: soft.tapped() }
    }

    component QuickAccessBar: Column {
        id: quick
        property var controller
        spacing: 10
        DsButton {
            objectName: "continueActiveButton"
            visible: quick.controller.hasActiveParty
            width: parent.width
            expand: true
            label: "ادامه اتاق (" + quick.controller.activeInviteCode + ")"
            icon: "play_arrow"
            activeFocusOnTab: true
            Keys.onReturnPressed: clicked()
            onClicked: quick.controller.continueActive()
        }
        Row {
            width: parent.width
            spacing: 10
            SoftActionTile {
                objectName: "quickJoinByCode"
                width: (parent.width - 10) / 2
                icon: "login"
                label: "پیوستن با کد"
                onTapped: quick.controller.openJoinPage()
            }
            SoftActionTile {
                objectName: "quickChooseFilm"
                width: (parent.width - 10) / 2
                icon: "movie"
                label: "انتخاب فیلم"
                onTapped: quick.controller.chooseTitle()
            }
        }
    }

    component EmptyState: Column {
        id: empty
        property var lines: []
        property string icon: "event"
        spacing: 8
        AppIcon { anchors.horizontalCenter: parent.horizontalCenter; name: empty.icon; size: 44; color: Theme.secondaryText }
        Repeater {
            model: empty.lines
            MyText {
                required property string modelData
                required property int index
                width: empty.width
                text: modelData
                size: index === 0 ? 15 : 13
                color: index === 0 ? "white" : Theme.secondaryText
                textAlign: Text.AlignHCenter
                wrapMode: Text.WordWrap
            }
        }
    }

    component ErrorRetry: Column {
        id: failure
        property string text: ""
        signal retry()
        spacing: 12
        AppIcon { anchors.horizontalCenter: parent.horizontalCenter; name: "error_outline"; size: 44; color: "#FF5252" }
        MyText { width: failure.width; text: failure.text; size: 14; color: "white"; textAlign: Text.AlignHCenter; wrapMode: Text.WordWrap }
        DsButton {
            objectName: "retryEventsButton"
            anchors.horizontalCenter: parent.horizontalCenter
            label: "تلاش دوباره"
            icon: "refresh"
            activeFocusOnTab: true
            Keys.onReturnPressed: clicked()
            onClicked: failure.retry()
        }
    }

    component ChooseTitleTile: SheetActionTile {
        property var controller
        icon: "movie"
        accent: "#FF9800"
        onTapped: controller.chooseTitle()
    }

    // One event or room.
    component EventCard: Rectangle {
        id: card
        property var controller
        required property int index
        required property string eventId
        required property string title
        required property string description
        required property string coverUrl
        required property bool isRoom
        required property string activity
        required property bool showBadge
        required property string badgeLabel
        required property string countdown
        required property string memberLine
        required property int action
        required property string actionLabel
        required property bool reminderPending
        readonly property int tab: isRoom ? 1 : 0
        readonly property color statusColor: activity === "ended" ? "#9E9E9E"
                                             : activity === "empty" ? "#FF9800"
                                             : activity === "inactive" ? "#FFC107" : "#F44336"

        objectName: "eventCard_" + eventId
        width: ListView.view ? ListView.view.width : 0
        height: cardColumn.implicitHeight + 24
        radius: 16
        color: Theme.surface
        opacity: activity === "ended" ? 0.85 : 1
        border.width: 1
        border.color: activity === "live" ? Qt.rgba(0.96, 0.26, 0.21, 0.55) : Qt.rgba(1, 1, 1, 0.06)

        Column {
            id: cardColumn
            x: 12
            y: 12
            width: parent.width - 24
            spacing: 10

            Rectangle {
                objectName: "eventCover"
                visible: card.coverUrl.length > 0
                width: parent.width
                height: width / 2.2857142857142856
                radius: 12
                color: Qt.rgba(1, 1, 1, 0.05)
                clip: true
                AppIcon { anchors.centerIn: parent; name: "broken_image"; size: 36; color: Theme.secondaryText }
                CustomCachedImage {
                    anchors.fill: parent
                    imageUrl: card.coverUrl
                    fit: Image.PreserveAspectCrop
                    borderRadius: 12
                }
            }
            Item {
                width: parent.width
                height: 32
                Row {
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 6
                    Rectangle {
                        objectName: "statusBadge"
                        visible: card.showBadge
                        height: 26
                        width: badgeRow.implicitWidth + 16
                        radius: 13
                        color: Qt.rgba(card.statusColor.r, card.statusColor.g, card.statusColor.b, 0.16)
                        Row {
                            id: badgeRow
                            anchors.centerIn: parent
                            spacing: 6
                            Rectangle { anchors.verticalCenter: parent.verticalCenter; width: 8; height: 8; radius: 4; color: card.statusColor }
                            MyText { anchors.verticalCenter: parent.verticalCenter; text: card.badgeLabel; size: 12; color: "white" }
                        }
                    }
                    Rectangle {
                        objectName: "countdownChip"
                        visible: !card.showBadge
                        height: 26
                        width: countdownText.implicitWidth + 16
                        radius: 13
                        color: Qt.rgba(1, 1, 1, 0.08)
                        MyText { id: countdownText; anchors.centerIn: parent; text: card.countdown; size: 12; color: "white" }
                    }
                    ToolButton {
                        objectName: "shareButton"
                        width: 32
                        height: 32
                        contentItem: AppIcon { name: "share"; size: 18; color: Theme.secondaryText }
                        background: Item {}
                        ToolTip.visible: hovered
                        ToolTip.text: "اشتراک"
                        onClicked: card.controller.share(card.tab, card.index)
                    }
                }
                MyText {
                    objectName: "memberLine"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: card.memberLine
                    size: 12
                    color: Theme.secondaryText
                }
            }
            MyText { width: parent.width; text: card.title; size: 16; fontWeight: Font.Bold; color: "white"; wrapMode: Text.WordWrap }
            MyText {
                visible: card.description.length > 0
                width: parent.width
                text: card.description
                size: 13
                color: Theme.secondaryText
                wrapMode: Text.WordWrap
                maxLines: 4
            }
            Item {
                objectName: "mainAction"
                // EventCardAction: join 0, createRoom 1, reminder 2, none 3.
                visible: card.action !== 3
                width: parent.width
                height: 48
                DsButton {
                    objectName: "mainActionButton"
                    anchors.fill: parent
                    expand: true
                    variant: card.action === 2 ? "secondary" : "primary"
                    label: card.actionLabel
                    icon: card.action === 2 ? (card.reminderPending ? "" : "notifications") : (card.action === 1 ? "add" : "login")
                    actionable: !card.reminderPending
                    activeFocusOnTab: true
                    Keys.onReturnPressed: clicked()
                    onClicked: card.controller.runMainAction(card.tab, card.index)
                }
                ProgressRing {
                    objectName: "reminderProgress"
                    visible: card.reminderPending
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.left: parent.left
                    anchors.leftMargin: 16
                    width: 16
                    height: 16
                    lineWidth: 2
                }
            }
            Row {
                width: parent.width
                spacing: 10
                SoftActionTile {
                    width: (parent.width - 10) / 2
                    height: 48
                    icon: "movie"
                    label: "صفحه فیلم"
                    onTapped: card.controller.openContentPage(card.tab, card.index)
                }
                SoftActionTile {
                    width: (parent.width - 10) / 2
                    height: 48
                    icon: "share"
                    label: "اشتراک لینک"
                    onTapped: card.controller.share(card.tab, card.index)
                }
            }
        }
    }

    // --- layout ---------------------------------------------------------------

    Rectangle {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        height: 56
        color: Theme.surface
        ToolButton {
            id: backButton
            objectName: "backButton"
            anchors.left: parent.left
            anchors.leftMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            contentItem: AppIcon { name: "arrow_forward"; size: 24; color: Theme.text }
            background: Item {}
            onClicked: Router.back()
        }
        MyText {
            anchors.left: backButton.right
            anchors.leftMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            text: "رویدادهای تماشای گروهی"
            color: "white"
            size: 16
            fontWeight: Font.Bold
        }
        Row {
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            ToolButton {
                objectName: "refreshButton"
                contentItem: AppIcon { name: "refresh"; size: 22; color: Theme.text }
                background: Item {}
                ToolTip.visible: hovered
                ToolTip.text: "بروزرسانی"
                onClicked: pageState.refresh()
            }
            ToolButton {
                objectName: "joinByCodeButton"
                contentItem: AppIcon { name: "login"; size: 22; color: Theme.text }
                background: Item {}
                ToolTip.visible: hovered
                ToolTip.text: "پیوستن با کد"
                onClicked: pageState.openJoinPage()
            }
        }
    }
    TabBar {
        id: tabs
        objectName: "eventsTabs"
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        background: Rectangle { color: Theme.surface }
        TabButton {
            objectName: "eventsTab"
            text: "رویدادها"
            contentItem: MyText { text: parent.text; size: 14; fontWeight: Font.Medium; textAlign: Text.AlignHCenter; color: tabs.currentIndex === 0 ? "white" : Theme.secondaryText }
            background: Rectangle {
                color: "transparent"
                Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 2; color: tabs.currentIndex === 0 ? Theme.accent : "transparent" }
            }
        }
        TabButton {
            objectName: "roomsTab"
            text: "اتاق‌های عمومی"
            contentItem: MyText { text: parent.text; size: 14; fontWeight: Font.Medium; textAlign: Text.AlignHCenter; color: tabs.currentIndex === 1 ? "white" : Theme.secondaryText }
            background: Rectangle {
                color: "transparent"
                Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 2; color: tabs.currentIndex === 1 ? Theme.accent : "transparent" }
            }
        }
    }
    QuickAccessBar {
        id: quickBar
        controller: pageState
        objectName: "quickAccessBar"
        anchors.top: tabs.bottom
        anchors.topMargin: 12
        anchors.horizontalCenter: parent.horizontalCenter
        width: screen.columnWidth
    }

    Item {
        id: pages
        anchors.top: quickBar.bottom
        anchors.topMargin: 12
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
    }

    // The events tab.
    Item {
        objectName: "eventsPane"
        visible: tabs.currentIndex === 0
        anchors.fill: pages
        ProgressRing { visible: pageState.eventsLoading; anchors.centerIn: parent; width: 36; height: 36 }
        ErrorRetry {
            objectName: "eventsError"
            visible: !pageState.eventsLoading && pageState.eventsError.length > 0
            anchors.centerIn: parent
            width: screen.columnWidth
            text: pageState.eventsError
            onRetry: pageState.retryEvents()
        }
        EmptyState {
            objectName: "eventsEmpty"
            visible: !pageState.eventsLoading && pageState.eventsError.length === 0 && eventsList.count === 0
            anchors.centerIn: parent
            width: screen.columnWidth
            lines: ["فعلاً رویدادی برنامه‌ریزی نشده است.", "به‌زودی سر بزنید!"]
        }
        ListView {
            id: eventsList
            objectName: "eventsList"
            visible: !pageState.eventsLoading && pageState.eventsError.length === 0 && count > 0
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            anchors.horizontalCenter: parent.horizontalCenter
            width: screen.columnWidth
            spacing: 12
            clip: true
            model: pageState.events
            delegate: EventCard { controller: pageState }
            section.property: "section"
            section.delegate: SectionHeader {
                required property string section
                icon: section === "در حال پخش" ? "live_tv" : "schedule"
                label: section
            }
            footer: Item { width: 1; height: 24 }
            onDragEnded: if (verticalOvershoot < -72) pageState.pullToRefresh(0)
        }
    }

    // The public rooms tab.
    Item {
        objectName: "roomsPane"
        visible: tabs.currentIndex === 1
        anchors.fill: pages
        ProgressRing { visible: pageState.roomsLoading && pageState.roomCount === 0; anchors.centerIn: parent; width: 36; height: 36 }
        ListView {
            id: roomsList
            objectName: "roomsList"
            visible: !(pageState.roomsLoading && pageState.roomCount === 0)
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            anchors.horizontalCenter: parent.horizontalCenter
            width: screen.columnWidth
            spacing: 12
            clip: true
            model: pageState.rooms
            delegate: EventCard { controller: pageState }
            header: Column {
                width: screen.columnWidth
                spacing: 10
                bottomPadding: 12
                MyText { objectName: "roomsSummary"; width: parent.width; text: pageState.summaryLine; size: 13; color: Theme.secondaryText }
                Flow {
                    objectName: "roomFilterChips"
                    width: parent.width
                    spacing: 8
                    Repeater {
                        model: pageState.filterLabels
                        Rectangle {
                            required property string modelData
                            required property int index
                            readonly property bool selected: pageState.roomFilter === index
                            objectName: "filterChip_" + index
                            height: 34
                            width: chipText.implicitWidth + 28
                            radius: 17
                            color: selected ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.22) : Qt.rgba(1, 1, 1, 0.06)
                            border.color: selected ? Theme.accent : (activeFocus ? "white" : "transparent")
                            activeFocusOnTab: true
                            Keys.onReturnPressed: pageState.selectFilter(index)
                            Keys.onSpacePressed: pageState.selectFilter(index)
                            MyText { id: chipText; anchors.centerIn: parent; text: parent.modelData; size: 13; color: "white" }
                            TapHandler { onTapped: pageState.selectFilter(parent.index) }
                            HoverHandler { cursorShape: Qt.PointingHandCursor }
                        }
                    }
                }
            }
            footer: Column {
                width: screen.columnWidth
                spacing: 12
                topPadding: 12
                bottomPadding: 24
                EmptyState {
                    objectName: "roomsEmpty"
                    visible: roomsList.count === 0
                    width: parent.width
                    icon: "groups"
                    lines: pageState.emptyFilterLines
                }
                DsButton {
                    objectName: "endedRoomsLink"
                    visible: roomsList.count > 0 && pageState.endedLinkLabel.length > 0
                    anchors.horizontalCenter: parent.horizontalCenter
                    variant: "text"
                    label: pageState.endedLinkLabel
                    activeFocusOnTab: true
                    Keys.onReturnPressed: clicked()
                    onClicked: pageState.selectFilter(3)
                }
                ChooseTitleTile {
                    objectName: "chooseTitleTile"
                    controller: pageState
                    label: roomsList.count > 0 ? "ساخت اتاق عمومی از صفحه فیلم" : "انتخاب فیلم از صفحه اصلی"
                }
            }
            onDragEnded: if (verticalOvershoot < -72) pageState.pullToRefresh(1)
        }
    }
}
