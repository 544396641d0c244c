#include "app/notification_service.h"

#include "app/core/services/local_store.h"
#include "app/core/services/mqtt_notification_service.h"
#include "app/core/services/seams_support.h"
#include "platform/desktop_notifier.h"
#include "tests/support/log_capture.h"
#include "tests/support/private_session_bus.h"
#include "tests/support/sandbox_session.h"
#include "tests/support/test_services.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

namespace {
// Writes down the actions handed on for routing, and the reloads.
class RecordingTapTargets : public NotificationActionRouting, public NewsListReload, public SupportChatRefresh
{
public:
    QList<QVariantMap> routed;
    int newsReloads = 0;
    int supportRefreshes = 0;
    QCoro::Task<> handleAction(QVariantMap action) override
    {
        routed << action;
        co_return;
    }
    void reload() override { ++newsReloads; }
    void refreshAgain() override { ++supportRefreshes; }
};

CloudPushMessage tappedMessage(QVariantMap data) { return CloudPushMessage{std::move(data)}; }
} // namespace

// A tapped cloud push message and the desktop notifier's readiness, against
// the sandbox's request log and a notification service on a private bus.
class TestItNotificationService : public QObject
{
    Q_OBJECT

    SandboxApi api;
    PrivateSessionBus m_bus;
    FakeNotificationService m_notifications;
    std::shared_ptr<RecordingTapTargets> m_targets;

    LocalNotificationService &local() { return locator().get<LocalNotificationService>(); }
    QStringList openedEvents() const
    {
        QStringList events;
        for (const QJsonValue &request : api.requests(QStringLiteral("/api/analytics/events"))) {
            const QJsonObject body = jsonBodyOf(request.toObject());
            if (body.value("event_type").toString() == QLatin1String("notification_opened"))
                events << body.value("delivery_id").toString();
        }
        return events;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(api.sandbox().isRunning(), qPrintable(api.sandbox().error()));
        m_bus.closeProcessSessionBus();
        const QString error = m_bus.start();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(m_notifications.serve(m_bus));
    }
    void init()
    {
        api.start();
        m_targets = std::make_shared<RecordingTapTargets>();
        putSeam<NotificationActionRouting>(m_targets);
        m_notifications.notified.clear();
    }
    void cleanup()
    {
        api.stop();
        m_targets.reset();
    }

    // The pending action is consumed once and routed; the open is reported
    // with its delivery id, and a failing report does not stop the routing.
    void tapIsReportedThenRoutedOnce_data()
    {
        QTest::addColumn<bool>("reportFails");
        QTest::newRow("report accepted") << false;
        QTest::newRow("report fails") << true;
    }
    void tapIsReportedThenRoutedOnce()
    {
        QFETCH(bool, reportFails);
        if (reportFails)
            api.sandbox().setAnswer({{"path", "/api/notifications/interactions"}, {"status", 500}});
        const CloudPushMessage message =
            tappedMessage({{"action", R"({"type": "video", "tag": "mv_101"})"}, {"notification_id", "dl_9"}});
        runTask(local()._handleMessage(message));
        QCOMPARE(m_targets->routed.size(), 1);
        QCOMPARE(m_targets->routed.at(0).value("tag").toString(), QStringLiteral("mv_101"));
        QVERIFY(!localStoreFlag(QStringLiteral("has_notif")));
        QTRY_COMPARE(openedEvents(), QStringList{"dl_9"});
        const QJsonObject interaction = api.onlyRequest(QStringLiteral("/api/notifications/interactions"));
        QCOMPARE(jsonBodyOf(interaction), (QJsonObject{{"delivery_id", "dl_9"}, {"type", "opened"}}));

        // Nothing left to consume.
        runTask(local()._handleMessage(tappedMessage({{"notification_id", "dl_10"}})));
        QCOMPARE(m_targets->routed.size(), 1);
    }

    // A public-topic tap while signed in reports and routes nothing.
    void publicTopicTapWhileSignedIn()
    {
        api.signIn();
        runTask(local()._handleMessage(tappedMessage(
            {{"broadcast_scope", "public_topic"}, {"action", R"({"type": "video"})"}, {"notification_id", "dl_1"}})));
        QVERIFY(m_targets->routed.isEmpty());
        QVERIFY(!localStoreFlag(QStringLiteral("has_notif")));
        QCOMPARE(api.requests(QStringLiteral("/api/analytics/events")).size(), 0);
        QCOMPARE(api.requests(QStringLiteral("/api/notifications/interactions")).size(), 0);
    }

    // "news" reloads an open news list and opens nothing; support replies
    // refresh an open chat and are routed too; without those pages, nothing.
    void newsAndSupportTaps()
    {
        putSeam<NewsListReload>(m_targets);
        putSeam<SupportChatRefresh>(m_targets);
        runTask(local()._handleMessage(tappedMessage({{"action", R"({"type": "news"})"}})));
        QCOMPARE(m_targets->newsReloads, 1);
        QVERIFY(m_targets->routed.isEmpty());
        runTask(local()._handleMessage(tappedMessage({{"action", R"({"type": "support_reply"})"}})));
        QCOMPARE(m_targets->supportRefreshes, 1);
        QCOMPARE(m_targets->routed.size(), 1);
    }

    // Without a bus the notifier is not ready (and says why), and an MQTT
    // message is not shown; with a notification service it is ready and the
    // permission's answer is kept.
    void notifierReadiness()
    {
        api.signIn();
        {
            LogCapture log;
            locator().put<DesktopNotifier>(DesktopNotifier::onSessionBus());
            QVERIFY(!runTask(local().ensureNotifierReady(true)));
            QCOMPARE(log.matching(QStringLiteral("⚠️ PlatformNotifier init failed: ")).size(), 1);
            runTask(locator().get<MqttNotificationService>().showLocalNotification("عنوان", "متن", "{}"));
            QCOMPARE(m_notifications.notified.size(), 0);
            QVERIFY(!localStoreRead(QStringLiteral("notif_accepted")).isValid());
        }
        locator().put<DesktopNotifier>(std::make_shared<DesktopNotifier>(m_bus.client(QStringLiteral("app"))));
        QVERIFY(runTask(local().ensureNotifierReady(true)));
        QVERIFY(local().isNotifierReady());
        QCOMPARE(localStoreRead(QStringLiteral("notif_accepted")), QVariant(true));
        runTask(locator().get<MqttNotificationService>().showLocalNotification("عنوان", "متن", "{}"));
        QCOMPARE(m_notifications.notified.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestItNotificationService)
#include "tst_it_notification_service.moc"
