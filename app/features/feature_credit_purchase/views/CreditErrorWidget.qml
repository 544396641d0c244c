import QtQuick
import Lunaveo

// The packages could not be loaded.
Item {
    id: view
    signal retry()
    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 32, 420)
        spacing: 10
        Text { anchors.horizontalCenter: parent.horizontalCenter; text: "⚠"; color: "#E53935"; font.pixelSize: 48 }
        Text { anchors.horizontalCenter: parent.horizontalCenter; text: "خطا در بارگذاری پکیج‌ها"; color: "white"; font.pixelSize: 16; font.bold: true }
        Text { width: parent.width; horizontalAlignment: Text.AlignHCenter; wrapMode: Text.Wrap; text: "متأسفانه نتوانستیم پکیج‌های کریدیت را دریافت کنیم."; color: "#BDBDBD"; font.pixelSize: 13 }
        Text { width: parent.width; horizontalAlignment: Text.AlignHCenter; wrapMode: Text.Wrap; text: "لطفاً اتصال اینترنت خود را بررسی کنید."; color: "#BDBDBD"; font.pixelSize: 13 }
        MyButton { anchors.horizontalCenter: parent.horizontalCenter; width: 150; label: "تلاش مجدد"; onPressed: view.retry() }
    }
}
