#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QCoro/QCoroTask>

#include <stdexcept>

// What one connection to a broker is made with.
struct MqttClientSettings
{
    // "tcp://host:port", "ssl://host:port", "ws://host:port/path" or
    // "wss://host:port/path".
    QString serverUri;
    QString clientId;
    // Each is sent only when not empty.
    QString username;
    QString password;
    // The one topic, subscribed at QoS 1 on every (re)connection.
    QString topic;
    int keepAliveSeconds = 60;
    int connectTimeoutSeconds = 20;
    // "ssl" and "wss": the broker's certificate and host name are checked
    // against this CA file, or the system's store when it is empty.
    QString caFile;
};

// A connection that could not be made: no socket, a TLS failure, a time-out
// or an address the library refuses.
class MqttConnectError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The answer to a connect: connected, or refused by the broker (its CONNACK
// return code and a text for it).
struct MqttConnectResult
{
    bool connected = false;
    int returnCode = 0;
    QString status;
};

class PahoSession;

// An MQTT 3.1 client (protocol name "MQIsdp", level 3) over the Paho MQTT C
// library: clean session, no persistence files, automatic reconnection with
// the topic subscribed again after each one.
//
// Paho calls back on threads of its own. Each callback copies what it needs
// and hands it to the event loop with a queued call; every signal here is
// emitted on the thread that made the client. The library's handle is
// destroyed on the event loop once its disconnect completed (or a cap
// passed), never inside one of its callbacks.
class MqttClient : public QObject
{
    Q_OBJECT

public:
    explicit MqttClient(MqttClientSettings settings, QObject *parent = nullptr);
    ~MqttClient() override;

    // Connects, then subscribes to the topic. A broker's refusal is an
    // answer (no retry follows); any other failure throws MqttConnectError.
    // Either way a client that did not connect has let the connection go.
    QCoro::Task<MqttConnectResult> connectToBroker();
    // Lets the connection go; waits at most for the library's own cap.
    QCoro::Task<> disconnectFromBroker();

    bool isConnected() const;
    const MqttClientSettings &settings() const { return m_settings; }

    // The text of a CONNACK return code of MQTT 3.1.
    static QString connackStatusText(int returnCode);

Q_SIGNALS:
    // Connected (the first time or after a reconnection) and subscribed.
    void subscribed();
    // The connection was lost; the library reconnects by itself.
    void connectionLost(const QString &cause);
    void messageReceived(const QString &topic, const QByteArray &payload);

private:
    friend class PahoSession;
    MqttClientSettings m_settings;
    QPointer<PahoSession> m_session;
};
