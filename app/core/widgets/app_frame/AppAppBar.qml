import QtQuick
import Lunaveo

// The top bar of the legacy categories tab, right to left: the menu at the
// right edge, the app icon and name in the middle, then the assistant and
// the bell (with a red dot while there is unread news) at the left.
Item {
    id: bar
    // The page's drawer, opened by the menu button (closing the end drawer
    // first when it is open).
    property var drawer: null
    property var endDrawer: null
    readonly property alias actions: actions

    implicitHeight: 56
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    AppAppBarActions { id: actions }

    component BarButton: DsPressable {
        id: barButton
        property string icon: ""
        width: 44
        height: 44
        AppIcon {
            anchors.centerIn: parent
            name: barButton.icon
            size: 24
            color: Theme.text
        }
    }

    BarButton {
        objectName: "menuButton"
        anchors.left: parent.left
        anchors.leftMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        icon: "menu"
        onTapped: {
            if (bar.endDrawer && bar.endDrawer.opened)
                bar.endDrawer.close()
            if (bar.drawer)
                bar.drawer.open()
        }
    }

    Row {
        anchors.centerIn: parent
        spacing: 10
        Image {
            anchors.verticalCenter: parent.verticalCenter
            source: "qrc:/Lunaveo/assets/images/icon.png"
            height: 30
            fillMode: Image.PreserveAspectFit
            mirror: false
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: "Lunaveo!"
            font.family: Theme.designFontFamily
            font.pixelSize: 16
            font.weight: Font.Black
            color: Theme.text
        }
    }

    Row {
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        BarButton {
            objectName: "assistantButton"
            icon: "smart_toy"
            onTapped: actions.openAssistant()
        }
        BarButton {
            objectName: "newsButton"
            icon: "notifications_none"
            onTapped: actions.openNews()
            Rectangle {
                objectName: "newsBadge"
                width: 8
                height: 8
                radius: 4
                color: "#F44336"
                x: 28
                y: actions.hasUnreadNews ? 10 : 4
                opacity: actions.hasUnreadNews ? 1 : 0
                visible: opacity > 0
                Behavior on y { NumberAnimation { duration: AppMotion.duration(200) } }
                Behavior on opacity { NumberAnimation { duration: AppMotion.duration(200) } }
            }
        }
    }
}
