import QtQuick
import Lunaveo

// The weak-network notice along the top while the session says the
// connection is weak.
Rectangle {
    id: banner
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    height: row.implicitHeight + 20
    radius: 12
    color: "#E6141414"
    border.width: 1
    border.color: "#99D32F2F"
    Row {
        id: row
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 14
        anchors.rightMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10
        PlayerIcon { id: warning; name: "wifi_off"; size: 20; color: "#FFA726"; anchors.verticalCenter: parent.verticalCenter }
        Text {
            width: row.width - warning.width - row.spacing
            anchors.verticalCenter: parent.verticalCenter
            text: "سرعت اینترنت ضعیف است، کیفیت به صورت خودکار کاهش یافت."
            color: "white"
            font.pixelSize: 13
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignLeft
        }
    }
}
