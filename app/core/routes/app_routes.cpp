#include "app_routes.h"

#include "router.h"

namespace {
QString textOf(const QVariantMap &map, const QString &key)
{
    const QVariant v = map.value(key);
    if (!v.isValid() || v.isNull())
        return QString();
    return v.toString();
}

QVariantMap argumentsMap(const RouteMatch &match)
{
    return match.arguments.typeId() == QMetaType::QVariantMap ? match.arguments.toMap() : QVariantMap();
}

QVariantMap none(const RouteMatch &) { return {}; }
} // namespace

void registerAppRoutes(Router &router)
{
    using namespace AppRoutes;
    std::vector<RouteDefinition> routes = {
        {splash, QStringLiteral("SplashScreen"), none},
        {search, QStringLiteral("SearchPage"), none},
        {ai, QStringLiteral("AiAssistantPage"), none},
        {home, QStringLiteral("HomeScreen"), none},
        {onboard, QStringLiteral("ObBoardingScreen"), none},
        {storeAccessGate, QStringLiteral("StoreAccessGateScreen"), none},
        {domainAddressing, QStringLiteral("DomainAddressingScreen"),
         [](const RouteMatch &m) {
             const QVariant flag = argumentsMap(m).value(QStringLiteral("isFirstLaunch"));
             const bool first = flag.typeId() == QMetaType::Bool && flag.toBool();
             return QVariantMap{{QStringLiteral("isFirstLaunch"), first}};
         }},
        {detail, QStringLiteral("DetailPage"), none},
        {video, QStringLiteral("VideoPlayerRoute"), none},
        {photoViewer, QStringLiteral("PhotoViewer"),
         [](const RouteMatch &m) {
             const QVariantMap args = argumentsMap(m);
             QVariantMap out{{QStringLiteral("photoUrl"), textOf(args, QStringLiteral("photoUrl"))}};
             if (args.contains(QStringLiteral("heroTag")))
                 out.insert(QStringLiteral("heroTag"), textOf(args, QStringLiteral("heroTag")));
             return out;
         }},
        {artist, QStringLiteral("ArtistPage"),
         [](const RouteMatch &m) {
             const QVariantMap args = argumentsMap(m);
             return QVariantMap{{QStringLiteral("page"), textOf(args, QStringLiteral("page"))},
                                {QStringLiteral("artistItemData"), args.value(QStringLiteral("artistItemData"))}};
         }},
        {artistList, QStringLiteral("ArtistList"), none},
        {playList, QStringLiteral("PlayListScreen"),
         [](const RouteMatch &m) {
             const QVariantMap args = argumentsMap(m);
             QVariantMap out;
             for (const char *key : {"homeCatagoryItemID", "type", "title", "collectionSlug", "backGroundImage"})
                 out.insert(QLatin1String(key), textOf(args, QLatin1String(key)));
             const QString videoType = textOf(args, QStringLiteral("videoType"));
             const bool known = videoType == QLatin1String("movie") || videoType == QLatin1String("serial")
                                || videoType == QLatin1String("both");
             out.insert(QStringLiteral("videoType"), known ? videoType : QStringLiteral("both"));
             return out;
         }},
        {zhannerDetail, QStringLiteral("ZhannerDetail"),
         [](const RouteMatch &m) {
             const QVariantList list = m.arguments.toList();
             return QVariantMap{{QStringLiteral("zhanner"), list.value(0)},
                                {QStringLiteral("title"), list.value(1).toString()}};
         }},
        {genreDetail, QStringLiteral("GenreDetailPage"), none},
        {loginScreen, QStringLiteral("LoginScreen"), none},
        {creditPurchase, QStringLiteral("CreditPurchasePage"), none},
        {notificationPreferences, QStringLiteral("NotificationPreferencesPage"), none},
        {profileChoose, QStringLiteral("ProfileChoosePage"), none},
        {profileCreate, QStringLiteral("ProfileCreatePage"), none},
        {profileManage, QStringLiteral("ProfileManagePage"), none},
        {plans, QStringLiteral("PlanScreen"), none},
        {addDevice, QStringLiteral("AddDeviceScreen"), none},
        {matureContentSettings, QStringLiteral("MatureContentSettingsScreen"), none},
        {watchHistory, QStringLiteral("LastPlayerScreen"), none},
        {savedFavorites, QStringLiteral("SavedVideoScreen"),
         [](const RouteMatch &) { return QVariantMap{{QStringLiteral("listKind"), QStringLiteral("favorite")}}; }},
        {savedWatchlist, QStringLiteral("SavedVideoScreen"),
         [](const RouteMatch &) { return QVariantMap{{QStringLiteral("listKind"), QStringLiteral("bookmark")}}; }},
        {watchPartyJoin, QStringLiteral("WatchPartyJoinPage"),
         [](const RouteMatch &m) {
             QVariantMap out;
             if (m.params.contains(QStringLiteral("code")))
                 out.insert(QStringLiteral("code"), m.params.value(QStringLiteral("code")));
             return out;
         }},
        {watchPartyLobby, QStringLiteral("WatchPartyLobbyPage"), none},
        {watchPartyWatch, QStringLiteral("WatchPartyWatchPage"),
         [](const RouteMatch &m) {
             return QVariantMap{{QStringLiteral("id"), m.params.value(QStringLiteral("id")).toString()}};
         }},
    };
    router.setRoutes(std::move(routes));
}
