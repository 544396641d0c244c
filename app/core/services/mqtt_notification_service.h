#pragma once

#include "platform/mqtt_client.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

// The user's broker settings (GET "/users/me/mqtt-config"), read leniently.
struct MqttBrokerSettings
{
    // Only the boolean true lets the listener start.
    bool enabled = false;
    QString username;
    QString password;
    QString brokerHost;
    int brokerPort = 1883;
    QString clientId = QStringLiteral("lunaveo_client");
    QString topic;
    bool useTls = false;
    bool useWebSocket = false;
    QString websocketPath = QStringLiteral("/mqtt");
};

// None when the answer is not an object. Missing or mistyped values take
// their defaults; the port is cut to a whole number; the path gains a
// leading "/".
std::optional<MqttBrokerSettings> readBrokerSettings(const QVariant &answer);

// Where the client connects: over WebSocket "ws(s)://host/path", otherwise
// the host alone; the port apart. The client's own TLS socket only for TLS
// without WebSocket (over WebSocket the TLS is the WebSocket's).
struct MqttServerAddress
{
    QString server;
    int port = 1883;
    bool secureSocket = false;
    bool webSocket = false;
    bool tls = false;
    // The library's form: "tcp://h:p", "ssl://h:p", "ws://h:p/path", "wss://h:p/path".
    QString uri() const;
};
MqttServerAddress mqttServerAddress(const MqttBrokerSettings &settings);

// Whether the user's notification preferences let a message of `type`
// through: always without a type or without a "categories" object;
// otherwise the switch of the type's preference name ("dubbed_added" and
// "subtitle_added" -> "dubbed_subtitle", "admin_broadcast" -> "offers",
// "renewal" -> "subscription", any other its own name), on only for the
// boolean true and on when absent.
bool isCategoryEnabled(const std::optional<QVariantMap> &preferences, const QString &type);

// The signed-in user's notifications over MQTT while the app runs: the
// broker settings from the server, one connection subscribed to the user's
// topic, and each message shown as a desktop notification when the user's
// preferences allow its category. One instance lives in the registry.
class MqttNotificationService : public QObject
{
public:
    MqttNotificationService();
    ~MqttNotificationService() override;

    // Connects when a user is signed in, push is on and the settings allow
    // it; safe to call repeatedly (a start while one is under way, or for the
    // user already connected, does nothing).
    QCoro::Task<> start();
    // Lets the connection go and forgets it. The flag has no effect here.
    QCoro::Task<> stop(bool disableForegroundService = true);
    // Run 4 s after the app went to the background; nothing to do on this
    // desktop beyond saying it ran.
    void backgroundHook();

    // One received payload: preferences, category, the received event, the
    // notification.
    QCoro::Task<> handleMessage(QByteArray payload);
    QCoro::Task<> showLocalNotification(QString title, QString body, QString payload);

    bool isStarting() const { return m_starting; }
    bool isListening() const { return m_client && m_client->isConnected(); }
    bool pushEnabled() const { return m_pushEnabled; }
    std::optional<MqttBrokerSettings> lastSettings() const { return m_lastSettings; }

    // The pause before the one new start after a connection error.
    static constexpr qint64 restartDelayMs = 8000;

private:
    QCoro::Task<> refreshPushEnabled();
    QCoro::Task<std::optional<MqttBrokerSettings>> fetchBrokerSettings();
    // True when connected and subscribed; throws for a connection error.
    QCoro::Task<bool> connectWith(MqttBrokerSettings settings);
    QCoro::Task<> reportPresence();
    void scheduleRestart();
    void dropClient();

    std::unique_ptr<MqttClient> m_client;
    bool m_pushEnabled = true;
    bool m_starting = false;
    QString m_username;
    std::optional<MqttBrokerSettings> m_lastSettings;
};
