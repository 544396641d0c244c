#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QtQml/QQmlPropertyMap>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

class Router;
struct RouteDefinition;

// Every route of the application, in table order, one row each. This list is
// the only place a route is spelled; the path constants, the route table and
// the paths QML reads are all made from it.
//
//   ROUTE(name, path, screen, state, arguments)
//
//   name       the constant AppRoutes::name in C++ and the property
//              AppRoutes.name in QML (QML gets only the paths without
//              parameters: a screen fills the parameters itself)
//   path       ":name" segments are route parameters
//   screen     the QML type of the page the route opens
//   state      Built: the screen's QML file is part of the app, and a test
//              fails when that file is missing; Planned: the placeholder page
//              stands in until the screen is built
//   arguments  what the route hands its screen (builders in app_routes.cpp)
//
// No route carries a guard: screens check sign-in themselves.
// clang-format off
#define LUNAVEO_APP_ROUTES(ROUTE) \
    ROUTE(splash,                  "/",                          SplashScreen,                 Built,   noArguments) \
    ROUTE(search,                  "/search",                    SearchPage,                   Built,   noArguments) \
    ROUTE(ai,                      "/ai",                        AiAssistantPage,              Built,   noArguments) \
    ROUTE(home,                    "/home",                      HomeScreen,                   Built,   noArguments) \
    ROUTE(onboard,                 "/onboard",                   ObBoardingScreen,             Built,   noArguments) \
    ROUTE(storeAccessGate,         "/store-access-gate",         StoreAccessGateScreen,        Built,   noArguments) \
    ROUTE(domainAddressing,        "/domain-addressing",         DomainAddressingScreen,       Built,   domainAddressingArguments) \
    ROUTE(detail,                  "/detail/:tag",               DetailPage,                   Built,   detailArguments) \
    ROUTE(video,                   "/video/:tag",                VideoPlayerRoute,             Built,   noArguments) \
    ROUTE(photoViewer,             "/photoViewer",               PhotoViewer,                  Built,   photoViewerArguments) \
    ROUTE(artist,                  "/artist",                    ArtistPage,                   Built,   artistArguments) \
    ROUTE(artistList,              "/artist_list",               ArtistList,                   Built,   noArguments) \
    ROUTE(playList,                "/play_list",                 PlayListScreen,               Built,   playListArguments) \
    ROUTE(zhannerDetail,           "/zhannerDetail",             ZhannerDetail,                Built,   zhannerDetailArguments) \
    ROUTE(genreDetail,             "/genreDetail",               GenreDetailPage,              Built,   genreDetailArguments) \
    ROUTE(loginScreen,             "/login_screen",              LoginScreen,                  Built,   noArguments) \
    ROUTE(creditPurchase,          "/credit-purchase",           CreditPurchasePage,           Built,   noArguments) \
    ROUTE(notificationPreferences, "/notification-preferences",  NotificationPreferencesPage,  Built  , noArguments) \
    ROUTE(profileChoose,           "/profile-choose",            ProfileChoosePage,            Built,   noArguments) \
    ROUTE(profileCreate,           "/profile-create",            ProfileCreatePage,            Built,   noArguments) \
    ROUTE(profileManage,           "/profile-manage",            ProfileManagePage,            Built,   noArguments) \
    ROUTE(plans,                   "/plans",                     PlanScreen,                   Built,   noArguments) \
    ROUTE(addDevice,               "/add-device",                AddDeviceScreen,              Built  , noArguments) \
    ROUTE(matureContentSettings,   "/mature-content-settings",   MatureContentSettingsScreen,  Built,   noArguments) \
    ROUTE(watchHistory,            "/watch-history",             LastPlayerScreen,             Built,   noArguments) \
    ROUTE(savedFavorites,          "/saved-favorites",           SavedVideoScreen,             Built,   favoritesArguments) \
    ROUTE(savedWatchlist,          "/saved-watchlist",           SavedVideoScreen,             Built,   watchlistArguments) \
    ROUTE(watchPartyJoin,          "/watch-party/join",          WatchPartyJoinPage,           Built,   watchPartyJoinArguments) \
    ROUTE(watchPartyLobby,         "/watch-party/lobby/:id",     WatchPartyLobbyPage,          Built,   noArguments) \
    ROUTE(watchPartyWatch,         "/watch-party/watch/:id",     WatchPartyWatchPage,          Built,   watchPartyWatchArguments)
// clang-format on

// The route paths, as constants: AppRoutes::home is "/home".
namespace AppRoutes {
#define LUNAVEO_ROUTE_PATH(name, path, screen, state, arguments) inline const QString name = QStringLiteral(path);
LUNAVEO_APP_ROUTES(LUNAVEO_ROUTE_PATH)
#undef LUNAVEO_ROUTE_PATH
}

// One route as data, for code that walks the whole list.
struct AppRoute
{
    enum class ScreenState { Built, Planned };

    QString name;
    QString path;
    QString screen;
    ScreenState state;
};

// The routes in table order.
const std::vector<AppRoute> &appRoutes();

// The 30 routes of the application, in order, with what each passes to its
// screen.
std::vector<RouteDefinition> appRouteTable();

// Installs the route table of the application.
void registerAppRoutes(Router &router);

// The name of the player route for a title: "/video/" and the tag as one
// path segment (percent-encoded, so "?", "#" and "/" in a tag can neither add
// a query nor another segment), then "?episode=<index>" when the index is
// above 0. Every writer of the player route builds its name here; the router
// decodes the segment once.
QString playerRouteName(const QString &tag, std::optional<int> episodeIndex = std::nullopt);

// The lobby route of a party: "/watch-party/lobby/" and the id as one path
// segment (percent-encoded, as the player route's tag).
QString watchPartyLobbyRouteName(const QString &partyId);

// The route paths for QML (singleton `AppRoutes`: AppRoutes.home is "/home"),
// and the view that renders a screen. The paths cannot be changed from QML.
class AppRouteNames : public QQmlPropertyMap
{
    Q_OBJECT
    QML_NAMED_ELEMENT(AppRoutes)
    QML_SINGLETON

public:
    explicit AppRouteNames(QObject *parent = nullptr);

    // The view of a screen: a built route screen opens its own QML file, a
    // planned one the placeholder page. A screen that no route opens (one
    // pushed directly by name) opens its QML file when the app has one, the
    // placeholder otherwise.
    Q_INVOKABLE QUrl screenUrl(const QString &screen) const;

protected:
    QVariant updateValue(const QString &key, const QVariant &input) override;
};
