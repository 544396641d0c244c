import QtQuick
import QtQuick.Controls
import Lunaveo

// The room screen of a watch party, right to left: the app bar "تماشای
// گروهی" with back and exit, then the room (inline player, header card and
// chat, the communication bar) once the session controller holds it, a
// progress ring until then. Reactions float over the whole page.
WatchPartyReactionFloatHost {
    id: lobby
    property var page: ({})
    objectName: "watchPartyLobbyPage"
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    WatchPartyLobbyPageState {
        id: pageState
        page: lobby.page
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.background
    }

    // Mirrored: the back button stands at the right, the exit at the left.
    Item {
        id: appBar
        width: parent.width
        height: 60
        AppBackButton {
            objectName: "lobbyBack"
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            onBack: Router.back()
        }
        MyText {
            anchors.centerIn: parent
            text: "تماشای گروهی"
            size: 16
            fontWeight: Font.Bold
            color: "white"
        }
        DsPressable {
            objectName: "lobbyExit"
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            width: 44
            height: 44
            enabled: pageState.hasParty
            onTapped: pageState.leave()
            ToolTip.visible: exitHover.hovered
            ToolTip.text: "خروج از اتاق"
            HoverHandler { id: exitHover }
            AppIcon {
                anchors.centerIn: parent
                name: "logout"
                size: 22
                color: "#FF6B6B"
            }
        }
    }

    Item {
        anchors.top: appBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        ProgressRing {
            objectName: "lobbyWaiting"
            anchors.centerIn: parent
            width: 36
            height: 36
            visible: !pageState.hasParty
        }

        Loader {
            anchors.fill: parent
            active: pageState.hasParty
            sourceComponent: LobbyBody { lobbyState: pageState }
        }

        // While the controller works nothing below takes a touch.
        Rectangle {
            objectName: "lobbyBusyBarrier"
            anchors.fill: parent
            visible: pageState.hasParty && pageState.isLoading
            color: Qt.rgba(0, 0, 0, 0.45)
            MouseArea { anchors.fill: parent; hoverEnabled: true }
            ProgressRing {
                anchors.centerIn: parent
                width: 36
                height: 36
            }
        }
    }
}
