/*
 * Makes the decisions behind the desktop settings shell: sidebar size and entries, navigation, and
 * the texts for badge, account and version. The free functions hold the rules, and
 * SettingsDesktopLogic hands them to the views, adding the parts that build lists or read the
 * store. Navigation goes through the shared Router, while the date, badge and account helpers
 * depend on their arguments alone.
 */
#include "app/core/settings/settings_desktop_shell.h"

#include "app/core/routes/app_routes.h"
#include "app/core/services/local_store.h"
#include "app/core/services/stored_keys.h"
#include "app/core/services/user_info_service.h"
#include "app/core/utils/flexible_date.h"
#include "app/core/widgets/my_snack_bar.h"
#include "platform/package_info.h"
#include "toolkit/overlay_host.h"
#include "toolkit/router.h"
#include "toolkit/service_registry.h"

#include <QCalendar>

#include <algorithm>

bool SettingsDesktop::sidebarCompact(qreal shellWidth) { return shellWidth < fullSidebarWidth; }

// The limit itself counts as wide: 1079 gives 86, 1080 gives 264.
qreal SettingsDesktop::sidebarWidth(qreal shellWidth) { return sidebarCompact(shellWidth) ? 86 : 264; }

std::optional<qreal> SettingsDesktop::frameBoxWidth(qreal available, qreal maxWidth)
{
    // With a maxWidth of 900, an available width of 600 gives nullopt, 800 gives 800 and 1200
    // gives 900.
    if (available <= frameNarrowWidth)
        return std::nullopt;
    return std::min(maxWidth, available);
}

void SettingsDesktop::openSectionRoute(const QString &route)
{
    Router &router = Router::instance();
    // Comes before the login check, so a signed-out user who is already on this route gets neither
    // message nor login page.
    if (router.currentRoute() == route)
        return;
    if (UserInfoService::isLoggedIn()) {
        // Replacing instead of pushing keeps the stack from growing as the user moves from section
        // to section.
        router.off(route);
        return;
    }
    MySnackBar::showMessage(QStringLiteral("خطا"), QStringLiteral("برای دسترسی به تنظیمات ابتدا وارد حساب کاربری خود شوید"),
                            AlertMode::info);
    router.toNamed(AppRoutes::loginScreen);
}

void SettingsDesktop::goBack()
{
    // An id of 0 means that no snack is showing. The overlay may not be registered, so the pointer
    // is tested first. One press either closes the snack or goes back, not both.
    if (OverlayHost *overlay = locator().find<OverlayHost>(); overlay && overlay->snackId() != 0) {
        overlay->hideSnack();
        return;
    }
    Router &router = Router::instance();
    // At depth 1 nothing happens, so the last route stays on the stack.
    if (router.depth() > 1)
        router.back();
}

QString SettingsDesktop::jalaliDate(const QDateTime &date)
{
    const QCalendar persian(QCalendar::System::Jalali);
    // The day is taken in the value's own time zone, so a UTC value near midnight can give a
    // different day than local time. For example, 2024-03-20 becomes "1403/01/01".
    const QCalendar::YearMonthDay day = persian.partsFromDate(date.date());
    return QStringLiteral("%1/%2/%3")
        .arg(day.year, 4, 10, QLatin1Char('0'))
        .arg(day.month, 2, 10, QLatin1Char('0'))
        .arg(day.day, 2, 10, QLatin1Char('0'));
}

QString SettingsDesktop::subscriptionBadgeText(bool premium, const std::optional<QDateTime> &expiry)
{
    if (!premium)
        return QStringLiteral("اشتراک رایگان");
    const QString active = QStringLiteral("اشتراک فعال");
    // An invalid date-time is treated like a missing one, which keeps a meaningless date out of
    // the badge.
    if (!expiry || !expiry->isValid())
        return active;
    return active + QStringLiteral(" · ") + jalaliDate(*expiry);
}

QString SettingsDesktop::accountName(const QString &name)
{
    // A name made only of blanks counts as missing.
    const QString trimmed = name.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("کاربر Lunaveo") : trimmed;
}

QString SettingsDesktop::accountIdentifier(const QString &identifier)
{
    const QString trimmed = identifier.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("حساب کاربری Lunaveo") : trimmed;
}

bool SettingsDesktop::identifierIsLeftToRight(const QString &identifier)
{
    return identifier.contains(QLatin1Char('@'));
}

QString SettingsDesktop::versionText()
{
    const PackageInfo &info = PackageInfo::current();
    if (info.version.isEmpty())
        return QStringLiteral("...");
    // Version "1.2.0" with build "34" reads "1.2.0+34".
    return info.version + QLatin1Char('+') + info.buildNumber;
}

namespace {
// The keys here and in group are the ones documented for sidebarGroups, so changing one means
// changing its readers too.
QVariantMap item(const QString &label, const QString &icon, const QString &route, int section)
{
    return QVariantMap{{QStringLiteral("label"), label},
                       {QStringLiteral("icon"), icon},
                       {QStringLiteral("route"), route},
                       {QStringLiteral("section"), section}};
}

QVariantMap group(const QString &label, const QVariantList &items)
{
    return QVariantMap{{QStringLiteral("label"), label}, {QStringLiteral("items"), items}};
}

// Sections reach the views as plain numbers, from 0 for profiles to 7 for watchlist. Reordering
// the enum therefore changes the numbers in the sidebar entries.
int sectionOf(SettingsDesktopSection section) { return int(section); }
} // namespace

QVariantList SettingsDesktopLogic::sidebarGroups() const
{
    using S = SettingsDesktopSection;
    // The overview's -1 lies outside the enum's values, so it cannot be mistaken for a section.
    return QVariantList{
        group(QStringLiteral("مرکز تنظیمات"), {item(QStringLiteral("نمای کلی تنظیمات"), QStringLiteral("dashboard"),
                                                     QString(), -1)}),
        group(QStringLiteral("حساب و اشتراک"),
              {item(QStringLiteral("مدیریت پروفایل‌ها"), QStringLiteral("manage_accounts"), AppRoutes::profileManage,
                    sectionOf(S::profiles)),
               item(QStringLiteral("اشتراک و صورت‌حساب"), QStringLiteral("workspace_premium"), AppRoutes::plans,
                    sectionOf(S::subscription)),
               item(QStringLiteral("افزودن دستگاه"), QStringLiteral("devices"), AppRoutes::addDevice,
                    sectionOf(S::devices))}),
        group(QStringLiteral("محتوا"),
              {item(QStringLiteral("تنظیمات اعلان‌ها"), QStringLiteral("notifications_none"),
                    AppRoutes::notificationPreferences, sectionOf(S::notifications)),
               item(QStringLiteral("محتوای بزرگسال"), QStringLiteral("shield"), AppRoutes::matureContentSettings,
                    sectionOf(S::mature))}),
        group(QStringLiteral("کتابخانه"),
              {item(QStringLiteral("تاریخچه تماشا"), QStringLiteral("history"), AppRoutes::watchHistory,
                    sectionOf(S::history)),
               item(QStringLiteral("علاقه‌مندی‌ها"), QStringLiteral("favorite_border"), AppRoutes::savedFavorites,
                    sectionOf(S::favorites)),
               item(QStringLiteral("لیست من"), QStringLiteral("bookmark_border"), AppRoutes::savedWatchlist,
                    sectionOf(S::watchlist))}),
    };
}

QVariantMap SettingsDesktopLogic::subscriptionBadge() const
{
    bool premium = false;
    try {
        premium = UserInfoService::isPremium();
    } catch (...) {
    }
    // Read for every user; subscriptionBadgeText ignores it when premium is false.
    const std::optional<QDateTime> expiry = parseFlexibleDate(localStoreRead(StoredKeys::premiumUntil));
    return QVariantMap{{QStringLiteral("text"), SettingsDesktop::subscriptionBadgeText(premium, expiry)},
                       {QStringLiteral("premium"), premium}};
}

void SettingsDesktopLogic::openProfileManage() const
{
    Router &router = Router::instance();
    // Compares the entry's screen name, not its route text, so the page is recognised under any
    // route whose entry carries that name.
    const QVariantMap current = router.currentEntry();
    if (current.value(QStringLiteral("screen")).toString() == QLatin1String("ProfileManagePage"))
        return;
    router.toNamed(AppRoutes::profileManage);
}
