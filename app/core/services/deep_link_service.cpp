#include "app/core/services/deep_link_service.h"

#include "platform/app_links.h"
#include "platform/debug_log.h"
#include "app/core/config/addressing_settings.h"
#include "app/core/config/app_settings.h"
#include "app/core/services/host_window_channel.h"
#include "app/core/services/seams.h"

#include <QObject>

namespace {
bool deepLinksStarted = false;

void connectAppLinks()
{
    QObject::connect(&AppLinks::instance(), &AppLinks::linkReceived, &AppLinks::instance(),
                     [](const QUrl &url) { DeepLinkService::dispatch(url); });
}
} // namespace

void DeepLinkService::start()
{
    if (deepLinksStarted)
        return;
    deepLinksStarted = true;
    FirstFrameGate &gate = FirstFrameGate::instance();
    if (gate.released()) {
        connectAppLinks();
        return;
    }
    auto *once = new QObject(&gate);
    QObject::connect(&gate, &FirstFrameGate::releasedChanged, once, [once] {
        if (!FirstFrameGate::instance().released())
            return;
        connectAppLinks();
        once->deleteLater();
    });
}

bool DeepLinkService::dispatch(const QUrl &url)
{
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
    logInfo(QStringLiteral("[Links] no step took the link"));
    return false;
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
