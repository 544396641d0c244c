#include "app/core/services/mqtt_notification_service.h"

#include "app/core/api/v2_plans_service.h"
#include "app/core/config/push_settings.h"
#include "app/core/services/push_channels_service.h"
#include "platform/desktop_notifier.h"
#include "platform/dotenv.h"
#include "tests/support/fake_clock.h"
#include "tests/support/log_capture.h"
#include "tests/support/mosquitto_broker.h"
#include "tests/support/private_session_bus.h"
#include "tests/support/sandbox_session.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {
const QString mqttUser = QStringLiteral("usr_demo_1001");
const QString mqttPassword = QStringLiteral("demo-mqtt-secret");
const QString mqttClientId = QStringLiteral("lunaveo_usr_demo_1001");
const QString mqttTopic = QStringLiteral("lunaveo/users/usr_demo_1001/notifications");

QByteArray messageJson(const QJsonObject &message) { return QJsonDocument(message).toJson(QJsonDocument::Compact); }
} // namespace

// The MQTT listener against a real mosquitto started here, the sandbox's
// broker settings and request log, and a notification service on a private
// session bus.
class TestItMqttNotificationService : public QObject
{
    Q_OBJECT

    SandboxApi api;
    PrivateSessionBus m_bus;
    FakeNotificationService m_notifications;
    std::unique_ptr<MosquittoBroker> m_broker;
    // The payloads a click handed back, by the server's id.
    QHash<uint, QString> m_clicked;

    MqttNotificationService &mqtt() { return locator().get<MqttNotificationService>(); }

    // The user's broker settings: the test broker's plain listener, changed by
    // `changes`.
    void brokerSettings(const QJsonObject &changes = {})
    {
        QJsonObject settings{{"enabled", true}, {"brokerPort", m_broker->port()}};
        for (auto it = changes.begin(); it != changes.end(); ++it)
            settings.insert(it.key(), it.value());
        api.sandbox().control("POST", "push/mqtt-config", settings);
    }
    int brokerConnections() const
    {
        return m_broker->countInLog(QStringLiteral("as %1 (p1, c1, k60, u'%2')").arg(mqttClientId, mqttUser));
    }
    QString publish(const QJsonObject &message)
    {
        MqttTestPublisher publisher;
        const QString connected = publisher.connect(m_broker->port(), mqttUser, mqttPassword);
        if (!connected.isEmpty())
            return connected;
        return publisher.publish(mqttTopic, messageJson(message));
    }
    QStringList receivedEvents() const
    {
        QStringList events;
        for (const QJsonValue &request : api.requests(QStringLiteral("/api/analytics/events"))) {
            const QJsonObject body = jsonBodyOf(request.toObject());
            events << body.value("event_type").toString() + QLatin1Char(' ') + body.value("delivery_id").toString();
        }
        return events;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(api.sandbox().isRunning(), qPrintable(api.sandbox().error()));
        m_bus.closeProcessSessionBus();
        QString error = m_bus.start();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(m_notifications.serve(m_bus));
        m_broker = std::make_unique<MosquittoBroker>(mqttUser, mqttPassword);
        error = m_broker->start(QFileInfo(api.sandbox().caPath()).absolutePath());
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }
    void cleanupTestCase() { m_broker.reset(); }
    void init()
    {
        api.start();
        api.signIn();
        locator().put<DesktopNotifier>(std::make_shared<DesktopNotifier>(m_bus.client(QStringLiteral("app"))));
        m_notifications.notified.clear();
        api.sandbox().control("POST", "push/relay", {{"port", m_broker->port()}});
    }
    void cleanup()
    {
        runTask(mqtt().stop());
        DotEnv::instance().set(QString::fromLatin1(PushSettings::kBrokerCaFileKey), QString());
        api.stop();
    }

    // Protocol 3.1 ("p1" in mosquitto's notation; "p2" is 3.1.1), a clean
    // session, a keep-alive of 60 and the user name; the topic at QoS 1.
    // Each message becomes a notification with its own id (two in the same
    // second both stay), after one "notification_received" event; the
    // password is never logged.
    void connectsAndShowsEachMessage()
    {
        LogCapture log;
        brokerSettings();
        const int before = brokerConnections();
        runTask(mqtt().start());
        QVERIFY(mqtt().isListening());
        QCOMPARE(brokerConnections(), before + 1);
        QVERIFY(m_broker->log().contains(mqttTopic + QStringLiteral(" (QoS 1)")));
        QCOMPARE(log.matching(QStringLiteral("✅ MQTT notification listener active")).size(), 1);
        QTRY_COMPARE(api.requests(QStringLiteral("/api/users/me/mqtt-presence")).size(), 1);

        const QJsonObject action{{"type", "video"}, {"tag", "mv_101"}};
        QCOMPARE(publish({{"type", "new_content"}, {"delivery_id", "dl_1"}, {"title", "قسمت تازه"},
                          {"body", "قسمت دوم آمد"}, {"action", action}}),
                 QString());
        const QJsonObject bare{{"type", "subtitle_added"}, {"delivery_id", "dl_2"}};
        QCOMPARE(publish(bare), QString());
        QTRY_COMPARE(m_notifications.notified.size(), 2);

        // Messages are handled side by side: find each by its title.
        const auto byTitle = [this](const QString &title) {
            for (const auto &shown : m_notifications.notified) {
                if (shown.summary == title)
                    return shown;
            }
            return FakeNotificationService::Notified{};
        };
        const auto first = byTitle(QStringLiteral("قسمت تازه"));
        QCOMPARE(first.appName, QStringLiteral("Lunaveo"));
        QCOMPARE(first.body, QStringLiteral("قسمت دوم آمد"));
        QCOMPARE(first.replacesId, 0u);
        QVERIFY(first.actions.contains(QStringLiteral("default")));
        QVERIFY(first.hints.contains(QStringLiteral("sound-name")));
        const auto second = byTitle(QStringLiteral("Lunaveo"));
        QCOMPARE(second.body, QString());
        QCOMPARE(second.replacesId, 0u);
        QVERIFY(second.id != first.id);

        // The payloads, handed back on a click. The service has both
        // notifications before the app has read its answers: a click before
        // that would find no payload.
        auto &notifier = locator().get<DesktopNotifier>();
        QTRY_COMPARE(notifier.openCount(), 2);
        m_clicked.clear();
        connect(&notifier, &DesktopNotifier::actionInvoked, this,
                [this](uint id, const QString &, const QString &payload) { m_clicked.insert(id, payload); });
        m_notifications.invokeAction(first.id);
        m_notifications.invokeAction(second.id);
        QTRY_COMPARE(m_clicked.size(), 2);
        QCOMPARE(QJsonDocument::fromJson(m_clicked.value(first.id).toUtf8()).object(), action);
        QCOMPARE(QJsonDocument::fromJson(m_clicked.value(second.id).toUtf8()).object(), bare);

        QTRY_COMPARE(receivedEvents().size(), 2);
        QStringList events = receivedEvents();
        events.sort();
        QCOMPARE(events, (QStringList{"notification_received dl_1", "notification_received dl_2"}));
        for (const QString &line : log.lines())
            QVERIFY2(!line.contains(mqttPassword), qPrintable(line));
    }

    // A category switched off shows nothing; the message after it shows.
    void switchedOffCategoryShowsNothing()
    {
        QVERIFY(runTask(locator().get<V2NotificationPreferencesService>().updatePreferences(
            {{"dubbed_subtitle", false}}, QStringLiteral("fa"), true, std::nullopt, std::nullopt, std::nullopt)));
        brokerSettings();
        runTask(mqtt().start());
        QVERIFY(mqtt().isListening());
        QCOMPARE(publish({{"type", "subtitle_added"}, {"title", "زیرنویس"}}), QString());
        QCOMPARE(publish({{"type", "new_content"}, {"title", "فیلم تازه"}}), QString());
        QTRY_COMPARE(m_notifications.notified.size(), 1);
        QCOMPARE(m_notifications.notified.at(0).summary, QStringLiteral("فیلم تازه"));
    }

    // Push switched off, settings disabled (the text "true" included): the
    // listener stays stopped without connecting.
    void listenerStaysStopped_data()
    {
        QTest::addColumn<QJsonObject>("settings");
        QTest::addColumn<bool>("pushOn");
        QTest::newRow("enabled as text") << QJsonObject{{"enabled", "true"}} << true;
        QTest::newRow("push off") << QJsonObject{} << false;
        QTest::newRow("no user name") << QJsonObject{{"username", ""}} << true;
    }
    void listenerStaysStopped()
    {
        QFETCH(QJsonObject, settings);
        QFETCH(bool, pushOn);
        if (!pushOn)
            QVERIFY(runTask(locator().get<V2NotificationPreferencesService>().updatePreferences(
                {}, QStringLiteral("fa"), false, std::nullopt, std::nullopt, std::nullopt)));
        brokerSettings(settings);
        const int before = brokerConnections();
        runTask(mqtt().start());
        QVERIFY(!mqtt().isListening());
        QCOMPARE(brokerConnections(), before);
    }

    // A second start for the user already connected reaches no broker.
    void startAgainForTheSameUserKeepsTheConnection()
    {
        brokerSettings();
        runTask(mqtt().start());
        const int connections = brokerConnections();
        runTask(mqtt().start());
        QVERIFY(mqtt().isListening());
        QCOMPARE(brokerConnections(), connections);
        QCOMPARE(api.requests(QStringLiteral("/api/users/me/mqtt-config")).size(), 2);
    }

    // The broker goes away and comes back: the client says it reconnects,
    // subscribes again (clean session) and gets what is published after.
    void reconnectsAndSubscribesAgain()
    {
        LogCapture log;
        brokerSettings();
        runTask(mqtt().start());
        const int subscriptions = m_broker->countInLog(QStringLiteral("Received SUBSCRIBE from ") + mqttClientId);
        QVERIFY(subscriptions >= 1);
        const QString error = m_broker->restart();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QTRY_VERIFY(!log.matching(QStringLiteral("MQTT auto-reconnecting…")).isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(
            m_broker->countInLog(QStringLiteral("Received SUBSCRIBE from ") + mqttClientId) == subscriptions + 1,
            20000);
        QCOMPARE(publish({{"type", "new_content"}, {"title", "پس از بازگشت"}}), QString());
        QTRY_COMPARE(m_notifications.notified.size(), 1);
        QCOMPARE(m_notifications.notified.at(0).summary, QStringLiteral("پس از بازگشت"));
    }

    // A refused connect is final; a connection that cannot be made is tried
    // once more 8 s later.
    void failedConnects_data()
    {
        QTest::addColumn<bool>("closedPort");
        QTest::addColumn<QString>("line");
        QTest::newRow("wrong password") << false << "MQTT connect failed: ";
        QTest::newRow("closed port") << true << "MQTT start error: ";
    }
    void failedConnects()
    {
        QFETCH(bool, closedPort);
        QFETCH(QString, line);
        FakeClock clock(QDateTime::currentDateTime());
        LogCapture log;
        const int before = brokerConnections();
        if (closedPort) {
            MosquittoBroker gone(mqttUser, mqttPassword);
            QVERIFY(gone.start().isEmpty());
            const int port = gone.port();
            gone.stop();
            brokerSettings({{"brokerPort", port}});
        } else {
            brokerSettings({{"password", "not-the-password"}});
        }
        runTask(mqtt().start());
        QVERIFY(!mqtt().isListening());
        QCOMPARE(log.matching(line).size(), 1);
        const QString configPath = QStringLiteral("/api/users/me/mqtt-config");
        QCOMPARE(api.requests(configPath).size(), 1);
        clock.advance(MqttNotificationService::restartDelayMs - 1);
        QCOMPARE(api.requests(configPath).size(), 1);
        clock.advance(1);
        if (closedPort) {
            QTRY_COMPARE(api.requests(configPath).size(), 2);
            QTRY_COMPARE(log.matching(line).size(), 2);
        } else {
            QCOMPARE(api.requests(configPath).size(), 1);
            QCOMPARE(brokerConnections(), before);
        }
    }

    // TLS: the test CA named by the setting is trusted; without it the
    // system's store does not know the broker and nothing connects.
    void tls_data()
    {
        QTest::addColumn<bool>("trustTestCa");
        QTest::newRow("test CA trusted") << true;
        QTest::newRow("system store only") << false;
    }
    void tls()
    {
        QFETCH(bool, trustTestCa);
        if (trustTestCa)
            DotEnv::instance().set(QString::fromLatin1(PushSettings::kBrokerCaFileKey), api.sandbox().caPath());
        brokerSettings({{"useTls", true}, {"brokerPort", m_broker->tlsPort()}});
        LogCapture log;
        runTask(mqtt().start());
        QCOMPARE(mqtt().isListening(), trustTestCa);
        QCOMPARE(log.matching(QStringLiteral("MQTT start error: ")).size(), trustTestCa ? 0 : 1);
    }

    // Over WebSocket through the sandbox's relay to the broker.
    void webSocketRoad()
    {
        const QUrl sandbox(api.sandbox().url());
        brokerSettings({{"useWebSocket", true}, {"brokerHost", sandbox.host()}, {"brokerPort", sandbox.port()},
                        {"websocketPath", "mqtt"}});
        runTask(mqtt().start());
        QVERIFY(mqtt().isListening());
        QCOMPARE(publish({{"type", "new_content"}, {"title", "از راه وب‌سوکت"}}), QString());
        QTRY_COMPARE(m_notifications.notified.size(), 1);
        QCOMPARE(m_notifications.notified.at(0).summary, QStringLiteral("از راه وب‌سوکت"));
    }

    // With this desktop's cloud push stand-in, a sign-in's refresh reaches
    // the broker at once: no token pauses and no registration attempts
    // (the clock, never moved, would hold them).
    void signInReachesTheBrokerWithoutWaiting()
    {
        FakeClock clock(QDateTime::currentDateTime());
        brokerSettings();
        const int before = brokerConnections();
        locator().get<PushChannelsService>().refreshForUser();
        QTRY_COMPARE(brokerConnections(), before + 1);
        QTRY_VERIFY(mqtt().isListening());
    }
};

QTEST_GUILESS_MAIN(TestItMqttNotificationService)
#include "tst_it_mqtt_notification_service.moc"
