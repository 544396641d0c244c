#include "app/core/services/deep_link_service.h"

#include "app/core/config/app_settings.h"
#include "app/core/security/network_security_policy.h"
#include "app/core/services/notification_deep_link_handler.h"
#include "app/core/services/seams_payments.h"
#include "app/core/services/seams_session.h"
#include "app/core/services/seams_watch_party.h"
#include "platform/app_links.h"
#include "platform/debug_log.h"
#include "platform/dotenv.h"
#include "toolkit/async.h"
#include "toolkit/router.h"
#include "app/core/config/addressing_settings.h"
#include "app/core/services/host_window_channel.h"

#include <QObject>

namespace {
bool linksSubscribed = false;
bool linksBootstrapped = false;

const QString appLinkScheme = QStringLiteral("lunaveo");

// Party links of another scheme than the app's own come only from the
// service's own web pages; anything else could make the app join a party
// for its user from any page.
bool isAcceptedPartyOrigin(const QUrl &url)
{
    if (url.scheme() == appLinkScheme)
        return true;
    return url.scheme() == QLatin1String("https") && NetworkSecurityPolicy::isAllowedHost(url.host());
}

bool openPartyCode(QString code)
{
    code = code.toUpper();
    if (code.size() < 4)
        return false;
    startDetached(DeepLinkService::openPartyByCode(code), QStringLiteral("openPartyByCode"));
    return true;
}

bool openPartyEventId(const QString &id)
{
    if (id.isEmpty())
        return false;
    startDetached(DeepLinkService::openPartyEvent(id), QStringLiteral("openPartyEvent"));
    return true;
}

void pushPartyPage(const QString &page, const QVariantMap &arguments = {})
{
    Router::instance().push(page, page, arguments);
}
} // namespace

void DeepLinkService::start()
{
    if (linksSubscribed)
        return;
    linksSubscribed = true;
    QObject::connect(&AppLinks::instance(), &AppLinks::linkReceived, &AppLinks::instance(),
                     [](const QUrl &url) { DeepLinkService::dispatch(url); });
}

void DeepLinkService::bootstrap()
{
    if (linksBootstrapped)
        return;
    linksBootstrapped = true;
    try {
        start();
    } catch (...) {
        linksBootstrapped = false;
    }
}

bool DeepLinkService::dispatch(const QUrl &url)
{
    if (NotificationDeepLinkHandler::handleUri(url))
        return true;
    if (PaymentReturnLinks *payments = findSeam<PaymentReturnLinks>()) {
        if (payments->handleUri(url))
            return true;
    }
    // Only while a sign-in waits for it; otherwise the redirect is an
    // ordinary link for the steps after this one.
    if (GoogleSignInRedirect *google = findSeam<GoogleSignInRedirect>()) {
        if (google->isAwaitingCallback() && isGoogleSignInRedirect(url)) {
            google->completeCallback(url);
            return true;
        }
    }
    if (handlePartyLink(url))
        return true;
    logInfo(QStringLiteral("[Links] no step took the link"));
    return false;
}

bool DeepLinkService::handlePartyLink(const QUrl &url)
{
    if (!isAcceptedPartyOrigin(url))
        return false;
    const QStringList segments = decodedPathSegments(url);
    if (url.host() == QLatin1String("party")) {
        if (!segments.isEmpty() && segments.first() == QLatin1String("event"))
            return openPartyEventId(segments.value(1));
        return openPartyCode(segments.value(0));
    }
    if (segments.isEmpty())
        return false;
    const qsizetype party = segments.indexOf(QStringLiteral("party"));
    if (party < 0 || party == segments.size() - 1)
        return false;
    if (segments.at(party + 1) == QLatin1String("event") && party + 2 < segments.size())
        return openPartyEventId(segments.at(party + 2));
    return openPartyCode(segments.at(party + 1));
}

QCoro::Task<> DeepLinkService::openPartyByCode(QString code)
{
    bool joined = false;
    if (WatchPartyLinkJoin *party = findSeam<WatchPartyLinkJoin>()) {
        try {
            joined = co_await party->joinParty(code);
        } catch (...) {
            logWarning(QStringLiteral("[Links] joining the party failed: ") + describeException(std::current_exception()));
        }
    }
    if (joined) {
        pushPartyPage(QStringLiteral("WatchPartyLobbyPage"));
        co_return;
    }
    QVariantMap arguments;
    arguments.insert(QStringLiteral("code"), code);
    pushPartyPage(QStringLiteral("WatchPartyJoinPage"), arguments);
}

QCoro::Task<> DeepLinkService::openPartyEvent(QString eventId)
{
    bool joined = false;
    if (WatchPartyLinkJoin *party = findSeam<WatchPartyLinkJoin>()) {
        try {
            joined = co_await party->joinPartyById(eventId);
        } catch (...) {
            logWarning(QStringLiteral("[Links] joining the party failed: ") + describeException(std::current_exception()));
        }
    }
    pushPartyPage(joined ? QStringLiteral("WatchPartyLobbyPage") : QStringLiteral("WatchPartyEventsPage"));
}

QStringList decodedPathSegments(const QUrl &url)
{
    QString path = url.path(QUrl::FullyEncoded);
    if (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    if (path.isEmpty())
        return {};
    QStringList segments;
    for (const QString &segment : path.split(QLatin1Char('/')))
        segments << QUrl::fromPercentEncoding(segment.toUtf8());
    return segments;
}

QString googleRedirectScheme()
{
    return AddressingSettings::value(AppSettings::googleOAuthRedirectSchemeKey, AppSettings::googleOAuthRedirectScheme);
}

bool isGoogleSignInRedirect(const QUrl &url)
{
    return url.scheme().compare(googleRedirectScheme(), Qt::CaseInsensitive) == 0
           && url.path() == QLatin1String("/oauth2callback");
}
