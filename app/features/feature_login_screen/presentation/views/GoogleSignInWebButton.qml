import QtQuick
import QtQuick.Controls.Basic
import Lunaveo

// The Google sign-in button: full width, 56 high in windows wider than 600
// (54 otherwise). No Google logo ships with this build, so the account
// icon stands before the label. While a sign-in runs it shows a small
// spinner with "در حال ورود..." and takes no press.
Rectangle {
    id: button
    objectName: "googleSignInButton"
    // The window is wider than 600 (the page says so when it knows better).
    property bool wide: (Window.window ? Window.window.width : width) > 600
    readonly property bool signingIn: controller.signingIn

    implicitHeight: wide ? 56 : 54
    height: implicitHeight
    radius: 12
    color: area.pressed && !signingIn ? Qt.darker(Theme.raisedSurface, 1.1) : Theme.raisedSurface
    border.width: 1
    border.color: Qt.rgba(1, 1, 1, 0.16)
    opacity: signingIn ? 0.7 : 1

    GoogleSignInWebButtonController {
        id: controller
    }

    Row {
        anchors.centerIn: parent
        spacing: 10
        AppIcon {
            visible: !button.signingIn
            name: "account_circle"
            size: button.wide ? 24 : 22
            color: Theme.text
            anchors.verticalCenter: parent.verticalCenter
        }
        ProgressRing {
            visible: button.signingIn
            width: 20
            height: 20
            lineWidth: 2
            color: Theme.text
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            objectName: "googleSignInLabel"
            anchors.verticalCenter: parent.verticalCenter
            text: button.signingIn ? "در حال ورود..." : "ورود با گوگل"
            font.family: Theme.fontFamily
            font.pixelSize: 16
            font.weight: Font.Medium
            color: Theme.text
        }
    }

    MouseArea {
        id: area
        anchors.fill: parent
        enabled: !button.signingIn
        cursorShape: Qt.PointingHandCursor
        onClicked: controller.press()
    }
}
