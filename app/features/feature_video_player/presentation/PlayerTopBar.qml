import QtQuick
import QtQuick.Layouts
import Lunaveo

// The top bar: back, the title with its season and episode line, then the
// picture-in-picture, settings and lock buttons (right to left). Compact
// beside a side panel: smaller buttons and no title.
Rectangle {
    id: topBar
    objectName: "playerTopBar"
    property var player: null
    property var display: null
    property bool pipActive: false
    property bool compact: false
    property bool isInline: false
    readonly property bool locked: display ? display.controlsLocked === true : false
    signal back()

    implicitHeight: row.implicitHeight + (compact ? 8 : 32)
    gradient: Gradient {
        GradientStop { position: 0; color: "#B3000000" }
        GradientStop { position: 1; color: "#00000000" }
    }

    RowLayout {
        id: row
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.leftMargin: topBar.compact ? 8 : 12
        anchors.rightMargin: topBar.compact ? 8 : 12
        anchors.topMargin: topBar.compact ? 4 : 8
        spacing: 8
        PlayerIconButton {
            objectName: "playerBack"
            visible: !topBar.isInline
            icon: "arrow_back"
            tooltip: "بازگشت"
            compact: topBar.compact
            normalSide: 44
            // The back arrow points to the right in a right-to-left layout.
            flip: true
            onTapped: topBar.back()
        }
        Column {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            visible: !topBar.compact && !topBar.isInline
            spacing: 2
            Text {
                objectName: "playerTitle"
                width: parent.width
                text: topBar.player ? topBar.player.titleText : ""
                color: "white"
                font.pixelSize: 16
                font.weight: Font.DemiBold
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
            }
            Text {
                objectName: "playerEpisodeLine"
                width: parent.width
                visible: text.length > 0
                text: topBar.player && topBar.player.episodeLine ? topBar.player.episodeLine : ""
                color: "#B3FFFFFF"
                font.pixelSize: 13
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
            }
        }
        Item { Layout.fillWidth: true; visible: topBar.compact || topBar.isInline }
        PlayerIconButton {
            visible: !topBar.isInline
            icon: "picture_in_picture_alt"
            tooltip: topBar.pipActive ? "خروج از تصویر در تصویر" : "تصویر در تصویر"
            active: topBar.pipActive
            compact: topBar.compact
            normalSide: 44
            onTapped: if (topBar.player) topBar.player.togglePip()
        }
        PlayerIconButton {
            objectName: "settingsButton"
            visible: !topBar.isInline && topBar.player !== null && topBar.player.settingsPanelAvailable
            icon: "settings"
            tooltip: "تنظیمات"
            compact: topBar.compact
            normalSide: 44
            onTapped: if (topBar.player) topBar.player.openSettings()
        }
        PlayerIconButton {
            visible: !topBar.isInline
            icon: topBar.locked ? "lock_open" : "lock"
            tooltip: topBar.locked ? "باز کردن قفل کنترل‌ها" : "قفل کنترل‌ها"
            active: topBar.locked
            compact: topBar.compact
            normalSide: 44
            onTapped: if (topBar.display) topBar.display.toggleControlsLock()
        }
    }
}
