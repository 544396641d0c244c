/*
 * Reports a notification's arrival or opening as an analytics event when V2AnalyticsService is
 * registered, and posts an opening to the API as well. The event goes out first and carries the
 * delivery id even when that is absent. A missing analytics service does not hold back the post,
 * which depends on the delivery id alone.
 */
#include "app/core/services/notification_tracking_service.h"

#include "app/core/api/lunaveo_api_client.h"
#include "app/core/api/v2_analytics_service.h"
#include "platform/debug_log.h"
#include "toolkit/async.h"
#include "toolkit/service_registry.h"

#include <QJsonObject>

namespace {
QJsonObject openedInteraction(const QString &deliveryId)
{
    QJsonObject body;
    body.insert(QStringLiteral("delivery_id"), deliveryId);
    body.insert(QStringLiteral("type"), QStringLiteral("opened"));
    return body;
}
} // namespace

QCoro::Task<> NotificationTrackingService::trackReceived(std::optional<QString> deliveryId)
{
    if (auto *analytics = locator().find<V2AnalyticsService>())
        co_await analytics->trackNotificationEvent(QStringLiteral("notification_received"), deliveryId);
}

QCoro::Task<> NotificationTrackingService::trackOpened(std::optional<QString> deliveryId)
{
    if (auto *analytics = locator().find<V2AnalyticsService>())
        co_await analytics->trackNotificationEvent(QStringLiteral("notification_opened"), deliveryId);
    // An interaction is recorded against a delivery, so without an id the analytics event above is
    // the whole report.
    if (!deliveryId || deliveryId->isEmpty())
        co_return;
    try {
        std::shared_ptr<LunaveoApiClient> client = locator().getShared<LunaveoApiClient>();
        co_await client->init();
        const QJsonObject body = openedInteraction(*deliveryId);
        const HttpResponse answer = co_await client->post(QStringLiteral("/notifications/interactions"), body);
        Q_UNUSED(answer);
    } catch (...) {
        debugLog(QStringLiteral("⚠️ notification open not reported: ") + describeException(std::current_exception()));
    }
}
