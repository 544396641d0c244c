/*
 * Reports an ad's playback events by HTTP, with one post for each accepted event. trackEvent first
 * screens the event address: an empty one, or an absolute http(s) one that does not match the API
 * root, ends in a log line. An accepted one goes to sendEvent, a detached coroutine that builds
 * the JSON body and posts it, so the caller neither waits nor learns the result.
 */
#include "app/features/feature_video_player/domain/video_ad_analytics_service.h"

#include "app/core/api/lunaveo_api_client.h"
#include "platform/debug_log.h"
#include "toolkit/async.h"
#include "toolkit/service_registry.h"

#include <QUrl>

namespace {
bool isAbsoluteAddress(const QString &address)
{
    return address.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
           || address.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

// An https address without a port and one that spells out 443 both give 443, so mayPostTo sees
// them as the same origin.
int effectivePort(const QUrl &url) { return url.port(url.scheme() == QLatin1String("https") ? 443 : 80); }
} // namespace

QJsonObject VideoAdAnalyticsService::eventBody(const QString &event, const std::optional<QString> &sessionId)
{
    QJsonObject body;
    body.insert(QStringLiteral("event"), event);
    body.insert(QStringLiteral("platform"), QStringLiteral("macos"));
    if (sessionId && !sessionId->isEmpty())
        body.insert(QStringLiteral("session_id"), *sessionId);
    return body;
}

bool VideoAdAnalyticsService::mayPostTo(const QString &address, const QString &apiRoot)
{
    if (!isAbsoluteAddress(address))
        return true;
    // Strict parsing makes a malformed address invalid, and it is then refused below rather than
    // repaired.
    const QUrl target(address, QUrl::StrictMode);
    const QUrl root(apiRoot);
    if (!target.isValid() || !root.isValid() || target.host().isEmpty())
        return false;
    return target.scheme().toLower() == root.scheme().toLower() && target.host().toLower() == root.host().toLower()
           && effectivePort(target) == effectivePort(root);
}

void VideoAdAnalyticsService::trackEvent(const VideoAdConfig &config, const QString &event,
                                         const std::optional<QString> &sessionId)
{
    const QString address = config.eventUrl.value_or(QString());
    if (address.isEmpty()) {
        debugLog(QStringLiteral("⚠️ [VideoAd] Event %1 not sent: campaign %2 has no event address")
                     .arg(event, config.campaignId));
        return;
    }
    if (!mayPostTo(address, LunaveoApiClient::apiRootUrl())) {
        debugLog(QStringLiteral("⚠️ [VideoAd] Event %1 not sent: %2 is not the API's host")
                     .arg(event, QUrl(address).host()));
        return;
    }
    startDetached(sendEvent(address, event, sessionId, config.campaignId), QStringLiteral("ad event"));
}

// The parameters are taken by value because the coroutine can outlive trackEvent: references to
// the caller's strings could dangle once it suspends at the post.
QCoro::Task<> VideoAdAnalyticsService::sendEvent(QString address, QString event, std::optional<QString> sessionId,
                                                 QString campaignId)
{
    try {
        const QJsonValue body(eventBody(event, sessionId));
        LunaveoApiClient &client = locator().get<LunaveoApiClient>();
        const HttpResponse response = co_await client.post(address, body);
        // The response is not examined, so the log line below means that the post did not throw.
        Q_UNUSED(response);
        debugLog(QStringLiteral("📊 [VideoAd] Event tracked: ") + event + QStringLiteral(" for campaign: ") + campaignId);
    } catch (...) {
        debugLog(QStringLiteral("⚠️ [VideoAd] Failed to track event ") + event + QStringLiteral(": ")
                 + describeException(std::current_exception()));
    }
}
