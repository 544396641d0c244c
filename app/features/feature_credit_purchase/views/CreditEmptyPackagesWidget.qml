import QtQuick
import Lunaveo

// No package is on offer.
Item {
    id: view
    signal retry()
    implicitHeight: column.implicitHeight + 48
    Column {
        id: column
        anchors.centerIn: parent
        width: Math.min(parent.width - 32, 480)
        spacing: 10
        Text { anchors.horizontalCenter: parent.horizontalCenter; text: "📦"; font.pixelSize: 44 }
        Text { anchors.horizontalCenter: parent.horizontalCenter; text: "پکیج توکنی تعریف نشده"; color: "white"; font.pixelSize: 16; font.bold: true }
        Text { width: parent.width; horizontalAlignment: Text.AlignHCenter; wrapMode: Text.Wrap; text: "از پنل ادمین بخش تنظیمات AI می‌توانید پکیج اضافه کنید."; color: "#BDBDBD"; font.pixelSize: 13 }
        Text { width: parent.width; horizontalAlignment: Text.AlignHCenter; wrapMode: Text.Wrap; text: "اگر تازه دیپلوی کرده‌اید، یک‌بار «تلاش مجدد» بزنید — سرور پکیج‌های پیش‌فرض را می‌سازد."; color: "#BDBDBD"; font.pixelSize: 13 }
        MyButton { anchors.horizontalCenter: parent.horizontalCenter; width: 150; label: "تلاش مجدد"; onPressed: view.retry() }
    }
}
