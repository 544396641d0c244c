/*
 * Exercises the cloud push set-up without a push service: a scripted client stands in for it, a
 * fake clock for the waiting, and a temporary store for the app's saved state. A test scripts the
 * client, starts one of the set-up's coroutines, moves the clock across the expected waits, and
 * then reads back the answer, the requests the client counted, the stored keys and the captured
 * log. The client and the set-up are shared with the service locator, so the object a test scripts
 * is the one the services reach. Stored keys carry the state between calls, and each test starts
 * from a new store.
 */
#include "app/core/services/cloud_push_setup.h"

#include "app/core/services/local_store.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_cloud_push_client.h"
#include "tests/support/log_capture.h"
#include "tests/support/run_task.h"
#include "tests/support/temp_key_value_store.h"
#include "tests/support/test_services.h"

#include <QTest>

namespace {
// The token tests count this line: one after a failed schedule, none after a token arrives.
const QString fallbackLine = QStringLiteral("FCM token unavailable (Google Play Services may be blocked). MQTT fallback will be used.");

// Takes the payload by value and moves it into the message, so a test can write it as a brace
// list.
CloudPushMessage pushMessage(QVariantMap data) { return CloudPushMessage{std::move(data)}; }
} // namespace

// The cloud push token, topics and pending action over a scripted push
// client and the fake clock.
class TestCloudPushSetup : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempKeyValueStore> m_store;
    std::unique_ptr<FakeClock> m_clock;
    // Also registered in the locator; keeping the concrete type here lets a test set the fake's
    // fields and read its counters.
    std::shared_ptr<FakeCloudPushClient> m_cloud;
    std::shared_ptr<CloudPushSetup> m_setup;

private Q_SLOTS:
    // The store and the clock exist before any service is installed. The fake client goes into the
    // locator after installCoreServices() and before the set-up is built, so the set-up never
    // exists without a client registered.
    void init()
    {
        m_store = std::make_unique<TempKeyValueStore>();
        m_clock = std::make_unique<FakeClock>();
        installCoreServices();
        m_cloud = std::make_shared<FakeCloudPushClient>();
        locator().put<CloudPushClient>(m_cloud);
        m_setup = std::make_shared<CloudPushSetup>();
        locator().put<CloudPushSetup>(m_setup);
    }
    // Tears down in the reverse direction: the test's own references go first, so that clearing
    // the locator can release the last ones while the clock and the store still exist.
    void cleanup()
    {
        m_setup.reset();
        m_cloud.reset();
        locator().reset();
        m_clock.reset();
        m_store.reset();
    }

    // Four time-outs: 15 + 3 + 20 + 5 + 25 + 7 + 30 s, then none and the
    // fallback line once.
    void noTokenTakesTheWholeSchedule()
    {
        LogCapture log;
        m_cloud->tokenFromRequest = 0;
        // The requests get no answer at all, so an attempt can end only by its time-out, which is
        // what makes the full schedule measurable.
        m_cloud->tokenHangs = true;
        const auto result = startTask(m_setup->getFcmTokenWithRetry());
        // 105000 ms in total: 90 s of time-outs and 15 s of pauses between the attempts.
        const qint64 worst = 15000 + 3000 + 20000 + 5000 + 25000 + 7000 + 30000;
        // Stops at 104999 ms, when the fourth request has been sent and its 30 s time-out has one
        // millisecond left.
        m_clock->advance(worst - 1);
        QVERIFY(!result->done);
        QCOMPARE(m_cloud->tokenRequests, 4);
        m_clock->advance(1);
        QVERIFY(result->done);
        QVERIFY(!result->take());
        QCOMPARE(log.matching(fallbackLine).size(), 1);
    }

    void tokenOnTheSecondAttempt()
    {
        LogCapture log;
        // The first request fails straight away, since tokenHangs is not set here. Only the 3 s
        // pause stands between it and the second request.
        m_cloud->tokenFromRequest = 2;
        const auto result = startTask(m_setup->getFcmTokenWithRetry());
        QVERIFY(!result->done);
        m_clock->advance(3000);
        QVERIFY(result->done);
        const std::optional<QString> token = result->take();
        QVERIFY(token);
        QCOMPARE(*token, m_cloud->token);
        QCOMPARE(log.matching(QStringLiteral("✅ FCM token obtained on retry 2")).size(), 1);
        QVERIFY(log.matching(fallbackLine).isEmpty());
    }

    // This desktop's case: no service, no wait, one fallback line a run.
    void unavailableServiceAnswersAtOnce()
    {
        LogCapture log;
        m_cloud->available = false;
        QVERIFY(!runTask(m_setup->getFcmTokenWithRetry()));
        // The same set-up is asked twice under one log capture, so the count of one below shows
        // that the second call stays silent.
        QVERIFY(!runTask(m_setup->getFcmTokenWithRetry()));
        QCOMPARE(m_cloud->tokenRequests, 0);
        QCOMPARE(log.matching(fallbackLine).size(), 1);
        // The topics keep what is wanted and answer false without asking.
        QVERIFY(!runTask(m_setup->ensureManualBroadcastSubscribed()));
        // The wish is stored although the call answered false, so it is not lost while the service
        // is away.
        QCOMPARE(localStoreText(QStringLiteral("fcm_manual_broadcast_desired")), QStringLiteral("subscribed"));
        QVERIFY(m_cloud->topicRequests.isEmpty());
    }

    void topicAlreadyAppliedSendsNothing()
    {
        // Puts the store in the state a successful earlier subscription leaves. The call then
        // answers true from the stored key, without a request.
        runTask(localStoreWrite(QStringLiteral("fcm_manual_broadcast_applied"), QStringLiteral("subscribed")));
        QVERIFY(runTask(m_setup->ensureManualBroadcastSubscribed()));
        QVERIFY(m_cloud->topicRequests.isEmpty());
    }

    // Three failures 2 s and 4 s apart: false, the applied key unchanged,
    // the next call tries again; a success on the second attempt says so.
    void topicFailures()
    {
        LogCapture log;
        // As many failures as one call has attempts, so the whole call fails.
        m_cloud->topicFailuresLeft = 3;
        auto result = startTask(m_setup->ensurePublicTopicUnsubscribed());
        // Spins the event loop until the first request shows up, because it need not have been
        // sent by the time startTask() returns.
        QTRY_COMPARE(m_cloud->topicRequests.size(), 1);
        m_clock->advance(1999);
        QCOMPARE(m_cloud->topicRequests.size(), 1);
        m_clock->advance(1);
        QCOMPARE(m_cloud->topicRequests.size(), 2);
        m_clock->advance(3999);
        QVERIFY(!result->done);
        m_clock->advance(1);
        // The value is an optional, so this comparison tells a finished "false" from a task that
        // has not ended.
        QCOMPARE(result->value, std::optional<bool>(false));
        QCOMPARE(m_cloud->topicRequests, QStringList(3, QStringLiteral("unsubscribe all")));
        // An invalid QVariant means that the key was never written.
        QCOMPARE(localStoreRead(QStringLiteral("fcm_public_topic_applied")), QVariant());
        QCOMPARE(localStoreText(QStringLiteral("fcm_public_topic_desired")), QStringLiteral("unsubscribed"));
        QCOMPARE(log.matching(QStringLiteral("FCM topic `all` unsubscribe still pending")).size(), 1);

        m_cloud->topicFailuresLeft = 1;
        result = startTask(m_setup->ensurePublicTopicUnsubscribed());
        // The list is not cleared between the two calls: three requests from the first and one new
        // one make four.
        QTRY_COMPARE(m_cloud->topicRequests.size(), 4);
        m_clock->advance(2000);
        QTRY_COMPARE(result->value, std::optional<bool>(true));
        QCOMPARE(localStoreText(QStringLiteral("fcm_public_topic_applied")), QStringLiteral("unsubscribed"));
        QCOMPARE(log.matching(QStringLiteral("✅ FCM topic `all` unsubscribed (retry 2)")).size(), 1);
    }

    // A public-topic message leaves no pending action for a signed-in v2
    // user (as the stored state shows one) and does for a guest.
    void backgroundPublicTopic_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("signed-in v2 user") << true;
        QTest::newRow("guest") << false;
    }
    void backgroundPublicTopic()
    {
        QFETCH(bool, signedIn);
        // A guest is simply the absence of both keys, which the new store from init() already
        // gives.
        if (signedIn) {
            runTask(localStoreWrite(QStringLiteral("logined"), true));
            runTask(localStoreWrite(QStringLiteral("v2_session_present"), true));
        }
        runTask(m_setup->firebaseMessagingBackgroundHandler(
            pushMessage({{"broadcast_scope", "public_topic"}, {"action", R"({"type": "news"})"}})));
        QCOMPARE(localStoreFlag(QStringLiteral("has_notif")), !signedIn);
        if (!signedIn)
            QCOMPARE(localStoreRead(QStringLiteral("notif_data")).toMap(), (QVariantMap{{"type", "news"}}));
    }

    // Only an "action" that is a JSON object is kept; a message without a
    // delivery id leaves the earlier one in place.
    void pendingAction()
    {
        // A valid object inside an array is still refused: the top level itself has to be the
        // object.
        runTask(m_setup->storePendingPushAction(pushMessage({{"action", R"([{"type": "news"}])"}})));
        QVERIFY(!localStoreFlag(QStringLiteral("has_notif")));
        runTask(m_setup->storePendingPushAction(pushMessage({{"action", "{not json"}})));
        QVERIFY(!localStoreFlag(QStringLiteral("has_notif")));

        runTask(m_setup->storePendingPushAction(
            pushMessage({{"action", R"({"type": "video", "tag": "mv_101"})"}, {"notification_id", "dl_7"}})));
        QVERIFY(localStoreFlag(QStringLiteral("has_notif")));
        QCOMPARE(localStoreText(QStringLiteral("pending_notif_delivery_id")), QStringLiteral("dl_7"));
        runTask(m_setup->storePendingPushAction(pushMessage({{"action", R"({"type": "news"})"}})));
        // The new action replaces the stored one as a whole; the "tag" of the video action is
        // gone.
        QCOMPARE(localStoreRead(QStringLiteral("notif_data")).toMap(), (QVariantMap{{"type", "news"}}));
        QCOMPARE(localStoreText(QStringLiteral("pending_notif_delivery_id")), QStringLiteral("dl_7"));
    }
};

// The test class is defined in this .cpp file, so the moc output has to be included here, after
// the class, for its meta-object to be built.
QTEST_GUILESS_MAIN(TestCloudPushSetup)
#include "tst_cloud_push_setup.moc"
