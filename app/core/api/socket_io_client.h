#pragma once

#include "platform/http_tls_config.h"
#include "toolkit/clock_timer.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QCoro/QCoroTask>

#include <functional>
#include <map>
#include <memory>
#include <optional>

// One packet of the Socket.IO v5 protocol as it travels inside an Engine.IO
// v4 message. Binary packets are not supported.
struct SocketIoPacket
{
    enum Type { connect = 0, disconnect = 1, event = 2, ack = 3, connectError = 4 };

    int type = event;
    // "/" for the main namespace.
    QString nsp = QStringLiteral("/");
    std::optional<int> id;
    // The payload: the arguments list of an event or ack, the auth object of
    // a connect, the error object of a connect error; invalid when none.
    QVariant data;

    // The Engine.IO message frame ("4" + the Socket.IO packet).
    QString encode() const;
    // The packet of an Engine.IO message frame; nothing for a frame that is
    // not a message, a binary packet, a payload that is not JSON, or any
    // other malformed text.
    static std::optional<SocketIoPacket> decode(const QString &frame);
};

// The wire under the Socket.IO client: one WebSocket connection at a time.
// Tests put a fake one in its place.
class SocketIoTransport : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~SocketIoTransport() override = default;

    virtual void open(const QUrl &url, const HttpTlsConfig &tls) = 0;
    virtual void sendText(const QString &text) = 0;
    // Closes the connection without a `closed` signal.
    virtual void close() = 0;

Q_SIGNALS:
    void opened();
    void textReceived(const QString &text);
    void binaryReceived(const QByteArray &data);
    // The connection ended or could not be made.
    void closed(const QString &reason);
};

// The transport over QWebSocket.
class WebSocketTransport : public SocketIoTransport
{
    Q_OBJECT
public:
    explicit WebSocketTransport(QObject *parent = nullptr);
    ~WebSocketTransport() override;

    void open(const QUrl &url, const HttpTlsConfig &tls) override;
    void sendText(const QString &text) override;
    void close() override;

private:
    void drop();
    class QWebSocket *m_socket = nullptr;
};

// A Socket.IO client of one namespace (the URL's path; the main namespace
// when it has none), over Engine.IO v4 on a WebSocket only. The server pings
// and the client answers; a ping missing for the interval plus the time-out
// closes the connection. A connection lost, or refused by the server's
// connect error, is made again after a back-off of 1 s doubling up to 5 s,
// each delay varied by up to half of it, without limit; only close() and a
// DISCONNECT from the server end it. The auth object is asked for before
// every attempt, so a renewed token gets the next attempt in. Emits made
// while not connected are held and sent in order on the next connect, unless
// they are volatile. Everything runs on the event loop; every timer belongs
// to the client, so destroying it at any time is safe.
//
// The public calls are virtual so that tests can put a scripted channel in
// place of the whole client.
class SocketIoClient : public QObject
{
    Q_OBJECT
public:
    using AuthProvider = std::function<QCoro::Task<QVariantMap>()>;
    using AckCallback = std::function<void(std::optional<QVariantList>)>;
    // Answers a server event that asked for an acknowledgement; the reply
    // sends it (once, and only on the connection the event came on).
    using AckReply = std::function<void(const QVariantList &)>;
    using AckResponder = std::function<void(const QString &event, const QVariantList &args, AckReply reply)>;

    // `url`: the origin (http or https) and the namespace as path. Without a
    // transport a WebSocketTransport is made.
    explicit SocketIoClient(QUrl url, std::unique_ptr<SocketIoTransport> transport = nullptr,
                            QObject *parent = nullptr);
    ~SocketIoClient() override;

    void setAuthProvider(AuthProvider provider) { m_auth = std::move(provider); }
    void setTls(const HttpTlsConfig &tls) { m_tls = tls; }
    // Defaults to true.
    void setReconnection(bool on) { m_reconnection = on; }
    // Server events that ask for an acknowledgement are handed here (as well
    // as to eventReceived); without a responder they go unanswered.
    void setAckResponder(AckResponder responder) { m_ackResponder = std::move(responder); }

    // Starts connecting (and keeps reconnecting when the connection is lost).
    virtual void open();
    // Sends DISCONNECT and closes; no reconnection follows and held emits
    // are dropped.
    virtual void close();
    virtual bool isConnected() const { return m_state == State::connected; }
    // Connected, or on its way there (opening, or waiting to reconnect):
    // false before open() and after close() or the server's DISCONNECT.
    virtual bool isActive() const { return m_wanted; }
    QString nsp() const { return m_nsp; }
    QUrl url() const { return m_url; }

    // Held while not connected and sent on the next connect.
    virtual void emitEvent(const QString &event, const QVariantList &args = {});
    // Sent only when connected, dropped otherwise.
    virtual void emitVolatile(const QString &event, const QVariantList &args = {});
    // The callback gets the ack's arguments, or nothing after `timeoutMs`
    // (counted from this call, held or not), when the connection it went out
    // on is lost, or when the client closes first. An ack after that does
    // nothing.
    virtual void emitWithAck(const QString &event, const QVariantList &args, qint64 timeoutMs, AckCallback callback);

    // Lets go of `socket` (set to null): `listener` stops hearing it, it
    // closes, and it is deleted once the event loop is back (a caller may be
    // inside one of its signals).
    static void dispose(SocketIoClient *&socket, QObject *listener);

    // Completes once `socket` says "connected" (at once when it is), with
    // true, or with false after `timeoutMs` or when the socket is gone.
    static QCoro::Task<bool> untilConnected(QPointer<SocketIoClient> socket, qint64 timeoutMs);

    // "ws(s)://<origin>/socket.io/?EIO=4&transport=websocket" for `url`.
    static QUrl engineUrl(const QUrl &url);
    // The delay before reconnection attempt `attempt` (0 for the first)
    // before its variation, and with `random` in [0, 1) applied.
    static qint64 backoffDelay(int attempt, double random);

    static constexpr qint64 reconnectionDelayMs = 1000;
    static constexpr qint64 reconnectionDelayMaxMs = 5000;
    static constexpr double randomizationFactor = 0.5;

Q_SIGNALS:
    void connected();
    void disconnected(const QString &reason);
    void connectFailed(const QVariant &data);
    void eventReceived(const QString &event, const QVariantList &args);

private:
    enum class State { idle, opening, handshaking, connected, waiting };

    QCoro::Task<> attempt();
    void onOpened();
    void onText(const QString &text);
    void onBinary(const QByteArray &data);
    void onClosed(const QString &reason);
    void onEngineOpen(const QString &json);
    void onPacket(const SocketIoPacket &packet);
    void lose(const QString &reason, bool reconnect);
    void scheduleReconnect();
    void armPingWatch();
    void failSentAcks();
    void failAllAcks();
    void flushHeld();
    void send(const SocketIoPacket &packet);

    QUrl m_url;
    QString m_nsp;
    std::unique_ptr<SocketIoTransport> m_transport;
    AuthProvider m_auth;
    AckResponder m_ackResponder;
    HttpTlsConfig m_tls = HttpTlsConfig::systemTrust();
    bool m_reconnection = true;
    bool m_wanted = false;
    State m_state = State::idle;
    QVariantMap m_authForAttempt;
    quint64 m_attemptGeneration = 0;
    int m_failedAttempts = 0;
    qint64 m_pingIntervalMs = 25000;
    qint64 m_pingTimeoutMs = 20000;
    qint64 m_maxPayload = 1000000;
    ClockTimer m_pingWatch;
    ClockTimer m_reconnectTimer;
    int m_nextAckId = 0;
    struct PendingAck
    {
        AckCallback callback;
        std::unique_ptr<ClockTimer> timer;
        bool sent = false;
    };
    std::map<int, PendingAck> m_acks;
    // Events waiting for the connection, in the order they were emitted.
    QList<SocketIoPacket> m_held;
};
