#pragma once

#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

// The app's usage events, sent to POST "/analytics/events" one per request.
// App starts, playback progress and content views wait in a queue in memory
// that is flushed every 30 s (a periodic timer on the process clock, started
// by the first queued event and never stopped) or at once when it holds 20
// events; the other kinds are sent at once. Delivery is best effort: an event
// that fails to send is dropped, nothing is persisted and no call fails.
// One instance lives in the service registry.
class V2AnalyticsService
{
public:
    V2AnalyticsService();
    ~V2AnalyticsService();

    // Records an event: "event_type", "platform" "macos", "profile_id" (the
    // stored one, when non-empty), then the payload's keys (which win).
    QCoro::Task<> track(QString eventType, QJsonObject payload = {});
    QCoro::Task<> trackAppOpened();
    QCoro::Task<> trackVideoProgress(QString contentId, qint64 durationSeconds, qint64 positionSeconds);
    // Sent once per layout screen and tracking id per run.
    QCoro::Task<> trackBannerImpression(QString bannerId, QString layoutScreen, qint64 sectionIndex,
                                        QString trackingId, QString variant);
    QCoro::Task<> trackBannerClick(QString bannerId, QString layoutScreen, qint64 sectionIndex, QString trackingId,
                                   QString variant);
    // "notification_received" or "notification_opened"; "delivery_id" only
    // when known.
    QCoro::Task<> trackNotificationEvent(QString eventType, std::optional<QString> deliveryId = std::nullopt);
    // POST "/purchase-intents/view" for the plan screen.
    QCoro::Task<> trackPurchaseIntentView(std::optional<QString> deviceId, std::optional<QString> pushToken);

    // Sends the queued events one after the other, in recording order; events
    // recorded meanwhile wait for the next flush.
    QCoro::Task<> flush();
    // One event; every failure is swallowed.
    QCoro::Task<> sendEvent(QJsonObject event);
    // Starts the periodic flush unless it runs.
    void ensureFlushTimer();

    int queuedCount() const;

    static constexpr qint64 flushIntervalMs = 30000;
    static constexpr int flushThreshold = 20;

private:
    struct Queue
    {
        QList<QJsonObject> events;
        bool timerStarted = false;
    };
    static bool isQueuedKind(const QString &eventType);
    QJsonObject bannerPayload(const QString &bannerId, const QString &layoutScreen, qint64 sectionIndex,
                              const QString &trackingId, const QString &variant) const;

    // Shared with the flush timer, which stops once the service is gone.
    std::shared_ptr<Queue> m_queue;
    // "<layout screen>:<tracking id>" of every banner impression sent this run.
    QSet<QString> _sessionImpressionKeys;
};
