/*
 * Records usage events and posts them one by one, never letting a failure reach the caller.
 * Callers go through track(), which either sends an event at once or puts it in a memory queue.
 * That queue is emptied by flush(), run by a repeating timer or by the event that fills it to the
 * threshold. The purchase-intent view takes its own path and bypasses both track() and the queue.
 */
#include "app/core/api/v2_analytics_service.h"

#include "app/core/api/lunaveo_api_client.h"
#include "app/core/services/local_store.h"
#include "app/core/services/stored_keys.h"
#include "platform/clock.h"
#include "platform/debug_log.h"
#include "toolkit/async.h"
#include "toolkit/service_registry.h"

namespace {
const QString platformMacos = QStringLiteral("macos");

// Sends through the registered v2 client; every failure (the client not
// being there or not initialised included) is swallowed.
QCoro::Task<> postIgnoringFailure(QString path, QJsonObject body)
{
    try {
        // The client is looked up for each request, so events are dropped quietly until one is
        // registered.
        LunaveoApiClient *client = locator().find<LunaveoApiClient>();
        if (!client)
            co_return;
        co_await client->post(path, body);
    } catch (...) {
        debugLog(QStringLiteral("⚠️ [Analytics] %1 dropped: %2").arg(path, describeException(std::current_exception())));
    }
}
// The event's own keys. (g++ 12 refuses QStringLiteral inside a braced list
// in a coroutine, so the object is started here.)
QJsonObject eventObject(const QString &eventType)
{
    QJsonObject event{{QStringLiteral("event_type"), eventType}, {QStringLiteral("platform"), platformMacos}};
    // The profile is read when the event is recorded, so a queued event keeps the profile of that
    // moment even if another is chosen before the flush.
    const QString profileId = localStoreAsText(StoredKeys::v2ProfileId);
    if (!profileId.isEmpty())
        event.insert(QStringLiteral("profile_id"), profileId);
    return event;
}
} // namespace

V2AnalyticsService::V2AnalyticsService() : m_queue(std::make_shared<Queue>()) {}

V2AnalyticsService::~V2AnalyticsService() = default;

// Names the kinds that can wait for a batch. A kind not listed here is posted as soon as it is
// tracked.
bool V2AnalyticsService::isQueuedKind(const QString &eventType)
{
    return eventType == QLatin1String("video_progress_updated") || eventType == QLatin1String("app_opened")
        || eventType == QLatin1String("content_viewed");
}

int V2AnalyticsService::queuedCount() const { return int(m_queue->events.size()); }

QCoro::Task<> V2AnalyticsService::track(QString eventType, QJsonObject payload)
{
    try {
        QJsonObject event = eventObject(eventType);
        // Inserting an existing key replaces its value, which is how the payload wins over the
        // common keys.
        for (auto it = payload.constBegin(); it != payload.constEnd(); ++it)
            event.insert(it.key(), it.value());

        if (!isQueuedKind(eventType)) {
            co_await sendEvent(event);
            co_return;
        }
        m_queue->events.append(event);
        ensureFlushTimer();
        // With a threshold of 20, nineteen events wait for the timer and the twentieth starts a
        // flush, so that track() call lasts until the batch has been posted.
        if (m_queue->events.size() >= flushThreshold)
            co_await flush();
    } catch (...) {
        debugLog(QStringLiteral("⚠️ [Analytics] event not recorded: ") + describeException(std::current_exception()));
    }
}

// Starts one endless loop per service. The flag is set before the loop starts and is never
// cleared, so later queued events do not add a second timer.
void V2AnalyticsService::ensureFlushTimer()
{
    if (m_queue->timerStarted)
        return;
    m_queue->timerStarted = true;
    // The lambda captures nothing and takes its values as parameters, because parameters are
    // copied into the coroutine frame while captures would die with the temporary lambda. The weak
    // pointer keeps the loop from holding the queue alive.
    [](std::weak_ptr<Queue> queue, V2AnalyticsService *service) -> QCoro::Task<> {
        for (;;) {
            co_await Clock::instance().delay(flushIntervalMs);
            // The queue lives exactly as long as its service.
            if (queue.expired())
                co_return;
            co_await service->flush();
        }
    }(m_queue, this);
}

QCoro::Task<> V2AnalyticsService::flush()
{
    // The queue is taken whole: events recorded while these are sent wait
    // for the next flush, and an overlapping flush never sends them twice.
    std::shared_ptr<Queue> queue = m_queue;
    if (queue->events.isEmpty())
        co_return;
    // The exchange leaves an empty list behind before the first post suspends. If 20 events are
    // taken and one more is recorded meanwhile, that one sits alone in the new list.
    const QList<QJsonObject> events = std::exchange(queue->events, {});
    // Each post is awaited before the next, which keeps the recording order. A failed one is
    // dropped inside postIgnoringFailure and the rest still go out.
    for (const QJsonObject &event : events)
        co_await postIgnoringFailure(QStringLiteral("/analytics/events"), event);
}

QCoro::Task<> V2AnalyticsService::sendEvent(QJsonObject event)
{
    return postIgnoringFailure(QStringLiteral("/analytics/events"), std::move(event));
}

QCoro::Task<> V2AnalyticsService::trackAppOpened() { return track(QStringLiteral("app_opened")); }

// Duration comes before position in the parameters; both are whole seconds, so swapping them would
// compile unnoticed.
QCoro::Task<> V2AnalyticsService::trackVideoProgress(QString contentId, qint64 durationSeconds, qint64 positionSeconds)
{
    return track(QStringLiteral("video_progress_updated"),
                 QJsonObject{{QStringLiteral("content_id"), contentId},
                             {QStringLiteral("position_seconds"), positionSeconds},
                             {QStringLiteral("duration_seconds"), durationSeconds}});
}

// Shared by impressions and clicks so that both describe a banner with the same keys.
QJsonObject V2AnalyticsService::bannerPayload(const QString &bannerId, const QString &layoutScreen,
                                              qint64 sectionIndex, const QString &trackingId,
                                              const QString &variant) const
{
    return QJsonObject{
        {QStringLiteral("tracking_id"), trackingId},   {QStringLiteral("banner_id"), bannerId},
        {QStringLiteral("layout_screen"), layoutScreen}, {QStringLiteral("section_index"), sectionIndex},
        {QStringLiteral("variant"), variant},
    };
}

QCoro::Task<> V2AnalyticsService::trackBannerImpression(QString bannerId, QString layoutScreen, qint64 sectionIndex,
                                                        QString trackingId, QString variant)
{
    // The banner id is not part of the key: "home:t1" counts once even if a second banner carries
    // the same tracking id on that screen.
    const QString key = layoutScreen + QLatin1Char(':') + trackingId;
    if (_sessionImpressionKeys.contains(key))
        co_return;
    // Marked before the send is awaited, so a repeat call during the request is turned away. A
    // failed send is not tried again in this run.
    _sessionImpressionKeys.insert(key);
    co_await track(QStringLiteral("banner_impression"),
                   bannerPayload(bannerId, layoutScreen, sectionIndex, trackingId, variant));
}

// Clicks are not deduplicated; each one is sent.
QCoro::Task<> V2AnalyticsService::trackBannerClick(QString bannerId, QString layoutScreen, qint64 sectionIndex,
                                                   QString trackingId, QString variant)
{
    return track(QStringLiteral("banner_click"), bannerPayload(bannerId, layoutScreen, sectionIndex, trackingId, variant));
}

QCoro::Task<> V2AnalyticsService::trackNotificationEvent(QString eventType, std::optional<QString> deliveryId)
{
    QJsonObject payload;
    if (deliveryId)
        payload.insert(QStringLiteral("delivery_id"), *deliveryId);
    return track(std::move(eventType), payload);
}

// The body carries no event type or profile, unlike the events built by eventObject.
QCoro::Task<> V2AnalyticsService::trackPurchaseIntentView(std::optional<QString> deviceId,
                                                          std::optional<QString> pushToken)
{
    QJsonObject body{{QStringLiteral("source"), QStringLiteral("plan_screen")},
                     {QStringLiteral("platform"), platformMacos}};
    // An empty token or device id is treated like a missing one and its key is left out.
    if (pushToken && !pushToken->isEmpty())
        body.insert(QStringLiteral("token"), *pushToken);
    if (deviceId && !deviceId->isEmpty())
        body.insert(QStringLiteral("device_id"), *deviceId);
    return postIgnoringFailure(QStringLiteral("/purchase-intents/view"), body);
}
