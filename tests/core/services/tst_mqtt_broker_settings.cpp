/*
 * Checks how a JSON answer from the server becomes broker settings, how those settings become a
 * server address and a URI, and how a map of preferences decides whether a notification type gets
 * through. The two table-driven tests take their rows from the _data slot of the same name and
 * fetch each column by its name. The rows hold JSON text that goes through Qt's parser first, so
 * the code under test sees values of the types a real answer would have. The tests share no state
 * and can run in any order.
 */
#include "app/core/services/mqtt_notification_service.h"

#include <QJsonDocument>
#include <QTest>

namespace {
// Text that does not parse gives an invalid QVariant, so a typo in a row looks like an answer that
// is no object. An array stays a list, which readingIsLenient() relies on.
QVariant brokerAnswer(const char *json) { return QJsonDocument::fromJson(json).toVariant(); }

// toMap() turns anything but an object into an empty map. A malformed row would therefore test
// empty preferences instead of failing here.
QVariantMap preferencesFromJson(const char *json) { return QJsonDocument::fromJson(json).toVariant().toMap(); }
} // namespace

// The broker settings as the server sends them, the address the client
// connects to, and the category filter: no broker needed.
class TestMqttBrokerSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // With WebSocket, "server" already holds scheme and path and uri() puts the port between host
    // and path. With a plain socket, "server" is the bare host and the scheme appears only in the
    // URI.
    void address_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("server");
        QTest::addColumn<int>("port");
        QTest::addColumn<bool>("secureSocket");
        QTest::addColumn<QString>("uri");
        // TLS does not change the default port, so 1883 stays. The path "ws" gains its slash, and
        // secureSocket is false because the wss scheme already asks for TLS.
        QTest::newRow("TLS over WebSocket, path without a slash")
            << R"({"enabled": true, "username": "u", "brokerHost": "h", "useWebSocket": true, "useTls": true, "websocketPath": "ws"})"
            << "wss://h/ws" << 1883 << false << "wss://h:1883/ws";
        QTest::newRow("plain WebSocket, default path")
            << R"({"brokerHost": "h", "brokerPort": 8080, "useWebSocket": true})" << "ws://h/mqtt" << 8080 << false
            << "ws://h:8080/mqtt";
        // Without WebSocket no scheme is part of "server", so secureSocket has to carry the TLS
        // choice.
        QTest::newRow("TLS socket") << R"({"brokerHost": "h", "brokerPort": 8883, "useTls": true})" << "h" << 8883
                                    << true << "ssl://h:8883";
        QTest::newRow("plain TCP") << R"({"brokerHost": "h"})" << "h" << 1883 << false << "tcp://h:1883";
        // QVariant::toBool() would read the text "true" as true and lead to a wss address. Only
        // real booleans count, so the result equals the plain TCP row.
        QTest::newRow("flags as text are off") << R"({"brokerHost": "h", "useTls": "true", "useWebSocket": "true"})"
                                               << "h" << 1883 << false << "tcp://h:1883";
    }
    void address()
    {
        QFETCH(QString, answer);
        QFETCH(QString, server);
        QFETCH(int, port);
        QFETCH(bool, secureSocket);
        QFETCH(QString, uri);
        const std::optional<MqttBrokerSettings> settings = readBrokerSettings(brokerAnswer(answer.toUtf8()));
        // QVERIFY leaves the slot on failure, which keeps the dereference below from touching an
        // empty optional.
        QVERIFY(settings);
        const MqttServerAddress address = mqttServerAddress(*settings);
        QCOMPARE(address.server, server);
        QCOMPARE(address.port, port);
        QCOMPARE(address.secureSocket, secureSocket);
        QCOMPARE(address.uri(), uri);
    }

    void readingIsLenient()
    {
        // "enabled" only for the boolean true; a fractional port is cut.
        std::optional<MqttBrokerSettings> settings =
            readBrokerSettings(brokerAnswer(R"({"enabled": "true", "username": "u", "brokerPort": 1884.9})"));
        QVERIFY(settings);
        QVERIFY(!settings->enabled);
        // QVariant::toInt() rounds a double and would give 1885, so the reader has to truncate by
        // itself.
        QCOMPARE(settings->brokerPort, 1884);

        // The defaults.
        settings = readBrokerSettings(brokerAnswer(R"({"enabled": true, "brokerHost": 5, "brokerPort": "1999"})"));
        QVERIFY(settings);
        QVERIFY(settings->enabled);
        QCOMPARE(settings->username, QString());
        QCOMPARE(settings->password, QString());
        // A value of the wrong type counts as missing: the number 5 is no host, and the text
        // "1999" is no port although it spells one.
        QCOMPARE(settings->brokerHost, QStringLiteral("127.0.0.1"));
        QCOMPARE(settings->brokerPort, 1883);
        QCOMPARE(settings->clientId, QStringLiteral("lunaveo_client"));
        QCOMPARE(settings->topic, QString());
        QCOMPARE(settings->websocketPath, QStringLiteral("/mqtt"));

        // Not an object: no settings.
        QVERIFY(!readBrokerSettings(brokerAnswer(R"([{"enabled": true}])")));
        // The result is empty rather than filled with defaults, so a caller can tell an unusable
        // answer from an object that merely lacks fields.
        QVERIFY(!readBrokerSettings(QVariant(QStringLiteral("enabled"))));
    }

    // A type is blocked when the switch it maps to is present and is anything but the boolean
    // true. Several types share a switch, so the key looked up is often not the type itself.
    void categories_data()
    {
        QTest::addColumn<QString>("preferences");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("subtitle_added, switch off") << R"({"categories": {"dubbed_subtitle": false}})"
                                                    << "subtitle_added" << false;
        QTest::newRow("subtitle_added, switch on") << R"({"categories": {"dubbed_subtitle": true}})"
                                                   << "subtitle_added" << true;
        QTest::newRow("subtitle_added, switch absent") << R"({"categories": {"offers": false}})" << "subtitle_added"
                                                       << true;
        QTest::newRow("dubbed_added follows the same switch") << R"({"categories": {"dubbed_subtitle": false}})"
                                                              << "dubbed_added" << false;
        // The switch named after the type is on, yet the answer is no: only "offers" is consulted
        // for this type.
        QTest::newRow("admin_broadcast is an offer") << R"({"categories": {"offers": false, "admin_broadcast": true}})"
                                                     << "admin_broadcast" << false;
        QTest::newRow("renewal is a subscription") << R"({"categories": {"subscription": false}})" << "renewal"
                                                   << false;
        QTest::newRow("another type, its own switch") << R"({"categories": {"watch_party": false}})" << "watch_party"
                                                      << false;
        // An empty type passes before any lookup result counts, even though a switch with an empty
        // name is off.
        QTest::newRow("empty type") << R"({"categories": {"": false}})" << "" << true;
        // A list in place of the object holds no switches, so it acts like absent preferences and
        // not like a refusal.
        QTest::newRow("no categories object") << R"({"categories": [false]})" << "renewal" << true;
        // Present but not boolean means off, while absent means on. The two cases must not be
        // merged.
        QTest::newRow("the text true counts as off") << R"({"categories": {"offers": "true"}})" << "admin_broadcast"
                                                     << false;
    }
    void categories()
    {
        QFETCH(QString, preferences);
        QFETCH(QString, type);
        QFETCH(bool, allowed);
        QCOMPARE(isCategoryEnabled(preferencesFromJson(preferences.toUtf8()), type), allowed);
    }
    // An empty optional stands for preferences that are not known, and these must not hold
    // notifications back.
    void noPreferencesAllowEverything() { QVERIFY(isCategoryEnabled(std::nullopt, QStringLiteral("renewal"))); }
};

QTEST_GUILESS_MAIN(TestMqttBrokerSettings)
#include "tst_mqtt_broker_settings.moc"
