import QtQuick
import QtQuick.Layouts
import Lunaveo

// The support chat, right to left: a column centred at most 720 wide with
// the header, the status banner, the conversation and the composer.
Rectangle {
    id: screen
    property var page: ({})
    readonly property SupportPageController chat: pageState.controller

    objectName: "supportPage"
    color: Theme.background
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    focus: true
    Keys.onEscapePressed: Router.back()

    SupportPageState {
        id: pageState
        page: screen.page
    }
    Component.onCompleted: {
        FirstFrameGate.releaseAfterFirstFrame(screen)
        Qt.callLater(function() { if (screen.chat) screen.chat.start() })
    }

    ColumnLayout {
        width: Math.min(parent.width, 720)
        height: parent.height
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 0

        SupportHeader { Layout.fillWidth: true; chat: screen.chat }
        SupportStatusBanner { Layout.fillWidth: true; chat: screen.chat }
        SupportContent { Layout.fillWidth: true; Layout.fillHeight: true; chat: screen.chat }
        TypingSection { Layout.fillWidth: true; chat: screen.chat }
    }
}
