import QtQuick
import Lunaveo

// The home page that could not load: its message and a retry that loads the
// page again from scratch. (The error view of the home tab.)
Rectangle {
    id: view
    objectName: "_HomeV2ErrorView"
    signal retry()

    color: "#0A0A0A"

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        spacing: 12

        AppIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "cloud_off"
            size: 72
            color: "#6B6E78"
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: "بارگذاری صفحه اصلی ناموفق بود"
            textFormat: Text.PlainText
            font.family: Theme.fontFamily
            font.pixelSize: 16
            font.bold: true
            color: "white"
            wrapMode: Text.Wrap
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: "اتصال به سرور را بررسی کنید و دوباره تلاش کنید."
            textFormat: Text.PlainText
            font.family: Theme.fontFamily
            font.pixelSize: 13
            color: "#9A9DA8"
            wrapMode: Text.Wrap
        }
        Item { width: 1; height: 8 }
        DsPressable {
            objectName: "retryButton"
            anchors.horizontalCenter: parent.horizontalCenter
            width: retryRow.implicitWidth + 40
            height: 44
            onTapped: view.retry()
            Rectangle {
                anchors.fill: parent
                radius: 10
                color: "#E50914"
                Row {
                    id: retryRow
                    anchors.centerIn: parent
                    spacing: 8
                    AppIcon { name: "refresh"; size: 20; color: "white"; anchors.verticalCenter: parent.verticalCenter }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "تلاش مجدد"
                        textFormat: Text.PlainText
                        font.family: Theme.fontFamily
                        font.pixelSize: 14
                        font.bold: true
                        color: "white"
                    }
                }
            }
        }
    }
}
