import QtQuick
import Lunaveo

// What the AI tokens are; closable.
Item {
    id: dialog
    property Item backdrop: null
    signal answered(var answer)
    focus: true
    Keys.onEscapePressed: dialog.answered(null)
    DialogBarrier { onTapped: dialog.answered(null) }
    Rectangle {
        anchors.centerIn: parent
        width: Math.min(440, dialog.width - 32)
        height: column.implicitHeight + 40
        radius: 16
        color: "#1A1A24"
        LayoutMirroring.enabled: true
        LayoutMirroring.childrenInherit: true
        Column {
            id: column
            anchors.centerIn: parent
            width: parent.width - 40
            spacing: 12
            Text { text: "درباره توکن AI"; color: "white"; font.pixelSize: 17; font.bold: true }
            Repeater {
                model: [
                    ["توکن چیست؟", "هر پیام دستیار بر اساس توکن واقعی مصرف‌شده (ورودی + خروجی مدل) از سهمیه شما کم می‌شود، نه به‌ازای هر چت."],
                    ["بونوس", "با خرید پکیج‌های بالاتر، توکن هدیه دریافت می‌کنید."],
                    ["پرداخت امن", "تمام پرداخت‌ها از طریق درگاه‌های معتبر بانکی انجام می‌شود."]
                ]
                delegate: Column {
                    required property var modelData
                    width: parent.width
                    Text { text: modelData[0]; color: "#B388FF"; font.pixelSize: 14; font.bold: true }
                    Text { width: parent.width; text: modelData[1]; color: "#E0E0E0"; font.pixelSize: 13; wrapMode: Text.Wrap }
                }
            }
            MyButton { anchors.horizontalCenter: parent.horizontalCenter; width: 160; label: "متوجه شدم"; onPressed: dialog.answered(null) }
        }
    }
}
