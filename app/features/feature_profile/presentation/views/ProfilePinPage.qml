import QtQuick
import QtQuick.Controls.Basic
import Lunaveo

// The PIN of a locked profile, right to left on the dark backdrop in a frame
// of 520: title, the profile's tile, the dots, the error line and the keypad
// (left to right). The keyboard's digits (ASCII and Persian) and Backspace
// type as the keypad does; Escape and the shell's back change the profile.
ProfileFlowBackground {
    id: screen
    property var page: ({})

    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    focus: true

    ProfilePinPageController {
        id: controller
        page: screen.page
    }

    Component.onCompleted: {
        FirstFrameGate.releaseAfterFirstFrame(screen)
        screen.forceActiveFocus()
    }

    function goBack() { controller.changeProfile() }
    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Backspace) {
            controller._onBackspace()
            event.accepted = true
        } else if (/^[0-9\u0660-\u0669\u06F0-\u06F9]$/.test(event.text)) {
            controller._onDigit(event.text)
            event.accepted = true
        }
    }

    DesktopSettingsFrame {
        anchors.fill: parent
        maxWidth: 520

        // The page fits the window: a short window draws it smaller (down to
        // three quarters), and only a shorter one still scrolls.
        Flickable {
            id: flick
            objectName: "pinFlick"
            anchors.fill: parent
            contentHeight: Math.max(height, column.implicitHeight * column.scale + 48)
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            Column {
                id: column
                objectName: "pinColumn"
                y: 24
                width: parent.width
                spacing: 14
                transformOrigin: Item.Top
                scale: implicitHeight > 0 ? Math.max(0.75, Math.min(1, (flick.height - 48) / implicitHeight)) : 1

                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: "رمز پروفایل"
                    font.family: Theme.fontFamily
                    font.pixelSize: 24
                    font.bold: true
                    color: "white"
                }
                Text {
                    objectName: "pinPrompt"
                    width: parent.width - 32
                    anchors.horizontalCenter: parent.horizontalCenter
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    text: "برای ورود به پروفایل " + controller.profileName + "، رمز ۴ رقمی رو وارد کن"
                    font.family: Theme.fontFamily
                    font.pixelSize: 14
                    color: Qt.rgba(1, 1, 1, 0.75)
                }
                Item {
                    width: parent.width
                    height: tile.implicitHeight
                    ProfileAvatarTile {
                        id: tile
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 140
                        label: controller.profileName
                        imageUrl: controller.avatarUrl
                        kids: controller.kids
                        tappable: false
                    }
                    // The red lock over the middle of the circle.
                    Rectangle {
                        anchors.horizontalCenter: parent.horizontalCenter
                        y: 4 + 54 - height / 2
                        width: 40
                        height: 40
                        radius: 20
                        color: Theme.accent
                        AppIcon { anchors.centerIn: parent; name: "lock"; size: 22; color: "white" }
                    }
                }
                ProfilePinDots {
                    objectName: "pinDots"
                    anchors.horizontalCenter: parent.horizontalCenter
                    length: 4
                    filled: controller.filled
                }
                // Its line is kept while empty, so a wrong PIN moves nothing.
                Text {
                    objectName: "pinError"
                    opacity: controller.error.length > 0 ? 1 : 0
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: controller.error
                    font.family: Theme.fontFamily
                    font.pixelSize: 14
                    color: Theme.error
                }
                Item {
                    width: parent.width
                    height: keypad.implicitHeight
                    ProfilePinKeypad {
                        id: keypad
                        objectName: "pinKeypad"
                        visible: !controller.verifying
                        anchors.horizontalCenter: parent.horizontalCenter
                        onDigit: (value) => controller._onDigit(value)
                        onBackspace: controller._onBackspace()
                    }
                    ProgressRing {
                        objectName: "pinSpinner"
                        visible: controller.verifying
                        anchors.centerIn: parent
                    }
                }
                DsButton {
                    objectName: "forgotPin"
                    anchors.horizontalCenter: parent.horizontalCenter
                    variant: "text"
                    label: "رمز رو فراموش کردی؟"
                    accent: Qt.rgba(1, 1, 1, 0.7)
                    onClicked: controller.forgotPin()
                }
                DsButton {
                    objectName: "changeProfile"
                    anchors.horizontalCenter: parent.horizontalCenter
                    variant: "secondary"
                    icon: "swap_horiz"
                    label: "تغییر پروفایل"
                    accent: "white"
                    onClicked: controller.changeProfile()
                }
            }
        }
    }
}
