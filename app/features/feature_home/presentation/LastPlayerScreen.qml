import QtQuick
import Lunaveo

// The watch history: what was played on this machine, newest first. Signed
// out, the login view; above 600 the settings shell with a summary and a
// grid of cards; else one column of cards on a gradient.
Rectangle {
    id: screen
    objectName: "lastPlayerScreen"
    property var page: ({})
    readonly property bool wide: controller.wide(width)
    readonly property int count: controller.cards.count
    color: "#0A0A0A"
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    focus: true

    LastPlayerScreenController {
        id: controller
        page: screen.page
    }
    Component.onCompleted: FirstFrameGate.releaseAfterFirstFrame(screen)
    Keys.onEscapePressed: Router.back()

    component EmptyHistory: Column {
        property real iconSize: 100
        objectName: "historyEmpty"
        spacing: 10
        AppIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "history"
            size: parent.iconSize
            color: Qt.rgba(1, 1, 1, 0.35)
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "تاریخچه خالی است"
            color: "white"
            font.family: Theme.fontFamily
            font.pixelSize: 18
            font.bold: true
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "شما هنوز فیلمی مشاهده نکرده‌اید"
            color: Qt.rgba(1, 1, 1, 0.6)
            font.family: Theme.fontFamily
            font.pixelSize: 14
        }
    }

    LoginRequiredView {
        anchors.fill: parent
        visible: !controller.loggedIn
        title: "ورود به حساب کاربری"
        message: "برای مشاهده ادامه تماشا ابتدا وارد حساب کاربری خود شوید."
        buttonKey: "history_login_button"
    }

    // --- narrow ------------------------------------------------------------
    Rectangle {
        objectName: "historyMobile"
        anchors.fill: parent
        visible: controller.loggedIn && !screen.wide
        gradient: Gradient {
            GradientStop { position: 0; color: "#1A1220" }
            GradientStop { position: 1; color: "#0A0A0A" }
        }
        EmptyHistory {
            anchors.centerIn: parent
            visible: screen.count === 0
            iconSize: screen.width / 4
        }
        ListView {
            id: mobileList
            anchors.fill: parent
            anchors.margins: 16
            anchors.topMargin: 72
            visible: screen.count > 0
            spacing: 16
            clip: true
            model: controller.cards
            // The list's header does not take the page's mirroring: it is
            // laid out right to left by hand, at the reading start.
            header: Column {
                width: mobileList.width
                bottomPadding: 16
                spacing: 4
                LayoutMirroring.enabled: false
                LayoutMirroring.childrenInherit: true
                Row {
                    anchors.right: parent.right
                    layoutDirection: Qt.RightToLeft
                    spacing: 8
                    AppIcon { name: "history"; size: 24; color: Theme.accent }
                    Text {
                        text: "تاریخچه پخش"
                        color: "white"
                        font.family: Theme.fontFamily
                        font.pixelSize: 20
                        font.bold: true
                    }
                }
                Text {
                    anchors.right: parent.right
                    text: "فیلم‌هایی که اخیراً مشاهده کرده‌اید"
                    color: Qt.rgba(1, 1, 1, 0.6)
                    font.family: Theme.fontFamily
                    font.pixelSize: 13
                }
            }
            delegate: HistoryCard {
                required property int index
                required property var model
                title: model.title
                imageUrl: model.imageUrl
                positionText: model.positionText
                durationText: model.durationText
                progress: model.progress
                width: mobileList.width
                height: width / 1.6
                onOpened: controller.open(index)
                onRemoved: controller.remove(index)
            }
        }
        // The page is mirrored: its left anchor is the window's right edge.
        AppBackButton {
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.margins: 20
            onBack: Router.back()
        }
    }

    // --- wide --------------------------------------------------------------
    SettingsDesktopShell {
        objectName: "historyDesktop"
        anchors.fill: parent
        visible: controller.loggedIn && screen.wide
        section: 5 // the history section
        title: "تاریخچه تماشا"
        subtitle: "فیلم‌ها و قسمت‌هایی که نیمه‌کاره مانده‌اند"
        maxWidth: 1120

        Item {
            width: parent.width
            height: 260
            visible: screen.count === 0
            EmptyHistory { anchors.centerIn: parent }
        }
        SettingsDesktopPanel {
            id: summaryPanel
            objectName: "historySummary"
            width: parent.width
            visible: screen.count > 0
            padding: 20
            Item {
                width: summaryPanel.width - 2 * summaryPanel.padding
                height: 56
                Rectangle {
                    id: summaryIcon
                    anchors.left: parent.left
                    width: 48
                    height: 48
                    radius: 12
                    anchors.verticalCenter: parent.verticalCenter
                    color: Qt.rgba(0.29, 0.55, 1, 0.16)
                    AppIcon { anchors.centerIn: parent; name: "history"; size: 24; color: "#4B8DFF" }
                }
                Column {
                    anchors.left: summaryIcon.right
                    anchors.leftMargin: 14
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 4
                    Text {
                        objectName: "historySummaryTitle"
                        text: screen.count, controller.summaryTitle()
                        color: "white"
                        font.family: Theme.fontFamily
                        font.pixelSize: 16
                        font.bold: true
                    }
                    Text {
                        text: "از همان‌جایی که رها کردید ادامه دهید."
                        color: Qt.rgba(1, 1, 1, 0.6)
                        font.family: Theme.fontFamily
                        font.pixelSize: 13
                    }
                }
                SettingsDesktopStatusPill {
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    active: true
                    label: screen.count, controller.summaryPill()
                }
            }
        }
        Item { width: 1; height: 16; visible: screen.count > 0 }
        GridView {
            id: historyGrid
            objectName: "historyGrid"
            readonly property int columns: controller.gridColumns(width)
            width: parent.width
            visible: screen.count > 0
            interactive: false
            cellWidth: width / columns
            cellHeight: cellWidth / 1.1
            height: Math.ceil(screen.count / columns) * cellHeight
            model: controller.cards
            delegate: Item {
                id: cell
                required property int index
                required property var model
                width: historyGrid.cellWidth
                height: historyGrid.cellHeight
                HistoryCard {
                    anchors.fill: parent
                    anchors.margins: 7
                    title: cell.model.title
                    imageUrl: cell.model.imageUrl
                    positionText: cell.model.positionText
                    durationText: cell.model.durationText
                    progress: cell.model.progress
                    onOpened: controller.open(cell.index)
                    onRemoved: controller.remove(cell.index)
                }
            }
        }
    }
}
