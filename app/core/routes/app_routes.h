#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <vector>

class Router;
struct RouteDefinition;

// The paths of the route table. ":name" segments are route parameters.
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

// The 30 routes of the application, in order, with what each passes to its
// screen. No route carries a guard: screens check sign-in themselves.
std::vector<RouteDefinition> appRouteTable();

// Installs the route table of the application.
void registerAppRoutes(Router &router);

// The route paths for QML (singleton `AppRoutes`), and the view that renders
// a screen: its own QML file, or the placeholder page while the screen is not
// part of the app.
class AppRouteNames : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(AppRoutes)
    QML_SINGLETON

    Q_PROPERTY(QString splash MEMBER m_splash CONSTANT)
    Q_PROPERTY(QString search MEMBER m_search CONSTANT)
    Q_PROPERTY(QString ai MEMBER m_ai CONSTANT)
    Q_PROPERTY(QString home MEMBER m_home CONSTANT)
    Q_PROPERTY(QString onboard MEMBER m_onboard CONSTANT)
    Q_PROPERTY(QString storeAccessGate MEMBER m_storeAccessGate CONSTANT)
    Q_PROPERTY(QString domainAddressing MEMBER m_domainAddressing CONSTANT)
    Q_PROPERTY(QString photoViewer MEMBER m_photoViewer CONSTANT)
    Q_PROPERTY(QString artist MEMBER m_artist CONSTANT)
    Q_PROPERTY(QString artistList MEMBER m_artistList CONSTANT)
    Q_PROPERTY(QString playList MEMBER m_playList CONSTANT)
    Q_PROPERTY(QString zhannerDetail MEMBER m_zhannerDetail CONSTANT)
    Q_PROPERTY(QString genreDetail MEMBER m_genreDetail CONSTANT)
    Q_PROPERTY(QString loginScreen MEMBER m_loginScreen CONSTANT)
    Q_PROPERTY(QString creditPurchase MEMBER m_creditPurchase CONSTANT)
    Q_PROPERTY(QString notificationPreferences MEMBER m_notificationPreferences CONSTANT)
    Q_PROPERTY(QString profileChoose MEMBER m_profileChoose CONSTANT)
    Q_PROPERTY(QString profileCreate MEMBER m_profileCreate CONSTANT)
    Q_PROPERTY(QString profileManage MEMBER m_profileManage CONSTANT)
    Q_PROPERTY(QString plans MEMBER m_plans CONSTANT)
    Q_PROPERTY(QString addDevice MEMBER m_addDevice CONSTANT)
    Q_PROPERTY(QString matureContentSettings MEMBER m_matureContentSettings CONSTANT)
    Q_PROPERTY(QString watchHistory MEMBER m_watchHistory CONSTANT)
    Q_PROPERTY(QString savedFavorites MEMBER m_savedFavorites CONSTANT)
    Q_PROPERTY(QString savedWatchlist MEMBER m_savedWatchlist CONSTANT)
    Q_PROPERTY(QString watchPartyJoin MEMBER m_watchPartyJoin CONSTANT)

public:
    explicit AppRouteNames(QObject *parent = nullptr) : QObject(parent) {}

    Q_INVOKABLE QUrl screenUrl(const QString &screen) const;

private:
    QString m_splash = AppRoutes::splash;
    QString m_search = AppRoutes::search;
    QString m_ai = AppRoutes::ai;
    QString m_home = AppRoutes::home;
    QString m_onboard = AppRoutes::onboard;
    QString m_storeAccessGate = AppRoutes::storeAccessGate;
    QString m_domainAddressing = AppRoutes::domainAddressing;
    QString m_photoViewer = AppRoutes::photoViewer;
    QString m_artist = AppRoutes::artist;
    QString m_artistList = AppRoutes::artistList;
    QString m_playList = AppRoutes::playList;
    QString m_zhannerDetail = AppRoutes::zhannerDetail;
    QString m_genreDetail = AppRoutes::genreDetail;
    QString m_loginScreen = AppRoutes::loginScreen;
    QString m_creditPurchase = AppRoutes::creditPurchase;
    QString m_notificationPreferences = AppRoutes::notificationPreferences;
    QString m_profileChoose = AppRoutes::profileChoose;
    QString m_profileCreate = AppRoutes::profileCreate;
    QString m_profileManage = AppRoutes::profileManage;
    QString m_plans = AppRoutes::plans;
    QString m_addDevice = AppRoutes::addDevice;
    QString m_matureContentSettings = AppRoutes::matureContentSettings;
    QString m_watchHistory = AppRoutes::watchHistory;
    QString m_savedFavorites = AppRoutes::savedFavorites;
    QString m_savedWatchlist = AppRoutes::savedWatchlist;
    QString m_watchPartyJoin = AppRoutes::watchPartyJoin;
};
