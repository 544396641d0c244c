import QtQuick
import QtQuick.Controls.Basic
import Lunaveo

// The plans page, right to left. Up to 600 wide: a page with its app bar;
// wider: the settings shell's subscription section, the medium content
// below 1200 and the wide content (two fifths, three fifths) from 1200.
Rectangle {
    id: screen
    property var page: ({})
    readonly property real w: width
    readonly property bool compact: w <= 600
    readonly property bool wide: w >= 1200
    readonly property var c: planPage.controller
    readonly property color accent: "#FFC107"

    color: Theme.background
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    focus: true

    PlanScreenPage {
        id: planPage
        page: screen.page
    }

    Component.onCompleted: FirstFrameGate.releaseAfterFirstFrame(screen)
    Keys.onEscapePressed: Router.back()

    readonly property var termsLines: [
        "شرایط استفاده از خدمات Lunaveo:",
        "۱. این برنامه امکان دسترسی به امکانات پیشرفته، ابزارهای کاربردی و قابلیت‌های ویژه را فراهم می‌کند.",
        "۲. بخش‌های پایه برنامه به صورت کاملاً رایگان قابل استفاده است و نیازی به خرید اشتراک ندارد.",
        "۳. خرید اشتراک‌های VIP به صورت یک‌باره (One-time) برای مدت زمان انتخاب‌شده (۳۰ روزه، ۹۰ روزه یا ۳۶۵ روزه) است و هیچ‌گونه تمدید خودکار یا کسر وجه دوره‌ای ندارد.",
        "۴. بازپرداخت وجه طبق قوانین و مقررات Google Play صورت می‌پذیرد.",
        "برای جزئیات بیشتر به آدرس زیر مراجعه فرمایید: " + planPage.termsPageUrl,
        "",
        "Terms of Service:",
        "1. Lunaveo provides digital tools, personalized features, and premium app services.",
        "2. Basic features can be accessed without a paid subscription.",
        "3. VIP passes are non-renewing one-time purchases valid for the chosen duration (30, 90, or 365 days). There is no recurring automatic billing.",
        "4. Refunds follow Google Play standard refund policies.",
        "For full details visit: " + planPage.termsPageUrl
    ]
    readonly property var privacyLines: [
        "سیاست حفظ حریم خصوصی کاربران Lunaveo:",
        "۱. ما حریم خصوصی شما را محترم می‌شماریم و از داده‌های شما تنها جهت بهبود تجربه کاربری و ارائه سرویس استفاده می‌کنیم.",
        "۲. اطلاعات تراکنش‌های مالی به طور مستقیم از طریق Google Play پردازش شده و اطلاعات کارت بانکی شما توسط ما ذخیره نمی‌گردد.",
        "۳. هیچ‌گونه اطلاعات هویتی شخصی بدون رضایت به اشخاص ثالث فروخته یا واگذار نمی‌شود.",
        "",
        "Privacy Policy:",
        "1. We respect your privacy and protect personal data collected solely to provide and improve our services.",
        "2. Payments are securely handled directly by Google Play Billing; we do not store sensitive payment credentials.",
        "3. We never sell or share your personal data with unauthorized third parties.",
        "For full details visit: " + planPage.privacyPageUrl
    ]

    // --- sections ------------------------------------------------------
    component Hero: Item {
        property real heroHeight: screen.height * 0.25
        width: parent ? parent.width : 0
        height: heroHeight * 0.6
        PremiumBurst { anchors.centerIn: parent; size: parent.height; color: screen.accent }
    }
    component Title: Text {
        property int size: 22
        width: parent ? parent.width : 0
        text: screen.c.title
        color: "white"
        font.pixelSize: size
        font.weight: Font.Black
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
    }
    component RenewalBanner: Rectangle {
        visible: screen.c.showRenewalBanner
        width: parent ? parent.width : 0
        height: visible ? bannerColumn.implicitHeight + 24 : 0
        radius: 12
        color: Qt.rgba(0.26, 0.63, 0.28, 0.18)
        border.color: "#43A047"
        Column {
            id: bannerColumn
            anchors.fill: parent
            anchors.margins: 12
            spacing: 4
            Text {
                width: parent.width
                text: screen.c.renewalOfferTitle + ": " + screen.c.renewalOfferLabelText
                color: "white"; font.pixelSize: 15; font.bold: true
            }
            Text {
                width: parent.width
                text: screen.c.renewalOfferValidUntil !== ""
                      ? "تا " + screen.c.renewalOfferValidUntil + " — تخفیف هنگام پرداخت خودکار اعمال می‌شود"
                      : "تخفیف هنگام پرداخت خودکار اعمال می‌شود"
                color: "#C8E6C9"; font.pixelSize: 12
            }
        }
    }
    component DirectDownloadBanner: Rectangle {
        visible: screen.c.hasDirectDownload
        width: parent ? parent.width : 0
        height: visible ? ddColumn.implicitHeight + 24 : 0
        radius: 12
        color: Qt.rgba(0, 0.59, 0.53, 0.18)
        border.color: "#009688"
        Column {
            id: ddColumn
            anchors.fill: parent
            anchors.margins: 12
            Text { width: parent.width; text: "✔ دانلود ADM و لینک موقت فعال است"; color: "white"; font.pixelSize: 14; font.bold: true }
            Text {
                width: parent.width
                visible: screen.c.directDownloadExpiry !== ""
                text: "اعتبار تا " + screen.c.directDownloadExpiry
                color: "#B2DFDB"; font.pixelSize: 12
            }
        }
    }
    component AdFreeText: Column {
        property int headSize: 14
        property int lineSize: 13
        property real sideMargin: 40
        visible: screen.c.showAdFreeText
        width: parent ? parent.width : 0
        spacing: 4
        Text {
            objectName: "adFreeHeadline"
            x: parent.sideMargin
            width: parent.width - 2 * parent.sideMargin
            text: screen.c.adFreeHeadline
            color: "#BDBDBD"; font.pixelSize: parent.headSize; font.weight: Font.Medium
            horizontalAlignment: Text.AlignHCenter; wrapMode: Text.Wrap
        }
        Text {
            visible: screen.c.adFreeSecondary !== ""
            x: parent.sideMargin
            width: parent.width - 2 * parent.sideMargin
            text: screen.c.adFreeSecondary
            color: "#9E9E9E"; font.pixelSize: parent.lineSize; font.weight: Font.Light
            horizontalAlignment: Text.AlignHCenter; wrapMode: Text.Wrap
        }
    }
    component DurationSelector: Row {
        visible: screen.c.durationLabels.length >= 2
        width: parent ? parent.width : 0
        height: visible ? 44 : 0
        Repeater {
            model: screen.c.durationLabels
            delegate: Rectangle {
                required property int index
                required property string modelData
                readonly property bool selected: index === screen.c.selectedDurationIndex
                width: parent.width / Math.max(1, screen.c.durationLabels.length)
                height: 44
                radius: 12
                color: selected ? screen.accent : "transparent"
                Behavior on color { ColorAnimation { duration: 200 } }
                Text {
                    anchors.centerIn: parent
                    text: modelData
                    color: parent.selected ? "black" : "white"
                    font.bold: parent.selected
                }
                MouseArea { anchors.fill: parent; onClicked: screen.c.selectDuration(index) }
            }
        }
    }
    component Notice: Text {
        property int size: 12
        width: parent ? parent.width : 0
        text: "توجه: پس از پرداخت موفق، از پروفایل → اشتراک دکمه «به‌روزرسانی وضعیت» را بزنید. نیازی به بستن کامل اپ نیست."
        color: "grey"; font.pixelSize: size
        horizontalAlignment: Text.AlignHCenter; wrapMode: Text.Wrap
    }
    component Cards: Grid {
        property int cardColumns: 1
        width: parent ? parent.width : 0
        columns: cardColumns
        columnSpacing: 20
        rowSpacing: 20
        Repeater {
            model: screen.c.plansModel
            delegate: PlanItem {
                width: (parent.width - (parent.columns - 1) * 20) / parent.columns
                height: parent.columns > 1 ? Math.max(implicitHeight, width / 0.72) : implicitHeight
                onBuy: (i) => screen.c.buy(i)
                onBuyAddon: (i) => screen.c.buyAddon(i)
            }
        }
    }
    component TermsBox: Rectangle {
        width: parent ? parent.width : 0
        height: termsColumn.implicitHeight + 32
        radius: 16
        color: "transparent"
        border.color: Qt.rgba(1, 1, 1, 0.15)
        Column {
            id: termsColumn
            anchors.fill: parent
            anchors.margins: 16
            spacing: 10
            Text { text: "ⓘ شرایط و ضوابط خرید اشتراک / Subscription Terms"; color: "white"; font.pixelSize: 14; font.bold: true }
            Repeater {
                model: [
                    ["پرداخت یک‌باره و امن:", "تمامی اشتراک‌ها به صورت یک‌باره پرداخت می‌شوند.", "One-time Secure Payment:", "All subscriptions are paid once."],
                    ["عدم تمدید خودکار (Non-Renewing):", "هیچ‌یک از اشتراک‌ها به صورت خودکار تمدید نمی‌شوند و پس از پایان اعتبار، هیچ مبلغی مجدداً کسر نخواهد شد.", "No Automatic Renewal (Non-Renewing):", "All plans are one-time purchases and do NOT automatically renew. You will not be charged recurringly."],
                    ["عدم الزام خرید اشتراک برای استفاده از اپ:", "خرید اشتراک برای استفاده از بخش‌ها و قابلیت‌های عمومی برنامه الزامی نیست. اشتراک صرفاً برای دسترسی به امکانات ویژه (VIP) است.", "Subscription Not Required for Basic Use:", "A paid subscription is not required to use basic features and public tools of the app. It is only required for premium VIP access."]
                ]
                delegate: Column {
                    required property var modelData
                    width: parent.width
                    Text { width: parent.width; wrapMode: Text.Wrap; color: "#E0E0E0"; font.pixelSize: 12; text: modelData[0] + " " + modelData[1] }
                    Text { width: parent.width; wrapMode: Text.Wrap; color: "#9E9E9E"; font.pixelSize: 11; text: modelData[2] + " " + modelData[3]; horizontalAlignment: Text.AlignRight }
                }
            }
            Rectangle { width: parent.width; height: 1; color: Qt.rgba(1, 1, 1, 0.1) }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 24
                Text {
                    text: "قوانین و مقررات / Terms of Service"; color: screen.accent; font.pixelSize: 12
                    MouseArea { anchors.fill: parent; onClicked: planPage.showTextDialog("شرایط و قوانین / Terms of Service", screen.termsLines) }
                }
                Text {
                    text: "حریم خصوصی / Privacy Policy"; color: screen.accent; font.pixelSize: 12
                    MouseArea { anchors.fill: parent; onClicked: planPage.showTextDialog("سیاست حریم خصوصی / Privacy Policy", screen.privacyLines) }
                }
            }
        }
    }
    component DiscountSection: Column {
        id: discount
        width: parent ? parent.width : 0
        spacing: 8
        // Ignored while a validation runs; the field empties once a code is
        // applied.
        function submit() {
            if (!screen.c.isApplyingDiscount)
                screen.c.submitDiscount(codeField.text)
        }
        Connections {
            target: screen.c
            function onUpdated() {
                if (screen.c.appliedDiscountCode !== "")
                    codeField.text = ""
            }
        }
        Text { width: parent.width; text: "کد تخفیف"; color: "white"; font.pixelSize: 14; font.bold: true }
        Text {
            width: parent.width
            text: "کانال تلگرام برای دریافت تخفیفات جدید: @" + planPage.telegramHandle
            color: "#90CAF9"; font.pixelSize: 12; maximumLineCount: 2; elide: Text.ElideRight; wrapMode: Text.Wrap
            MouseArea { anchors.fill: parent; onClicked: planPage.openTelegram() }
        }
        // 1. The offer support assigned.
        Rectangle {
            visible: screen.c.showAdminOffer
            width: parent.width
            height: visible ? adminColumn.implicitHeight + 24 : 0
            radius: 12
            color: Qt.rgba(0.26, 0.63, 0.28, 0.18)
            border.color: "#43A047"
            Column {
                id: adminColumn
                anchors.fill: parent
                anchors.margins: 12
                spacing: 4
                Text { width: parent.width; text: "🎁 " + screen.c.renewalOfferTitle; color: "white"; font.pixelSize: 14; font.bold: true }
                Text { width: parent.width; text: screen.c.renewalOfferLabelText; color: "#C8E6C9"; font.pixelSize: 13 }
                Text { width: parent.width; visible: screen.c.renewalOfferCode !== ""; text: "کد: " + screen.c.renewalOfferCode; color: "white"; font.pixelSize: 12 }
                Text { width: parent.width; visible: screen.c.renewalOfferNote !== ""; text: screen.c.renewalOfferNote; color: "#E0E0E0"; font.pixelSize: 12 }
                Text {
                    width: parent.width
                    visible: screen.c.renewalOfferValidUntil !== ""
                    text: "اعتبار تا " + screen.c.renewalOfferValidUntil + " — هنگام پرداخت خودکار اعمال می‌شود"
                    color: "#E0E0E0"; font.pixelSize: 12
                }
                Text {
                    width: parent.width; wrapMode: Text.Wrap
                    text: "این تخفیف از طرف پشتیبانی برای شما فعال شده و نیازی به وارد کردن کد جداگانه نیست."
                    color: "#A5D6A7"; font.pixelSize: 11
                }
            }
        }
        // 2. An applied code.
        Rectangle {
            visible: !screen.c.showAdminOffer && screen.c.appliedDiscountCode.trim() !== ""
            width: parent.width
            height: visible ? 48 : 0
            radius: 12
            color: Qt.rgba(0.26, 0.63, 0.28, 0.18)
            Text {
                anchors.verticalCenter: parent.verticalCenter
                anchors.left: parent.left; anchors.leftMargin: 12
                text: "کد " + screen.c.appliedDiscountCode + " اعمال شد"; color: "white"
            }
            Button {
                objectName: "removeCode"
                anchors.verticalCenter: parent.verticalCenter
                anchors.right: parent.right; anchors.rightMargin: 8
                text: "حذف"
                enabled: !screen.c.isApplyingDiscount
                flat: true
                onClicked: { codeField.text = ""; screen.c.removeDiscount() }
            }
        }
        // 3. The field.
        Row {
            visible: !screen.c.showAdminOffer && screen.c.appliedDiscountCode.trim() === ""
            width: parent.width
            height: visible ? 48 : 0
            spacing: 8
            TextField {
                id: codeField
                objectName: "codeField"
                width: parent.width - 104
                height: 48
                placeholderText: "کد تخفیف را وارد کنید"
                LayoutMirroring.enabled: false
                horizontalAlignment: TextInput.AlignLeft
                font.capitalization: Font.AllUppercase
                color: "white"
                background: Rectangle { radius: 10; color: "#1E1E28" }
                onAccepted: discount.submit()
            }
            MyButton {
                width: 96
                height: 48
                label: "اعمال"
                color: screen.accent
                textColor: "black"
                loading: screen.c.isApplyingDiscount
                onPressed: discount.submit()
            }
        }
    }

    // The content of a width, by the page's section table.
    component Content: Column {
        id: content
        property bool medium: false
        spacing: 20
        Hero { heroHeight: screen.height * (content.medium ? 0.22 : 0.25) }
        Title { size: content.medium ? 26 : 22 }
        RenewalBanner { visible: !content.medium && screen.c.showRenewalBanner }
        DirectDownloadBanner { visible: !content.medium && screen.c.hasDirectDownload }
        AdFreeText {
            headSize: content.medium ? 16 : 14; lineSize: content.medium ? 14 : 13
            sideMargin: content.medium ? 60 : 40
        }
        DirectDownloadBanner { visible: content.medium && screen.c.hasDirectDownload }
        DiscountSection {}
        DurationSelector {}
        Cards { cardColumns: content.medium ? 2 : 1 }
        Text {
            visible: !screen.c.hasPlansToShow
            width: parent.width
            text: "پلنی برای نمایش وجود ندارد"
            color: "white"; font.pixelSize: 15
            horizontalAlignment: Text.AlignHCenter
        }
        TermsBox {}
        Notice { size: content.medium ? 14 : 12 }
    }

    // --- compact -----------------------------------------------------------
    Item {
        objectName: "compactLayout"
        visible: screen.compact
        anchors.fill: parent
        Rectangle {
            id: appBar
            width: parent.width; height: 56; color: Theme.background
            Text {
                anchors.centerIn: parent
                text: "خرید اشتراک"; color: "white"; font.pixelSize: 16; font.weight: 700
            }
            // Mirrored: the left anchor is the bar's start (right) edge.
            Text {
                objectName: "planBack"
                anchors.left: parent.left; anchors.leftMargin: 16; anchors.verticalCenter: parent.verticalCenter
                text: "→"; color: "white"; font.pixelSize: 22
                MouseArea { anchors.fill: parent; anchors.margins: -10; onClicked: Router.back() }
            }
        }
        Flickable {
            anchors.top: appBar.bottom
            anchors.bottom: parent.bottom
            width: parent.width
            visible: screen.c.pageStatus === 1
            contentHeight: compactContent.implicitHeight + 32
            clip: true
            Content { id: compactContent; x: 16; y: 16; width: parent.width - 32 }
        }
        Item {
            anchors.top: appBar.bottom; anchors.bottom: parent.bottom; width: parent.width
            visible: screen.c.pageStatus === 0
            ProgressRing { anchors.centerIn: parent; width: 50; height: 50; color: screen.accent }
        }
        Column {
            anchors.centerIn: parent
            visible: screen.c.pageStatus === 2
            spacing: 12
            Text { text: "خطا در برقراری ارتباط با سرور"; color: "white"; font.pixelSize: 16 }
            MyButton { anchors.horizontalCenter: parent.horizontalCenter; width: 140; label: "تلاش مجدد"; onPressed: screen.c.retry() }
        }
    }

    // --- medium and wide -----------------------------------------------------
    SettingsDesktopShell {
        objectName: "desktopLayout"
        visible: !screen.compact
        anchors.fill: parent
        section: 1 // subscription
        title: "اشتراک و صورت‌حساب"
        subtitle: "مدیریت پلن، تمدید و ارتقای اشتراک"
        maxWidth: 1020

        Item {
            width: parent.width
            height: 200
            visible: screen.c.pageStatus !== 1
            ProgressRing { anchors.centerIn: parent; visible: screen.c.pageStatus === 0; width: 44; height: 44 }
            Column {
                anchors.centerIn: parent
                visible: screen.c.pageStatus === 2
                spacing: 12
                Text { anchors.horizontalCenter: parent.horizontalCenter; text: "☁"; color: "grey"; font.pixelSize: 40 }
                Text { text: "خطا در برقراری ارتباط با سرور"; color: "white"; font.pixelSize: screen.wide ? 16 : 14 }
                MyButton { anchors.horizontalCenter: parent.horizontalCenter; width: 140; label: "تلاش مجدد"; onPressed: screen.c.retry() }
            }
        }
        Content {
            objectName: "mediumContent"
            medium: true
            width: parent.width
            visible: screen.c.pageStatus === 1 && !screen.wide
        }
        Row {
            objectName: "wideContent"
            width: parent.width
            visible: screen.c.pageStatus === 1 && screen.wide
            spacing: 24
            Column {
                width: (parent.width - 24) * 2 / 5
                spacing: 20
                Hero { heroHeight: screen.height * 0.35 }
                Title { size: 32 }
                AdFreeText { headSize: 18; lineSize: 15; sideMargin: 40 }
                Notice { size: 16 }
            }
            Column {
                width: (parent.width - 24) * 3 / 5
                spacing: 20
                DiscountSection {}
                DurationSelector {}
                Cards { cardColumns: 1 }
                TermsBox {}
            }
        }
    }
}
