import QtQuick
import Lunaveo

// The settings overview's heading: "تنظیمات" with its line, and a pink
// "مرکز کنترل" chip at the end.
Item {
    id: header
    // Right to left on any parent.
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    implicitHeight: Math.max(texts.implicitHeight, 32)

    Column {
        id: texts
        anchors.left: parent.left
        anchors.right: chip.left
        anchors.rightMargin: 12
        MyText { width: parent.width; text: "تنظیمات"; color: "white"; size: 28; fontWeight: Font.ExtraBold }
        MyText {
            width: parent.width
            text: "حساب، محتوا، کتابخانه و دستگاه‌ها — همه در یک صفحه"
            color: "#8A8C95"
            size: 12
        }
    }
    Rectangle {
        id: chip
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.topMargin: 8
        width: chipRow.implicitWidth + 20
        height: 28
        radius: 14
        color: Qt.rgba(0xEE / 255, 0x19 / 255, 0x7B / 255, 0.14)
        Row {
            id: chipRow
            anchors.centerIn: parent
            spacing: 6
            AppIcon { name: "settings"; size: 14; color: "#EE197B"; anchors.verticalCenter: parent.verticalCenter }
            MyText { text: "مرکز کنترل"; size: 11; color: "#EE197B"; anchors.verticalCenter: parent.verticalCenter }
        }
    }
}
