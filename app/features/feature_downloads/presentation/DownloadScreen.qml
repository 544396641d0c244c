import QtQuick
import Lunaveo

// The downloads tab on the desktop: a pinned 60-high header bar with the
// tab's title row, and the notice that downloading lives in the mobile app.
// It reads nothing from the downloader.
Rectangle {
    id: screen
    property var page
    color: Theme.background
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true

    Rectangle {
        id: headerBar
        objectName: "downloadScreenHeader"
        anchors.left: parent.left
        anchors.right: parent.right
        height: 60
        color: Theme.surface
        DownloadScreenHeader {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    Column {
        objectName: "downloadNotice"
        anchors.centerIn: parent
        anchors.verticalCenterOffset: headerBar.height / 2
        spacing: 20
        AppIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "web"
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
