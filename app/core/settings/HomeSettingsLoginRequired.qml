import QtQuick
import Lunaveo

// The settings overview while nobody is signed in.
LoginRequiredView {
    title: "ورود به تنظیمات"
    message: "برای مشاهده و تغییر تنظیمات، ابتدا وارد حساب کاربری خود شوید."
    buttonKey: "settings_login_button"
}
