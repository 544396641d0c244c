#pragma once

#include <QString>
#include <QVariant>

class Router;

// The route names the app navigates to.
namespace AppRoutes {
inline const QString splash = QStringLiteral("/");
inline const QString search = QStringLiteral("/search");
inline const QString ai = QStringLiteral("/ai");
inline const QString home = QStringLiteral("/home");
inline const QString onboard = QStringLiteral("/onboard");
inline const QString storeAccessGate = QStringLiteral("/store-access-gate");
inline const QString domainAddressing = QStringLiteral("/domain-addressing");
inline const QString detail = QStringLiteral("/detail/:tag");
inline const QString video = QStringLiteral("/video/:tag");
inline const QString photoViewer = QStringLiteral("/photoViewer");
inline const QString artist = QStringLiteral("/artist");
inline const QString artistList = QStringLiteral("/artist_list");
inline const QString playList = QStringLiteral("/play_list");
inline const QString zhannerDetail = QStringLiteral("/zhannerDetail");
inline const QString genreDetail = QStringLiteral("/genreDetail");
inline const QString loginScreen = QStringLiteral("/login_screen");
inline const QString creditPurchase = QStringLiteral("/credit-purchase");
inline const QString notificationPreferences = QStringLiteral("/notification-preferences");
inline const QString profileChoose = QStringLiteral("/profile-choose");
inline const QString profileCreate = QStringLiteral("/profile-create");
inline const QString profileManage = QStringLiteral("/profile-manage");
inline const QString plans = QStringLiteral("/plans");
inline const QString addDevice = QStringLiteral("/add-device");
inline const QString matureContentSettings = QStringLiteral("/mature-content-settings");
inline const QString watchHistory = QStringLiteral("/watch-history");
inline const QString savedFavorites = QStringLiteral("/saved-favorites");
inline const QString savedWatchlist = QStringLiteral("/saved-watchlist");
inline const QString watchPartyJoin = QStringLiteral("/watch-party/join");
inline const QString watchPartyLobby = QStringLiteral("/watch-party/lobby/:id");
inline const QString watchPartyWatch = QStringLiteral("/watch-party/watch/:id");
}

// Installs the route table of the application.
void registerAppRoutes(Router &router);
