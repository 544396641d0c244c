import QtQuick
import QtQuick.Controls.Basic
import Lunaveo

// The legacy home's header over the top of the content, right to left: the
// search button, then the app's icon and name centred, and at the far end the
// way to the settings tab (the classic bottom bar has no item for it), on a
// gradient that fades from dark to clear.
Item {
    id: header
    objectName: "HomeHeaderBar"
    // The shell's tab controller; the settings button selects tab 7 through it.
    property BottomAppBarController tabController: null
    height: 64
    // Right to left, as the rest of the app outside the v2 home body.
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.rgba(0, 0, 0, 0.85) }
            GradientStop { position: 1; color: "transparent" }
        }
    }

    DsPressable {
        objectName: "search_bar_hero"
        // First in reading order: at the right (anchors are mirrored).
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        width: 40
        height: 40
        onTapped: Router.toNamed("/search")
        AppIcon {
            anchors.centerIn: parent
            name: "search"
            size: 26
            color: "white"
        }
    }

    Row {
        anchors.centerIn: parent
        spacing: 8
        Image {
            height: 30
            width: 30
            source: "qrc:/Lunaveo/assets/images/icon.png"
            fillMode: Image.PreserveAspectFit
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: "Lunaveo!؟"
            textFormat: Text.PlainText
            font.family: Theme.fontFamily
            font.pixelSize: 18
            font.bold: true
            color: "white"
        }
    }

    DsPressable {
        objectName: "classicSettingsButton"
        // Last in reading order: at the left (anchors are mirrored).
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        width: 40
        height: 40
        onTapped: if (header.tabController) header.tabController.selectTab(7)
        ToolTip.visible: settingsHover.hovered
        ToolTip.text: "تنظیمات"
        HoverHandler { id: settingsHover; cursorShape: Qt.PointingHandCursor }
        AppIcon {
            anchors.centerIn: parent
            name: "settings"
            size: 26
            color: "white"
        }
    }
}
