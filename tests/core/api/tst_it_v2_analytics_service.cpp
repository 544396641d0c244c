/*
 * Drives the analytics service against the sandbox server and reads back the event bodies the
 * sandbox accepted. Progress events and the start-up event wait in a queue that goes out on the
 * 20th event, on a timer tick or on an explicit flush; banner, notification and purchase intent
 * calls send before their task ends. init() gives each test a new fake clock and app, and a stored
 * profile id that shows up in the bodies. events() and contentIds() ask the sandbox again on each
 * call, so a check sees the state at that moment.
 */
#include "app/core/api/v2_analytics_service.h"
#include "app/core/services/seams_startup.h"
#include "platform/key_value_store.h"
#include "tests/support/fake_clock.h"
#include "tests/support/run_task.h"
#include "tests/support/sandbox_app.h"
#include "toolkit/service_registry.h"

#include <QJsonArray>
#include <QTest>

#include <memory>

namespace {
V2AnalyticsService &analytics() { return locator().get<V2AnalyticsService>(); }

// The event bodies the sandbox accepted, in order.
QJsonArray events() { return Sandbox::instance().control("GET", "analytics").toObject()["events"].toArray(); }

// An event without a content_id gives an empty text, so the list has one entry for each accepted
// event.
QStringList contentIds()
{
    QStringList ids;
    for (const QJsonValue &event : events())
        ids << event["content_id"].toString();
    return ids;
}

// The index is both the position in seconds and the end of the content id: trackProgress(3)
// records mv_3 at second 3 of 100.
QCoro::Task<> trackProgress(int index)
{
    return analytics().trackVideoProgress(QStringLiteral("mv_%1").arg(index), 100, index);
}
} // namespace

class TestItV2AnalyticsService : public QObject
{
    Q_OBJECT

    std::unique_ptr<SandboxApp> m_app;
    // Created before m_app and destroyed after it. Member order alone would destroy it first, so
    // cleanup() resets both by hand.
    std::unique_ptr<FakeClock> m_clock;

private Q_SLOTS:
    // A failure here stops the whole class, with the sandbox's own error text instead of one
    // failure per test.
    void initTestCase() { QVERIFY2(Sandbox::instance().isRunning(), qPrintable(Sandbox::instance().error())); }
    void init()
    {
        m_clock = std::make_unique<FakeClock>(QDateTime::currentDateTime());
        m_app = std::make_unique<SandboxApp>();
        KeyValueStore::instance().write(QStringLiteral("v2_profile_id"), QStringLiteral("pf_1001"));
    }
    void cleanup()
    {
        m_app.reset();
        m_clock.reset();
    }

    // The 20th queued event sends all 20, in order, before its call
    // returns; the 19th does not.
    void twentiethEventFlushes()
    {
        for (int i = 1; i <= 19; ++i)
            runTask(trackProgress(i));
        // Nineteen is one short of the limit: all are held and the sandbox has seen none.
        QCOMPARE(analytics().queuedCount(), 19);
        QCOMPARE(events().size(), 0);
        // The checks after this do not poll, so the flush must be finished by the time the 20th
        // call's task is done.
        runTask(trackProgress(20));
        QCOMPARE(analytics().queuedCount(), 0);
        QStringList expected;
        for (int i = 1; i <= 20; ++i)
            expected << QStringLiteral("mv_%1").arg(i);
        QCOMPARE(contentIds(), expected);
        const QJsonObject first = events().at(0).toObject();
        // The whole body is compared, so an extra key fails as well.
        QCOMPARE(first, (QJsonObject{{"event_type", "video_progress_updated"}, {"platform", "macos"},
                                     {"profile_id", "pf_1001"}, {"content_id", "mv_1"}, {"position_seconds", 1},
                                     {"duration_seconds", 100}}));
    }

    // "app_opened" from the start-up goes out at the first 30 s tick; the
    // timer goes on ticking.
    void appOpenedAtTheFirstTick()
    {
        locator().get<AppOpenedTracking>().start();
        // The event may be queued only after start() has returned, so the count is polled.
        QTRY_COMPARE(analytics().queuedCount(), 1);
        // One millisecond short of the interval pins the edge; the advance(1) further down
        // completes it.
        m_clock->advance(V2AnalyticsService::flushIntervalMs - 1);
        // A flush takes the queue whole when it starts: none started.
        QCOMPARE(analytics().queuedCount(), 1);
        QCOMPARE(events().size(), 0);
        m_clock->advance(1);
        // The clock is fake but the request to the sandbox takes real time, hence the polling.
        QTRY_COMPARE(events().size(), 1);
        QCOMPARE(events().at(0)["event_type"].toString(), QStringLiteral("app_opened"));

        runTask(trackProgress(1));
        // A second full interval shows that the timer repeats; a single shot would leave the count
        // at 1.
        m_clock->advance(V2AnalyticsService::flushIntervalMs);
        QTRY_COMPARE(events().size(), 2);
    }

    // A failed send drops that event; the rest of the flush goes.
    void failedSendIsDropped()
    {
        for (int i = 1; i <= 3; ++i)
            runTask(trackProgress(i));
        // The 500 is used up by one request, the first of the flush: mv_1 is lost, mv_2 and mv_3
        // arrive.
        Sandbox::instance().setAnswer({{"path", "/api/analytics/events"}, {"status", 500}, {"times", 1},
                                       {"json", QJsonObject{{"message", "down"}}}});
        runTask(analytics().flush());
        QCOMPARE(contentIds(), (QStringList{"mv_2", "mv_3"}));
        // Zero shows that mv_1 was not put back for a later flush.
        QCOMPARE(analytics().queuedCount(), 0);
    }

    // Events recorded while a flush is sending wait for the next one.
    void eventsDuringAFlushWait()
    {
        runTask(trackProgress(1));
        Sandbox::instance().setAnswer({{"path", "/api/analytics/events"}, {"delay_ms", 200}, {"times", 1},
                                       {"json", QJsonObject{{"ok", true}}}});
        // A QCoro task starts running at the call. The 200 ms answer keeps it sending while mv_2
        // is recorded.
        auto flushing = analytics().flush();
        runTask(trackProgress(2));
        // The task cannot be copied, so it is moved into runTask.
        runTask(std::move(flushing));
        // The delayed answer stands in for the route, so the request log
        // shows what was sent.
        const QJsonArray sent = m_app->requests(QStringLiteral("/api/analytics/events"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.at(0)["body"]["json"]["content_id"].toString(), QStringLiteral("mv_1"));
        QCOMPARE(analytics().queuedCount(), 1);
    }

    // One event list grows through this test and is read by index, so a call added in the middle
    // shifts at(1), at(5) and at(6).
    void eventsSentAtOnce()
    {
        // A payload key replaces the event's own.
        runTask(analytics().track(QStringLiteral("banner_click"), QJsonObject{{"platform", "web"}}));
        QCOMPARE(events().last()["platform"].toString(), QStringLiteral("web"));

        // One impression per layout screen and tracking id.
        runTask(analytics().trackBannerImpression("bn_1", "home", 2, "promo_a", "card"));
        // Same screen and tracking id as the call before, so nothing is sent. The two equal clicks
        // below both go out.
        runTask(analytics().trackBannerImpression("bn_1", "home", 2, "promo_a", "card"));
        runTask(analytics().trackBannerImpression("bn_1", "profile", 0, "promo_a", "card"));
        runTask(analytics().trackBannerClick("bn_1", "home", 2, "promo_a", "card"));
        runTask(analytics().trackBannerClick("bn_1", "home", 2, "promo_a", "card"));
        QStringList kinds;
        for (const QJsonValue &event : events())
            kinds << event["event_type"].toString() + "@" + event["layout_screen"].toString();
        QCOMPARE(kinds, (QStringList{"banner_click@", "banner_impression@home", "banner_impression@profile",
                                     "banner_click@home", "banner_click@home"}));
        QCOMPARE(events().at(1).toObject(),
                 (QJsonObject{{"event_type", "banner_impression"}, {"platform", "macos"}, {"profile_id", "pf_1001"},
                              {"tracking_id", "promo_a"}, {"banner_id", "bn_1"}, {"layout_screen", "home"},
                              {"section_index", 2}, {"variant", "card"}}));

        // Without a profile the key is left out; a delivery id only when
        // known.
        KeyValueStore::instance().remove(QStringLiteral("v2_profile_id"));
        runTask(analytics().trackNotificationEvent(QStringLiteral("notification_opened"), QStringLiteral("dl_9")));
        runTask(analytics().trackNotificationEvent(QStringLiteral("notification_received")));
        // Five events came before, two impressions and three clicks, so this one has index 5.
        QCOMPARE(events().at(5).toObject(),
                 (QJsonObject{{"event_type", "notification_opened"}, {"platform", "macos"}, {"delivery_id", "dl_9"}}));
        QCOMPARE(events().at(6).toObject(),
                 (QJsonObject{{"event_type", "notification_received"}, {"platform", "macos"}}));
        QCOMPARE(analytics().queuedCount(), 0);
    }

    void purchaseIntentView()
    {
        runTask(analytics().trackPurchaseIntentView(QStringLiteral("dev-1"), QStringLiteral("push-1")));
        // An empty device id and an absent push token leave their keys out of the body.
        runTask(analytics().trackPurchaseIntentView(QString(), std::nullopt));
        const QJsonArray intents = Sandbox::instance().control("GET", "analytics").toObject()["purchase_intents"].toArray();
        QCOMPARE(intents.size(), 2);
        QCOMPARE(intents.at(0).toObject(), (QJsonObject{{"source", "plan_screen"}, {"platform", "macos"},
                                                        {"token", "push-1"}, {"device_id", "dev-1"}}));
        QCOMPARE(intents.at(1).toObject(), (QJsonObject{{"source", "plan_screen"}, {"platform", "macos"}}));

        // A dropped connection is swallowed too.
        Sandbox::instance().setAnswer({{"path", "/api/purchase-intents/view"}, {"drop", true}});
        // No check follows: an exception coming out of runTask would fail the test.
        runTask(analytics().trackPurchaseIntentView(QString(), std::nullopt));
    }
};

QTEST_GUILESS_MAIN(TestItV2AnalyticsService)
#include "tst_it_v2_analytics_service.moc"
