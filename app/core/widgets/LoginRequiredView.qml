import QtQuick
import Lunaveo

// What a page shows in place of its content when it needs a signed-in user
// and there is none: a lock badge, the page's title and message, and one
// button that opens the login screen. The page supplies the texts and the
// button's key (its objectName).
Rectangle {
    id: view
    property string title: ""
    property string message: ""
    property string buttonKey: ""

    color: Theme.background
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    // Opens the login screen over the page, not a second time when it is
    // already on top.
    function openLogin() {
        Router.toNamed(AppRoutes.loginScreen, undefined, true)
    }

    Column {
        anchors.centerIn: parent
        width: Math.min(view.width - 48, 420)
        spacing: 16

        Rectangle {
            objectName: "lockBadge"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 88
            height: 88
            radius: 44
            color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.16)
            border.width: 1
            border.color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.4)
            AppIcon { anchors.centerIn: parent; name: "lock"; size: 40; color: Theme.accent }
        }
        Text {
            objectName: "loginRequiredTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: view.title
            font.family: Theme.fontFamily
            font.pixelSize: 22
            font.weight: Font.Black
            color: Theme.text
        }
        Text {
            objectName: "loginRequiredMessage"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            lineHeight: 1.6
            text: view.message
            font.family: Theme.fontFamily
            font.pixelSize: 15
            color: Theme.secondaryText
        }
        Item { width: 1; height: 4 }
        Rectangle {
            objectName: view.buttonKey
            width: parent.width
            height: 52
            radius: 12
            color: area.pressed ? Qt.darker(Theme.accent, 1.15) : Theme.accent
            Row {
                anchors.centerIn: parent
                spacing: 8
                AppIcon { name: "login"; size: 22; color: Theme.onAccent; anchors.verticalCenter: parent.verticalCenter }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "ورود به حساب کاربری"
                    font.family: Theme.fontFamily
                    font.pixelSize: 16
                    font.weight: Font.Bold
                    color: Theme.onAccent
                }
            }
            MouseArea {
                id: area
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: view.openLogin()
            }
        }
    }
}
