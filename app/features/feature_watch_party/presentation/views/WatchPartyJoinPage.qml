import QtQuick
import QtQuick.Controls.Basic
import Lunaveo

// Joining a room by its invite code; the lobby replaces this page.
Rectangle {
    id: screen
    property var page: ({})

    objectName: "watchPartyJoinPage"
    color: Theme.background
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    Keys.onEscapePressed: Router.back()
    Component.onCompleted: {
        FirstFrameGate.releaseAfterFirstFrame(screen)
        codeField.forceActiveFocus()
    }

    WatchPartyJoinPageState {
        id: joinState
        page: screen.page
    }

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
            text: "پیوستن به اتاق"
            color: "white"
            size: 16
            fontWeight: Font.Bold
        }
    }

    Flickable {
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        contentHeight: form.implicitHeight + 48
        boundsBehavior: Flickable.StopAtBounds
        Column {
            id: form
            y: 32
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(parent.width - 48, 460)
            spacing: 18
            WatchPartySheetHeading { showTitle: false; line: "کد ۸ رقمی دعوت را وارد کنید" }
            WatchPartyErrorBox { visible: joinState.errorText.length > 0; text: joinState.errorText }
            TextField {
                id: codeField
                objectName: "codeField"
                width: parent.width
                height: 60
                text: joinState.code
                placeholderText: "A1B2C3D4"
                placeholderTextColor: Qt.rgba(1, 1, 1, 0.3)
                maximumLength: 16
                enabled: !joinState.isLoading
                inputMethodHints: Qt.ImhUppercaseOnly | Qt.ImhNoPredictiveText
                horizontalAlignment: TextInput.AlignHCenter
                font.pixelSize: 24
                font.bold: true
                font.letterSpacing: 4
                color: "white"
                background: Rectangle {
                    radius: Theme.inputRadius
                    color: Qt.rgba(1, 1, 1, 0.06)
                    border.color: codeField.activeFocus ? Theme.accent : Qt.rgba(1, 1, 1, 0.15)
                    border.width: codeField.activeFocus ? Theme.focusBorderWidth : 1
                }
                onTextEdited: {
                    joinState.code = text
                    if (text !== joinState.code)
                        text = joinState.code
                }
                Keys.onReturnPressed: joinState.join()
                Keys.onEnterPressed: joinState.join()
            }
            Item {
                width: parent.width
                height: 52
                DsButton {
                    objectName: "joinButton"
                    visible: !joinState.isLoading
                    anchors.fill: parent
                    expand: true
                    label: "پیوستن"
                    icon: "login"
                    actionable: !joinState.isLoading
                    activeFocusOnTab: true
                    Keys.onReturnPressed: clicked()
                    onClicked: joinState.join()
                }
                ProgressRing {
                    objectName: "joinProgress"
                    visible: joinState.isLoading
                    anchors.centerIn: parent
                    width: 24
                    height: 24
                }
            }
        }
    }
}
