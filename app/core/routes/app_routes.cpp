#include "app/core/routes/app_routes.h"

#include "toolkit/router.h"
#include "app/core/services/local_store.h"

#include <QFile>
#include <QRegularExpression>

namespace {
// The arguments as a map; an empty map when they are not one.
QVariantMap argumentsMap(const RouteMatch &match)
{
    switch (match.arguments.typeId()) {
    case QMetaType::QVariantMap:
        return match.arguments.toMap();
    case QMetaType::QVariantHash: {
        QVariantMap map;
        const QVariantHash hash = match.arguments.toHash();
        for (auto it = hash.cbegin(); it != hash.cend(); ++it)
            map.insert(it.key(), it.value());
        return map;
    }
    default:
        return {};
    }
}

// The text form of a value; "" when absent or null.
QString textOf(const QVariantMap &map, const QString &key)
{
    const QVariant v = map.value(key);
    if (!v.isValid() || v.isNull())
        return QString();
    return v.toString();
}

QVariantMap none(const RouteMatch &) { return {}; }

QVariantMap domainAddressingArguments(const RouteMatch &m)
{
    const QVariant flag = argumentsMap(m).value(QStringLiteral("isFirstLaunch"));
    const bool first = isBooleanTrue(flag);
    return QVariantMap{{QStringLiteral("isFirstLaunch"), first}};
}

QVariantMap photoViewerArguments(const RouteMatch &m)
{
    const QVariantMap args = argumentsMap(m);
    QVariantMap out{{QStringLiteral("photoUrl"), textOf(args, QStringLiteral("photoUrl"))}};
    const QVariant heroTag = args.value(QStringLiteral("heroTag"));
    if (heroTag.isValid() && !heroTag.isNull())
        out.insert(QStringLiteral("heroTag"), heroTag.toString());
    return out;
}

QVariantMap artistArguments(const RouteMatch &m)
{
    const QVariantMap args = argumentsMap(m);
    return QVariantMap{{QStringLiteral("page"), textOf(args, QStringLiteral("page"))},
                       {QStringLiteral("artistItemData"), args.value(QStringLiteral("artistItemData"))}};
}

QVariantMap playListArguments(const RouteMatch &m)
{
    const QVariantMap args = argumentsMap(m);
    QVariantMap out;
    for (const char *key : {"homeCatagoryItemID", "type", "title", "collectionSlug", "backGroundImage"})
        out.insert(QLatin1String(key), textOf(args, QLatin1String(key)));
    // A video-type value (movie, serial or both) in its text or enum form;
    // anything else counts as both.
    const QVariant given = args.value(QStringLiteral("videoType"));
    const bool textual = given.typeId() == QMetaType::QString
                         || (given.metaType().flags() & QMetaType::IsEnumeration);
    const QString videoType = textual ? given.toString() : QString();
    const bool known = videoType == QLatin1String("movie") || videoType == QLatin1String("serial")
                       || videoType == QLatin1String("both");
    out.insert(QStringLiteral("videoType"), known ? videoType : QStringLiteral("both"));
    return out;
}

QVariantMap zhannerDetailArguments(const RouteMatch &m)
{
    const QVariantList list = m.arguments.typeId() == QMetaType::QVariantList ? m.arguments.toList() : QVariantList();
    return QVariantMap{{QStringLiteral("zhanner"), list.value(0)}, {QStringLiteral("title"), list.value(1).toString()}};
}

QVariantMap listKind(const QString &kind) { return QVariantMap{{QStringLiteral("kind"), kind}}; }

QVariantMap watchPartyJoinArguments(const RouteMatch &m)
{
    QVariantMap out;
    const QVariant code = m.params.value(QStringLiteral("code"));
    if (code.isValid())
        out.insert(QStringLiteral("code"), code.toString());
    return out;
}

QVariantMap watchPartyWatchArguments(const RouteMatch &m)
{
    return QVariantMap{{QStringLiteral("id"), m.params.value(QStringLiteral("id")).toString()}};
}
} // namespace

std::vector<RouteDefinition> appRouteTable()
{
    using namespace AppRoutes;
    auto screen = [](const char *name) { return QString::fromLatin1(name); };
    return {
        {splash, screen("SplashScreen"), none},
        {search, screen("SearchPage"), none},
        {ai, screen("AiAssistantPage"), none},
        {home, screen("HomeScreen"), none},
        {onboard, screen("ObBoardingScreen"), none},
        {storeAccessGate, screen("StoreAccessGateScreen"), none},
        {domainAddressing, screen("DomainAddressingScreen"), domainAddressingArguments},
        {detail, screen("DetailPage"), none},
        {video, screen("VideoPlayerRoute"), none},
        {photoViewer, screen("PhotoViewer"), photoViewerArguments},
        {artist, screen("ArtistPage"), artistArguments},
        {artistList, screen("ArtistList"), none},
        {playList, screen("PlayListScreen"), playListArguments},
        {zhannerDetail, screen("ZhannerDetail"), zhannerDetailArguments},
        {genreDetail, screen("GenreDetailPage"), none},
        {loginScreen, screen("LoginScreen"), none},
        {creditPurchase, screen("CreditPurchasePage"), none},
        {notificationPreferences, screen("NotificationPreferencesPage"), none},
        {profileChoose, screen("ProfileChoosePage"), none},
        {profileCreate, screen("ProfileCreatePage"), none},
        {profileManage, screen("ProfileManagePage"), none},
        {plans, screen("PlanScreen"), none},
        {addDevice, screen("AddDeviceScreen"), none},
        {matureContentSettings, screen("MatureContentSettingsScreen"), none},
        {watchHistory, screen("LastPlayerScreen"), none},
        {savedFavorites, screen("SavedVideoScreen"), [](const RouteMatch &) { return listKind(QStringLiteral("favorite")); }},
        {savedWatchlist, screen("SavedVideoScreen"), [](const RouteMatch &) { return listKind(QStringLiteral("bookmark")); }},
        {watchPartyJoin, screen("WatchPartyJoinPage"), watchPartyJoinArguments},
        {watchPartyLobby, screen("WatchPartyLobbyPage"), none},
        {watchPartyWatch, screen("WatchPartyWatchPage"), watchPartyWatchArguments},
    };
}

void registerAppRoutes(Router &router) { router.setRoutes(appRouteTable()); }

QUrl AppRouteNames::screenUrl(const QString &screen) const
{
    // A screen is named by its QML type: letters, digits and underscores.
    static const QRegularExpression typeName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    const QString file = QStringLiteral("/Lunaveo/qml/%1.qml").arg(screen);
    if (typeName.match(screen).hasMatch() && QFile::exists(QLatin1Char(':') + file))
        return QUrl(QStringLiteral("qrc:") + file);
    return QUrl(QStringLiteral("qrc:/Lunaveo/qml/RoutePlaceholder.qml"));
}
