/*
 * Builds the settings tab as sections of tiles and runs the action behind a tapped tile. A pure
 * function lays out the sections from two flags. The controller calls it on each rebuild, keeps
 * the result, and copies it into one list model for the section headers and one model per section
 * for the tiles. QML reads those models and sends a tile's id back to activate, so the ids written
 * in the layout, the route table and the branches of activate must stay in step.
 */
#include "app/features/feature_home/presentation/home_settings_screen_controller.h"

#include "app/core/config/api_mode.h"
#include "app/core/models/profile_model.h"
#include "app/core/models/v2_profile.h"
#include "app/core/services/seams_home.h"
#include "app/core/services/seams_profile.h"
#include "app/core/services/seams_support.h"
#include "app/core/services/seams_watch_party.h"
#include "app/core/services/sign_out_sequence.h"
#include "app/core/services/user_info_service.h"
#include "app/core/widgets/app_dialogs.h"
#include "toolkit/async.h"
#include "toolkit/router.h"
#include "toolkit/service_registry.h"

namespace {
QStringList settingsTileKeys()
{
    // These role names must match the keys that rebuild puts into each tile row; a new tile field
    // has to be added in both places.
    return {QStringLiteral("key"), QStringLiteral("icon"), QStringLiteral("title"), QStringLiteral("subtitle"), QStringLiteral("accent"),
            QStringLiteral("chevron")};
}

SettingsTileSpec tile(const char *id, const char *icon, const QString &title, const QString &subtitle, QRgb accent,
                      bool chevron = true)
{
    // The id and icon go through Latin-1, so they must stay plain ASCII, while the Persian texts
    // arrive as ready QStrings. The accent keeps its alpha byte: 0xFFEE197B is opaque, and the 0
    // passed for the version tile gives a fully transparent colour.
    return {QLatin1String(id), QLatin1String(icon), title, subtitle, QColor::fromRgba(accent), chevron};
}

// Pages pushed from the tiles, never twice on top of themselves.
const QHash<QString, QString> &tileRoutes()
{
    // Looked up by tile id. An id missing here yields an empty route, which sends activate on to
    // its own branches.
    static const QHash<QString, QString> routes{
        {QStringLiteral("profiles"), QStringLiteral("/profile-manage")},
        {QStringLiteral("subscription"), QStringLiteral("/plans")},
        {QStringLiteral("history"), QStringLiteral("/watch-history")},
        {QStringLiteral("favorites"), QStringLiteral("/saved-favorites")},
        {QStringLiteral("watchlist"), QStringLiteral("/saved-watchlist")},
        {QStringLiteral("notifications"), QStringLiteral("/notification-preferences")},
        {QStringLiteral("mature"), QStringLiteral("/mature-content-settings")},
        {QStringLiteral("device"), QStringLiteral("/add-device")},
    };
    return routes;
}
} // namespace

// Yields five sections for every pair of flags; only the last two change in length. Ten tiles are
// fixed, signing in adds two and the legacy mode adds one, so a signed-in user on the legacy
// server gets 13 and a signed-out user on v2 gets 10.
QList<SettingsSectionSpec> homeSettingsSections(bool signedIn, bool v2)
{
    QList<SettingsSectionSpec> sections;
    sections.append({QStringLiteral("حساب و اشتراک"), QStringLiteral("account_circle"),
                     {tile("profiles", "manage_accounts", QStringLiteral("مدیریت پروفایل‌ها"), QStringLiteral("ویرایش نام، آواتار و پروفایل فعال"), 0xFFEE197B),
                      tile("subscription", "workspace_premium", QStringLiteral("اشتراک و صورت‌حساب"), QStringLiteral("تمدید، ارتقا و مشاهده وضعیت اشتراک"), 0xFF39B86B)}});
    sections.append({QStringLiteral("کتابخانه من"), QStringLiteral("video_library"),
                     {tile("history", "history", QStringLiteral("ادامه تماشا و تاریخچه"), QStringLiteral("فیلم‌ها و سریال‌های دیده‌شده"), 0xFF4B8DFF),
                      tile("favorites", "favorite", QStringLiteral("علاقه‌مندی‌ها"), QStringLiteral("محتوای موردعلاقه شما"), 0xFFFF5B8A),
                      tile("watchlist", "bookmark", QStringLiteral("لیست‌های من"), QStringLiteral("موارد ذخیره‌شده برای تماشا"), 0xFFFFB130),
                      tile("downloads", "download", QStringLiteral("دانلودها"), QStringLiteral("مدیریت فایل‌های آفلاین"), 0xFF24B5C8)}});
    sections.append({QStringLiteral("محتوا و ترجیحات"), QStringLiteral("settings"),
                     {tile("notifications", "notifications", QStringLiteral("تنظیمات اعلان‌ها"), QStringLiteral("انتخاب اعلان‌های موردنیاز"), 0xFF7C6BFF),
                      tile("mature", "explicit", QStringLiteral("محتوای بزرگسال (+۱۸)"), QStringLiteral("مدیریت نمایش و تأیید سن"), 0xFFE45A5A)}});
    // Held in a variable because the optional tiles are appended before the section joins the
    // list; append stores a copy, so later changes to this variable would not show.
    SettingsSectionSpec devices{QStringLiteral("ارتباط و دستگاه‌ها"), QStringLiteral("devices"),
                                {tile("watchParty", "groups", QStringLiteral("تماشای گروهی"), QStringLiteral("ساخت یا پیوستن به اتاق تماشا"), 0xFFEE197B)}};
    if (signedIn)
        devices.tiles.append(tile("device", "tv", QStringLiteral("افزودن اندروید باکس / TV"), QStringLiteral("اتصال دستگاه جدید به حساب"), 0xFF9A72FF));
    if (!v2)
        devices.tiles.append(tile("support", "support_agent", QStringLiteral("ارتباط با پشتیبانی"), QStringLiteral("گفت‌وگو با تیم Lunaveo"), 0xFF4B9DFF));
    sections.append(devices);
    // The version tile carries no texts, no accent and no chevron, and activate has no branch for
    // it, so tapping it does nothing.
    SettingsSectionSpec app{QStringLiteral("برنامه"), QStringLiteral("info"), {tile("version", "info_outline", QString(), QString(), 0, false)}};
    if (signedIn)
        app.tiles.append(tile("signOut", "logout", QStringLiteral("خروج از حساب"), QStringLiteral("خروج امن از این دستگاه"), 0xFFE45A5A, false));
    sections.append(app);
    return sections;
}

// The limit itself counts as wide: 820 gives two columns, 819.5 gives one.
bool homeSettingsTwoColumns(double width) { return width >= 820; }

HomeSettingsScreenController::HomeSettingsScreenController(QObject *parent)
    : PageController(parent),
      m_sections({QStringLiteral("title"), QStringLiteral("icon")})
{
    // Fills the models at construction, so the tab has its content before any route arrives.
    rebuild();
}

void HomeSettingsScreenController::onRoute(const RouteEntry &) { rebuild(); }

// Everything is read first, then the tile models are filled, then the section model, and the
// signal comes last. A view that reacts to new section rows can therefore already ask tilesOf for
// each of them.
void HomeSettingsScreenController::rebuild()
{
    m_loggedIn = UserInfoService::isLoggedIn();
    const ProfileModelData stored = ProfileModelData::fromStorage();
    // A field absent from the stored profile becomes an empty string, so QML finds all three keys
    // each time.
    m_profile = {{QStringLiteral("name"), stored.fullName.value_or(QString())},
                 {QStringLiteral("account"), stored.userAuth.value_or(QString())},
                 {QStringLiteral("picture"), stored.pic.value_or(QString())}};
    // Cleared first, so that a missing source or no active profile leaves an empty name and not
    // the previous one.
    m_activeProfileName.clear();
    if (const ActiveProfileSource *source = findSeam<ActiveProfileSource>())
        if (const std::optional<V2Profile> active = source->activeProfile())
            m_activeProfileName = active->name;
    m_specs = homeSettingsSections(m_loggedIn, useV2Api());
    QList<QVariantMap> sectionRows;
    for (int i = 0; i < m_specs.size(); ++i) {
        const SettingsSectionSpec &section = m_specs.at(i);
        sectionRows.append({{QStringLiteral("title"), section.title}, {QStringLiteral("icon"), section.icon}});
        // A section's model is made once and reused by later rebuilds, so a pointer handed out by
        // tilesOf keeps working and only its rows change. The controller is the parent and owns
        // it, which also keeps the QML engine from collecting it.
        if (i >= m_tiles.size())
            m_tiles.append(new MapListModel(settingsTileKeys(), this));
        QList<QVariantMap> tiles;
        for (const SettingsTileSpec &spec : section.tiles)
            tiles.append({{QStringLiteral("key"), spec.id},
                          {QStringLiteral("icon"), spec.icon},
                          {QStringLiteral("title"), spec.title},
                          {QStringLiteral("subtitle"), spec.subtitle},
                          {QStringLiteral("accent"), spec.accent},
                          {QStringLiteral("chevron"), spec.chevron}});
        m_tiles.at(i)->setRows(tiles);
    }
    m_sections.setRows(sectionRows);
    Q_EMIT rebuilt();
}

// An index outside the built sections, such as -1 or 5, gives null.
QAbstractListModel *HomeSettingsScreenController::tilesOf(int index)
{
    return index >= 0 && index < m_tiles.size() ? m_tiles.at(index) : nullptr;
}

// The route table is tried first, then the ids with an action of their own. Where the service
// behind an action is not registered, the tap has no effect, and an unknown id is ignored.
void HomeSettingsScreenController::activate(const QString &tileId)
{
    if (const QString route = tileRoutes().value(tileId); !route.isEmpty()) {
        Router::instance().toNamed(route, QVariant(), true);
    } else if (tileId == QStringLiteral("downloads")) {
        if (HomeTabSelection *tabs = findSeam<HomeTabSelection>())
            tabs->selectTab(2);
    } else if (tileId == QStringLiteral("watchParty")) {
        if (WatchPartyHomeEntry *entry = findSeam<WatchPartyHomeEntry>())
            entry->openWatchPartyFromHome(std::nullopt);
    } else if (tileId == QStringLiteral("support")) {
        if (SupportPageOpener *support = findSeam<SupportPageOpener>())
            support->openSupportPage();
    } else if (tileId == QStringLiteral("signOut")) {
        // The callback captures nothing, so the sign-out does not depend on this controller still
        // being alive when the user answers. It runs detached because the callback cannot await
        // it.
        GeneralDialog::show(signOutTitle, signOutQuestion, signOutConfirm,
                            [] { startDetached(signOutAndRestart(), QStringLiteral("sign-out")); });
    }
}
