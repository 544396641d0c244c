import QtQuick
import QtQuick.Layouts
import Lunaveo

// The top bar: back, the title with its season and episode line, then the
// picture-in-picture, settings and lock buttons (right to left).
Rectangle {
    id: topBar
    property var player: null
    property var display: null
    property bool pipActive: false
    property bool compact: false
    property bool isInline: false
    signal back()

    implicitHeight: compact ? 48 : 72
    gradient: Gradient {
        GradientStop { position: 0; color: "#B3000000" }
        GradientStop { position: 1; color: "#00000000" }
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        spacing: 8
        PlayerIconButton {
            visible: !topBar.isInline
            icon: "arrow_back"
            tooltip: "بازگشت"
            compact: topBar.compact
            // The back arrow points to the right in a right-to-left layout.
            flip: true
            onTapped: topBar.back()
        }
        Text {
            Layout.fillWidth: true
            visible: !topBar.isInline
            text: topBar.player ? topBar.player.titleText : ""
            color: "white"
            font.pixelSize: topBar.compact ? 14 : 17
            font.bold: true
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignLeft
        }
        Item { Layout.fillWidth: true; visible: topBar.isInline }
        PlayerIconButton {
            visible: !topBar.isInline
            icon: "picture_in_picture_alt"
            tooltip: "تصویر در تصویر"
            compact: topBar.compact
            onTapped: if (topBar.player) topBar.player.togglePip()
        }
        PlayerIconButton {
            visible: !topBar.isInline && topBar.player !== null && topBar.player.settingsPanelAvailable
            icon: "settings"
            tooltip: "تنظیمات"
            compact: topBar.compact
            onTapped: if (topBar.player) topBar.player.openSettings()
        }
        PlayerIconButton {
            visible: !topBar.isInline
            icon: "lock"
            tooltip: "قفل کنترلها"
            compact: topBar.compact
            onTapped: if (topBar.display) topBar.display.toggleControlsLock()
        }
    }
}
