#include "app/features/feature_home/presentation/home_navigation_rules.h"

#include "app/core/services/local_store.h"
#include "app/core/widgets/load_footer_state.h"

#include <algorithm>

namespace HomeNavigationRules {

bool sideNavCollapsed(double windowWidth)
{
    return windowWidth < 1200;
}

double sideNavWidth(bool collapsed)
{
    return collapsed ? 84 : 264;
}

QString sideNavSelectedItem(int tab)
{
    switch (tab) {
    case 0: return QStringLiteral("home");
    case 1: return QStringLiteral("movies");
    case 2: return QStringLiteral("downloads");
    case 4: return QStringLiteral("genres");
    case 6: return QStringLiteral("explore");
    case 7: return QStringLiteral("settings");
    default: return QString();
    }
}

QList<HomeV2NavDestination> allDestinations()
{
    // Icons are glyph names of the Material icon font.
    return {
        {QStringLiteral("خانه"), QStringLiteral("home"), QStringLiteral("home"), 0},
        {QStringLiteral("فیلم و سریال"), QStringLiteral("movie"), QStringLiteral("movie"), 1},
        {QStringLiteral("جستجو"), QStringLiteral("search"), QStringLiteral("search"), 6},
        {QStringLiteral("دسته‌بندی"), QStringLiteral("category"), QStringLiteral("category"), 4},
        {QStringLiteral("دانلودها"), QStringLiteral("download"), QStringLiteral("download"), 2},
        {QStringLiteral("پروفایل"), QStringLiteral("person"), QStringLiteral("person_outline"), 3},
    };
}

QList<HomeV2NavDestination> shownDestinations()
{
    QList<HomeV2NavDestination> shown;
    for (const HomeV2NavDestination &d : allDestinations())
        if (d.tab != 2)
            shown.append(d);
    return shown;
}

int selectedPosition(const QList<HomeV2NavDestination> &destinations, int tab)
{
    for (int i = 0; i < destinations.size(); ++i)
        if (destinations.at(i).tab == tab)
            return i;
    return -1;
}

double pillAlignment(int position, int count, bool rightToLeft)
{
    if (position < 0 || count <= 1)
        return 0;
    const double x = double(position) / double(count - 1) * 2.0 - 1.0;
    return rightToLeft ? -x : x;
}

double pillWidth(double innerWidth, int count)
{
    return innerWidth / (count + 0.5);
}

BackAction backAction(int tab, bool categoriesGenreOpen)
{
    if (tab == 4 && categoriesGenreOpen)
        return BackAction::closeGenre;
    if (tab == 0)
        return BackAction::leave;
    return BackAction::selectHome;
}

bool topBarCompact(double width)
{
    return width < 760;
}

std::optional<double> searchFieldWidth(double width)
{
    if (topBarCompact(width))
        return std::nullopt;
    return std::clamp(0.46 * width, 360.0, 560.0);
}

namespace {

QString trimmedText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    return value.toString().trimmed();
}

} // namespace

ProfileButtonFace profileButtonFace(bool loggedIn, const std::optional<QString> &profileName,
                                    const std::optional<QString> &profileAvatar,
                                    const std::function<QVariant(const QString &)> &stored)
{
    ProfileButtonFace face;
    const QString userAuth = trimmedText(stored(QStringLiteral("user_auth")));
    face.subtitleLeftToRight = stored(QStringLiteral("user_auth")).toString().contains(QLatin1Char('@'));
    if (!loggedIn) {
        face.title = QStringLiteral("ورود به حساب");
        face.subtitle = QStringLiteral("ورود یا ایجاد حساب کاربری");
        return face;
    }

    const QString name = profileName.value_or(QString()).trimmed();
    const QString fullName = trimmedText(stored(QStringLiteral("fullName")));
    const QString userName = trimmedText(stored(QStringLiteral("user_name")));
    face.title = !name.isEmpty()       ? name
                 : !fullName.isEmpty() ? fullName
                 : !userName.isEmpty() ? userName
                                       : QStringLiteral("پروفایل کاربر");
    face.subtitle = !userAuth.isEmpty() ? userAuth : QStringLiteral("پروفایل و تنظیمات");

    const QString activeAvatar = profileAvatar.value_or(QString()).trimmed();
    if (!activeAvatar.isEmpty()) {
        face.avatarUrl = activeAvatar;
        return face;
    }
    const QString userAvatar = trimmedText(stored(QStringLiteral("user_avatar")));
    if (!userAvatar.isEmpty()) {
        face.avatarUrl = userAvatar;
        return face;
    }
    const QVariant profile = stored(QStringLiteral("user_profile"));
    if (profile.typeId() == QMetaType::QVariantMap) {
        const QVariantMap map = profile.toMap();
        for (const char *key : {"pic", "avatarUrl", "avatar_url"}) {
            const QVariant value = map.value(QLatin1String(key));
            if (!value.isValid() || value.isNull())
                continue;
            face.avatarUrl = value.toString().trimmed();
            break;
        }
    }
    return face;
}

bool classicBannerShown(const QVariantMap &config)
{
    const QVariant value = config.value(QStringLiteral("showBanner"));
    return value.typeId() == QMetaType::QString && value.toString() == QLatin1String("true");
}

double classicBarHeight(int tab, const QVariantMap &config)
{
    if (tab == 5)
        return 0;
    return classicBannerShown(config) ? 172 : 70;
}

int classicSelectedItem(int tab)
{
    return tab >= 0 && tab <= 3 ? tab : -1;
}

std::optional<QString> classicBannerLink(const QVariantMap &config)
{
    const QVariant data = config.value(QStringLiteral("BannerActionData"));
    if (config.value(QStringLiteral("BannerActionType")).toString() != QLatin1String("link") || !data.isValid()
        || data.isNull())
        return std::nullopt;
    return data.toString();
}

ContentState contentState(bool hasController, bool loading, bool error, bool hasRows, bool v2)
{
    if (!hasController || loading)
        return ContentState::skeleton;
    if (error && !hasRows)
        return ContentState::error;
    return v2 ? ContentState::v2 : ContentState::legacy;
}

bool legacyGenreStripShown(const QVariant &logined)
{
    return isBooleanTrue(logined);
}

QString footerText(FooterStatus status)
{
    return LoadFooterTexts::pullFooterText(int(status));
}

std::optional<int> linkedTab(const QVariantMap &params)
{
    bool number = false;
    const int tab = params.value(QStringLiteral("tab")).toString().toInt(&number);
    if (!number || tab < 0 || tab > 7)
        return std::nullopt;
    return tab;
}

} // namespace HomeNavigationRules
