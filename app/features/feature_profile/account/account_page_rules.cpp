/*
 * Builds the account page's entries as plain data in two arrangements: one flat list with
 * dividers, and titled sections of cards. Both draw on the same small builders, so an entry they
 * share has the same key, title and icon in either. ProfileScreenController::runEntry compares
 * these keys to choose an action, so a key renamed here has to be renamed there too. Nothing is
 * stored between calls.
 */
#include "app/features/feature_profile/account/account_page_rules.h"

namespace AccountPageRules {
namespace {
// Key and icon are read as Latin-1, so they must stay plain ASCII; Persian text belongs in the
// title, which arrives as a QString.
Entry accountEntry(const char *key, const QString &title, const char *icon, bool dividerAfter = false)
{
    return Entry{QLatin1String(key), title, QLatin1String(icon), dividerAfter};
}

Entry purchaseEntry(bool dividerAfter = false)
{
    return accountEntry("purchase", QStringLiteral("خرید (تمدید) اشتراک"), "shopping_cart", dividerAfter);
}
Entry supportEntry() { return accountEntry("support", QStringLiteral("ارتباط با پشتیبانی"), "headset_mic"); }
Entry criticismEntry() { return accountEntry("criticism", QStringLiteral("درخواست افزودن فیلم"), "movie_filter"); }
Entry addDeviceEntry(bool dividerAfter = false)
{
    return accountEntry("addDevice", QStringLiteral("افزودن اندروید باکس / TV"), "tv", dividerAfter);
}
QList<Entry> activityEntries()
{
    return {
        accountEntry("watchParty", QStringLiteral("تماشای گروهی"), "groups"),
        accountEntry("history", QStringLiteral("مشاهده شده‌ها"), "history"),
        accountEntry("favorites", QStringLiteral("علاقه‌مندی‌ها"), "favorite"),
        accountEntry("bookmarks", QStringLiteral("لیست‌های من"), "bookmark"),
    };
}
} // namespace

LayoutClass layoutClassFor(double width)
{
    // Both limits belong to the outer classes: 1024 is desktop, 600 is mobile, and 600.5 or 1023
    // is tablet.
    if (width >= 1024)
        return LayoutClass::desktop;
    if (width <= 600)
        return LayoutClass::mobile;
    return LayoutClass::tablet;
}

QString layoutName(LayoutClass layout)
{
    switch (layout) {
    case LayoutClass::desktop:
        return QStringLiteral("desktop");
    case LayoutClass::tablet:
        return QStringLiteral("tablet");
    // Mobile shares the return after the switch, which also answers for a value outside the enum.
    case LayoutClass::mobile:
        break;
    }
    return QStringLiteral("mobile");
}

// The names must match kAccountEntryKeys in the page's controller, which declares the models these
// rows go into.
QVariantMap Entry::toMap() const
{
    return {{QStringLiteral("key"), key},
            {QStringLiteral("title"), title},
            {QStringLiteral("icon"), icon},
            {QStringLiteral("dividerAfter"), dividerAfter}};
}

QList<Entry> listEntries(bool v2, bool signedIn)
{
    QList<Entry> entries;
    if (v2)
        entries << accountEntry("changeProfile", QStringLiteral("تغییر پروفایل"), "supervisor_account");
    entries << purchaseEntry(true);
    entries << accountEntry("notifications", QStringLiteral("تنظیمات اعلان‌ها"), "notifications");
    entries << supportEntry() << criticismEntry();
    if (signedIn)
        entries << addDeviceEntry();
    // The last entry here is "addDevice" when signed in and "criticism" otherwise, so the divider
    // closes the group in both cases. It has to be set before "mature" is appended.
    entries.last().dividerAfter = true;
    entries << accountEntry("mature", QStringLiteral("محتوای بزرگسال (+۱۸)"), "explicit");
    entries << activityEntries();
    return entries;
}

QList<Section> cardSections(bool v2, bool signedIn)
{
    QList<Section> sections;
    sections << Section{QStringLiteral("finance"), QStringLiteral("مالی و اشتراک"), QStringLiteral("payment"),
                        {purchaseEntry()}};
    // The support chat has no other way in at these widths: in v2 mode the
    // section keeps its support card alone.
    QList<Entry> help = {supportEntry()};
    // Outside v2 the section has two cards, or three when signed in.
    if (!v2) {
        help << criticismEntry();
        if (signedIn)
            help << addDeviceEntry();
    }
    sections << Section{QStringLiteral("help"), QStringLiteral("پشتیبانی و کمک"), QStringLiteral("help"), help};
    sections << Section{QStringLiteral("activity"), QStringLiteral("فعالیت‌های من"), QStringLiteral("local_activity"),
                        activityEntries()};
    return sections;
}

} // namespace AccountPageRules
