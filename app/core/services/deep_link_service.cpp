/*
 * Routes a link from AppLinks through a fixed chain of handlers and stops at the first that takes
 * it. DeepLinkSubscription, found through the registry, holds the connection whose signal calls
 * DeepLinkService::dispatch. Party links are checked for origin before their path is read, and
 * joins run detached, so a true result means that the link was taken, not that the join succeeded.
 */
#include "app/core/services/deep_link_service.h"

#include "app/core/config/app_settings.h"
#include "app/core/security/network_security_policy.h"
#include "app/core/services/notification_deep_link_handler.h"
#include "app/core/services/party_link_join.h"
#include "app/core/utils/url_text.h"
#include "app/core/services/seams_payments.h"
#include "app/core/services/seams_session.h"
#include "platform/app_links.h"
#include "platform/debug_log.h"
#include "platform/dotenv.h"
#include "toolkit/async.h"
#include "toolkit/service_registry.h"
#include "app/core/config/addressing_settings.h"
#include "app/core/services/host_window_channel.h"

#include <QObject>

namespace {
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

// The code is upper-cased before it is passed on, and fewer than four characters count as no code:
// "ab12" opens "AB12", while "ab1" or a missing segment returns false and the link stays untaken.
bool openPartyCode(QString code)
{
    code = code.toUpper();
    if (code.size() < 4)
        return false;
    startDetached(openPartyByCode(code), QStringLiteral("openPartyByCode"));
    return true;
}

bool openPartyEventId(const QString &id)
{
    if (id.isEmpty())
        return false;
    startDetached(openPartyEvent(id), QStringLiteral("openPartyEvent"));
    return true;
}
} // namespace

void DeepLinkService::start()
{
    if (DeepLinkSubscription *links = locator().find<DeepLinkSubscription>())
        links->start();
}

void DeepLinkService::bootstrap()
{
    if (DeepLinkSubscription *links = locator().find<DeepLinkSubscription>())
        links->bootstrap();
}

DeepLinkSubscription::~DeepLinkSubscription() { QObject::disconnect(m_connection); }

void DeepLinkSubscription::start()
{
    // A live connection makes a second start do nothing; without this test a link would be
    // dispatched twice. AppLinks is the connection's context, as this class is no QObject, so the
    // destructor has to disconnect.
    if (m_connection)
        return;
    m_connection = QObject::connect(&AppLinks::instance(), &AppLinks::linkReceived, &AppLinks::instance(),
                                    [](const QUrl &url) { DeepLinkService::dispatch(url); });
}

void DeepLinkSubscription::bootstrap()
{
    if (m_bootstrapped)
        return;
    // Set before start() so a nested call returns at once; an exception ends here and clears it.
    m_bootstrapped = true;
    try {
        start();
    } catch (...) {
        m_bootstrapped = false;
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
    // With "party" as the host, the segments ["event", "42"] open event 42, and ["event"] alone
    // yields an empty id and false.
    if (url.host() == QLatin1String("party")) {
        if (!segments.isEmpty() && segments.first() == QLatin1String("event"))
            return openPartyEventId(segments.value(1));
        return openPartyCode(segments.value(0));
    }
    if (segments.isEmpty())
        return false;
    // Here the first "party" segment marks the place: ["app", "party", "ab12"] gives index 1 and
    // opens "AB12". With nothing after it the link is refused.
    const qsizetype party = segments.indexOf(QStringLiteral("party"));
    if (party < 0 || party == segments.size() - 1)
        return false;
    if (segments.at(party + 1) == QLatin1String("event") && party + 2 < segments.size())
        return openPartyEventId(segments.at(party + 2));
    return openPartyCode(segments.at(party + 1));
}

QString googleRedirectScheme()
{
    return AddressingSettings::value(AppSettings::googleOAuthRedirectSchemeKey, AppSettings::googleOAuthRedirectScheme);
}

bool isGoogleSignInRedirect(const QUrl &url)
{
    // QUrl keeps schemes in lower case while the setting may not, hence the case-insensitive
    // comparison.
    return url.scheme().compare(googleRedirectScheme(), Qt::CaseInsensitive) == 0
           && url.path() == QLatin1String("/oauth2callback");
}
