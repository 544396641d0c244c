/*
 * Checks how a device's push token is registered and detached, and when a registration leads on to
 * the broker listener. Cases sign in or stay signed out, drive the channel sync, the token calls
 * or the lifecycle coordinator, and then count the requests the sandbox logged. Delays run on a
 * fake clock that stands still until a case advances it, while answers from the sandbox arrive
 * through the real event loop. A case therefore waits for an answer first, moves the clock next
 * and then waits again.
 */
#include "app/core/services/push_channels_service.h"

#include "app/core/api/v2_session.h"
#include "app/core/services/local_store.h"
#include "app/core/services/mqtt_lifecycle_coordinator.h"
#include "app/core/services/notification_token_service.h"
#include "platform/cloud_push_client.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_cloud_push_client.h"
#include "tests/support/log_capture.h"
#include "tests/support/sandbox_session.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

namespace {
const QString pushTokenPath = QStringLiteral("/api/users/me/push-token");
const QString guestInstallPath = QStringLiteral("/api/push-installs");
// The listener asks for these settings when it starts, so a request on this path stands for a
// listener start in the counts below.
const QString brokerConfigPath = QStringLiteral("/api/users/me/mqtt-config");
// Logged once for each failed registration, which makes it the sign that an attempt has ended. The
// request log alone would only show that one was sent.
const QString tokenFailureLine = QStringLiteral("Error syncing v2 notification token");
const QString storedToken = QStringLiteral("stored-push-token");
} // namespace

// The push channel sync and the token calls against the sandbox's request
// log, over a scripted cloud push client and the fake clock.
class TestItPushChannels : public QObject
{
    Q_OBJECT

    SandboxApi api;
    std::unique_ptr<FakeClock> m_clock;
    std::shared_ptr<FakeCloudPushClient> m_cloud;

    PushChannelsService &channels() { return locator().get<PushChannelsService>(); }
    NotificationTokenService &tokens() { return locator().get<NotificationTokenService>(); }
    int count(const QString &path, const QString &method = QString()) const
    {
        // An empty method counts every request on the path; otherwise the comparison adds 1 for a
        // match and 0 for the rest.
        int n = 0;
        for (const QJsonValue &request : api.requests(path))
            n += method.isEmpty() || request.toObject().value("method").toString() == method;
        return n;
    }
    void failTokenRegistrations(int times)
    {
        // Only the first `times` registrations are answered with 500; later ones get the sandbox's
        // normal answer. With 2, the third attempt succeeds.
        api.sandbox().setAnswer({{"path", pushTokenPath}, {"method", "PUT"}, {"status", 500}, {"times", times}});
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(api.sandbox().isRunning(), qPrintable(api.sandbox().error())); }
    void init()
    {
        // The clock is replaced before the session starts, so delays begun during a case run on
        // it.
        m_clock = std::make_unique<FakeClock>(QDateTime::currentDateTime());
        api.start();
        // No cloud push token can come; the one stored is what the sync
        // registers.
        m_cloud = std::make_shared<FakeCloudPushClient>();
        m_cloud->available = false;
        locator().put<CloudPushClient>(m_cloud);
        // The default token for each case; those that need a certain length or text overwrite it.
        runTask(localStoreWrite(QStringLiteral("user_noti"), storedToken));
    }
    void cleanup()
    {
        // refreshForUser() leaves a periodic timer behind. It is stopped first, while the session
        // and the clock still exist, and the clock is released last.
        channels().stopPeriodicRefresh();
        api.stop();
        m_cloud.reset();
        m_clock.reset();
    }

    // Two refreshes in a row: one sync (one registration, one listener
    // start) and one periodic timer. The registration carries the token,
    // the wire platform, the zone and the session's device.
    void refreshForUserTwiceSyncsOnce()
    {
        api.signIn();
        channels().refreshForUser();
        channels().refreshForUser();
        QVERIFY(channels().hasPeriodicRefresh());
        // The registrations are counted only after the sync has ended, so a second one within it
        // would not be missed.
        QTRY_VERIFY(!channels().isSyncing());
        QTRY_COMPARE(count(brokerConfigPath), 1);
        QCOMPARE(count(pushTokenPath, "PUT"), 1);
        const QJsonObject body = jsonBodyOf(api.requests(pushTokenPath).at(0).toObject());
        QCOMPARE(body.value("token").toString(), storedToken);
        QCOMPARE(body.value("platform").toString(), QStringLiteral("macos"));
        QCOMPARE(body.value("timezone").toString(), pushTimeZoneName());
        QCOMPARE(body.value("device_id").toString(), QStringLiteral("dev-sandbox"));
        QVERIFY(channels().lastSuccess());
    }

    // The second attempt 3 s after the first ended, the third 8 s after the
    // second; the listener starts after the one that succeeded.
    void attemptsWaitFromTheEndOfTheLastOne()
    {
        api.signIn();
        LogCapture log;
        failTokenRegistrations(2);
        // Detached, because the sync waits between attempts on a clock that only this case moves.
        // Running it to its end here would never return.
        startDetached(channels().sync());
        // The pause is measured from the end of the failed attempt, so that end must be seen
        // before the clock moves. Advancing earlier would spend time the pause has not begun to
        // count.
        QTRY_COMPARE(log.matching(tokenFailureLine).size(), 1);
        // One millisecond short of the 3 s pause nothing may be sent; the single step after it
        // completes the 3000 ms and brings the second attempt.
        m_clock->advance(2999);
        QCOMPARE(count(pushTokenPath, "PUT"), 1);
        m_clock->advance(1);
        QTRY_COMPARE(log.matching(tokenFailureLine).size(), 2);
        QCOMPARE(count(pushTokenPath, "PUT"), 2);
        // The same edge for the longer pause, 7999 + 1 = 8000 ms. Until then no listener may
        // start, since no registration has succeeded.
        m_clock->advance(7999);
        QCOMPARE(count(pushTokenPath, "PUT"), 2);
        QCOMPARE(count(brokerConfigPath), 0);
        m_clock->advance(1);
        QTRY_VERIFY(channels().lastSuccess());
        QCOMPARE(count(pushTokenPath, "PUT"), 3);
        QTRY_COMPARE(count(brokerConfigPath), 1);
    }

    // The periodic tick 1800 s after a success syncs again (1800 >= 1500).
    void tickAfterASuccessSyncsAgain()
    {
        api.signIn();
        channels().refreshForUser();
        QTRY_VERIFY(channels().lastSuccess());
        // Success alone is not enough to go on: a refresh that meets a running sync starts no
        // second one, so the tick has to find the service idle.
        QTRY_VERIFY(!channels().isSyncing());
        m_clock->advance(PushChannelsService::periodMs);
        QTRY_COMPARE(count(pushTokenPath, "PUT"), 2);
    }

    // Signed out between two attempts: the sync ends, no listener starts.
    void signOutDuringTheAttemptsEndsTheSync()
    {
        api.signIn();
        LogCapture log;
        failTokenRegistrations(1);
        startDetached(channels().sync());
        QTRY_COMPARE(log.matching(tokenFailureLine).size(), 1);
        // The session goes while the sync is in its first pause. Moving the clock by those 3 s
        // wakes it, and it must then notice that nobody is signed in.
        runTask(locator().get<V2Session>().clear());
        m_clock->advance(3000);
        QTRY_VERIFY(!channels().isSyncing());
        // Only one failure was scripted, so a second attempt would have succeeded and started the
        // listener. Both counts show that it was not made.
        QCOMPARE(count(pushTokenPath, "PUT"), 1);
        QCOMPARE(count(brokerConfigPath), 0);
    }

    // A guest's installation: tokens of 50 characters and more only; a
    // device id shorter than 4 characters is replaced by "guest-<ms>",
    // stored before the request.
    void guestInstall_data()
    {
        QTest::addColumn<int>("tokenLength");
        QTest::addColumn<QString>("deviceId");
        QTest::addColumn<bool>("registered");
        QTest::addColumn<bool>("newDevice");
        QTest::newRow("49 characters") << 49 << "dev4" << false << false;
        QTest::newRow("50 characters") << 50 << "dev4" << true << false;
        // Three characters are one too few, while "dev4" in the rows above just reaches the
        // minimum of 4 and is kept.
        QTest::newRow("device id of 3") << 50 << "abc" << true << true;
        QTest::newRow("no device id") << 60 << "" << true << true;
    }
    void guestInstall()
    {
        QFETCH(int, tokenLength);
        QFETCH(QString, deviceId);
        QFETCH(bool, registered);
        QFETCH(bool, newDevice);
        runTask(localStoreWrite(QStringLiteral("user_noti"), QString(tokenLength, QLatin1Char('t'))));
        if (!deviceId.isEmpty())
            runTask(localStoreWrite(QStringLiteral("v2_device_id"), deviceId));
        QCOMPARE(runTask(tokens().registerGuestInstall()), registered);
        QCOMPARE(count(guestInstallPath), registered ? 1 : 0);
        // Nothing was sent for a token that is too short, so there is no request body to read
        // below.
        if (!registered)
            return;
        const QJsonObject body = jsonBodyOf(api.requests(guestInstallPath).at(0).toObject());
        // Read after the call, because the registration may have replaced the id. The request and
        // the store must agree, or the server would know the device under another id.
        const QString stored = localStoreAsText(QStringLiteral("v2_device_id"));
        QCOMPARE(body.value("device_id").toString(), stored);
        QCOMPARE(body.value("platform").toString(), QStringLiteral("macos"));
        QCOMPARE(body.value("token").toString().size(), tokenLength);
        // The clock has not moved since init(), so the milliseconds in the new id can be compared
        // exactly.
        if (newDevice)
            QCOMPARE(stored, QStringLiteral("guest-%1").arg(m_clock->nowMs()));
        else
            QCOMPARE(stored, deviceId);
    }

    // The older interface: only "status" "success" with 200 counts, and
    // nothing is detached at sign-out.
    void legacyRegistration_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("success") << "success" << true;
        QTest::newRow("error") << "error" << false;
    }
    void legacyRegistration()
    {
        QFETCH(QString, answer);
        QFETCH(bool, accepted);
        api.useLegacyApi(true);
        runTask(localStoreWrite(QStringLiteral("logined"), true));
        runTask(localStoreWrite(QStringLiteral("user_noti"), QStringLiteral("legacy-token")));
        runTask(localStoreWrite(QStringLiteral("user_tag"), QStringLiteral("ut_legacy_3001")));
        api.sandbox().control("POST", "push/switches", {{"legacy_answer", answer}});
        // The answer's text decides the result: for "error" the call has to return false even
        // though the request was sent.
        QCOMPARE(runTask(tokens().updateNotificationToken()), accepted);
        const QJsonArray sent = api.sandbox().requests(0, QStringLiteral("/v10/orvanta/update_notification_token.php"));
        QCOMPARE(sent.size(), 1);
        runTask(tokens().unregisterPushToken());
        // Two counts in one check: neither the detach path nor the token path may have been used,
        // since a sum of 0 rules out both.
        QCOMPARE(count(QStringLiteral("/api/users/me/push-token/detach")) + count(pushTokenPath), 0);
        api.useLegacyApi(false);
    }

    // At sign-out the token is detached; when the detach fails, the older
    // DELETE with {"token"} stands in.
    void detachAtSignOut_data()
    {
        QTest::addColumn<bool>("detachFails");
        QTest::newRow("detach") << false;
        QTest::newRow("detach fails") << true;
    }
    void detachAtSignOut()
    {
        QFETCH(bool, detachFails);
        api.signIn();
        runTask(localStoreWrite(QStringLiteral("user_noti"), QStringLiteral("token-to-detach")));
        api.sandbox().control("POST", "push/switches", {{"detach_fails", detachFails}});
        runTask(tokens().unregisterPushToken());
        // The detach is tried in both rows; the older DELETE follows only when it fails.
        const QJsonObject detach = api.onlyRequest(QStringLiteral("/api/users/me/push-token/detach"));
        QCOMPARE(jsonBodyOf(detach), (QJsonObject{{"token", "token-to-detach"}, {"device_id", "dev-sandbox"}}));
        QCOMPARE(count(pushTokenPath, "DELETE"), detachFails ? 1 : 0);
        // Unlike the detach, the DELETE carries no device id. This case registers nothing, so the
        // first request on the path is the DELETE.
        if (detachFails)
            QCOMPARE(jsonBodyOf(api.requests(pushTokenPath).at(0).toObject()),
                     (QJsonObject{{"token", "token-to-detach"}}));
    }

    // Back in front: the user's refresh while signed in, the guest's
    // otherwise (no broker settings asked for). Hidden for 4 s: the
    // background hook, only while signed in.
    void lifecycle_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("signed in") << true;
        QTest::newRow("signed out") << false;
    }
    void lifecycle()
    {
        QFETCH(bool, signedIn);
        if (signedIn)
            api.signIn();
        // 64 characters, above the 50 a guest's installation needs; a shorter token would never be
        // registered in the signed-out row.
        runTask(localStoreWrite(QStringLiteral("user_noti"), QString(64, QLatin1Char('g'))));
        LogCapture log;
        MqttLifecycleCoordinator coordinator;
        coordinator.bind();
        coordinator.didChangeAppLifecycleState(AppLifecycleState::hidden);
        // Going to the background passes through both states. The second must not add a timer of
        // its own, because exactly one hook run is expected below.
        coordinator.didChangeAppLifecycleState(AppLifecycleState::paused);
        m_clock->advance(MqttLifecycleCoordinator::backgroundDelayMs - 1);
        QVERIFY(log.matching(QStringLiteral("MQTT background hook ran")).isEmpty());
        m_clock->advance(1);
        // The delay is now complete. Signed out, the hook must not run at all.
        QCOMPARE(log.matching(QStringLiteral("MQTT background hook ran")).size(), signedIn ? 1 : 0);

        // Back before 4 s: the timer is cancelled.
        coordinator.didChangeAppLifecycleState(AppLifecycleState::hidden);
        coordinator.didChangeAppLifecycleState(AppLifecycleState::resumed);
        m_clock->advance(MqttLifecycleCoordinator::backgroundDelayMs);
        // The count is the same as before: a full delay has passed since the return and the
        // cancelled timer added no run.
        QCOMPARE(log.matching(QStringLiteral("MQTT background hook ran")).size(), signedIn ? 1 : 0);

        if (signedIn) {
            QTRY_COMPARE(count(pushTokenPath, "PUT"), 1);
            QTRY_COMPARE(count(brokerConfigPath), 1);
            QCOMPARE(count(guestInstallPath), 0);
        } else {
            // The guest's road registers the installation only. It must neither ask for broker
            // settings nor touch the signed-in user's token path.
            QTRY_COMPARE(count(guestInstallPath), 1);
            QCOMPARE(count(brokerConfigPath), 0);
            QCOMPARE(count(pushTokenPath), 0);
        }
        coordinator.unbind();
        QVERIFY(!coordinator.isBound());
    }
};

// These cases open no windows, so an application object without GUI support is enough to run the
// event loop.
QTEST_GUILESS_MAIN(TestItPushChannels)
#include "tst_it_push_channels.moc"
