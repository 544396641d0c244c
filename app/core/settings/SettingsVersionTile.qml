import QtQuick
import Lunaveo

// The installed version: a grey info icon, "نسخه برنامه" with its line, and
// at the end the version and build number, left to right, in pink.
Rectangle {
    id: tile
    // Right to left on any parent.
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    implicitHeight: 64
    radius: 12
    color: "#15151F"

    AppIcon {
        id: infoIcon
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        name: "info_outline"
        size: 20
        color: "#8A8C95"
    }
    Column {
        anchors.left: infoIcon.right
        anchors.leftMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        MyText { text: "نسخه برنامه"; color: "white"; size: 13; fontWeight: Font.DemiBold }
        MyText { text: "نسخه نصب‌شده روی این دستگاه"; color: "#8A8C95"; size: 10 }
    }
    Text {
        objectName: "versionText"
        // At the row's end: the left edge of this right-to-left row.
        LayoutMirroring.enabled: false
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        text: SettingsDesktopLogic.versionText()
        color: "#EE197B"
        font.family: Theme.designFontFamily
        font.pixelSize: 13
        font.weight: Font.Bold
        // Digits and "+" read left to right.
        horizontalAlignment: Text.AlignLeft
    }
}
