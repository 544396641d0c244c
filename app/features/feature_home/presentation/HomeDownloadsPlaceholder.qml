import QtQuick
import Lunaveo

// The downloads tab on the desktop: a pinned 60-high header and the notice
// that downloading lives in the mobile app.
Rectangle {
    color: Theme.background
    // Right to left, as the rest of the app outside the v2 home body.
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    Rectangle {
        id: header
        objectName: "downloadScreenHeader"
        anchors.left: parent.left
        anchors.right: parent.right
        height: 60
        color: Theme.surface
        Text {
            anchors.centerIn: parent
            text: "دانلودها"
            textFormat: Text.PlainText
            font: Theme.titleLarge.font
            color: Theme.text
        }
    }

    Column {
        anchors.centerIn: parent
        anchors.verticalCenterOffset: header.height / 2
        spacing: 20
        AppIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "language"
            size: 80
            color: "grey"
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "قابلیت دانلود فقط در اپلیکیشن موبایل موجود است"
            textFormat: Text.PlainText
            font.family: Theme.fontFamily
            font.pixelSize: 16
            color: "grey"
        }
    }
}
