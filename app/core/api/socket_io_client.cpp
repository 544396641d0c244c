/*
 * Speaks the Socket.IO protocol over one WebSocket and keeps the connection up while it is wanted.
 * open() starts attempt(), which fetches the auth data and opens the transport; the server's open
 * packet is answered with a namespace connect, and the server's own connect packet makes the
 * client connected. Failures and losses end in lose(), which either schedules a retry or gives up.
 * Emits made before the connection stands wait in m_held, and pending replies in m_acks.
 * m_attemptGeneration changes with each attempt, loss and close, so that late coroutines and
 * replies can tell they are out of date.
 */
#include "app/core/api/socket_io_client.h"

#include "platform/debug_log.h"
#include "platform/json_value.h"
#include "toolkit/async.h"
#include "app/core/security/network_security_policy.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSslConfiguration>
#include <QUrlQuery>
#include <QWebSocket>

#include <algorithm>
#include <cmath>

namespace {
const QString kLog = QStringLiteral("[SocketIo] ");

// QJsonDocument holds only an array or an object, so any other value gives an empty string and the
// packet goes out without a payload.
QString compactJson(const QVariant &value)
{
    const QJsonValue json = QJsonValue::fromVariant(value);
    if (json.isArray())
        return QString::fromUtf8(QJsonDocument(json.toArray()).toJson(QJsonDocument::Compact));
    if (json.isObject())
        return QString::fromUtf8(QJsonDocument(json.toObject()).toJson(QJsonDocument::Compact));
    return QString();
}
} // namespace

// --- Packets --------------------------------------------------------------

QString SocketIoPacket::encode() const
{
    // The leading 4 is the Engine.IO message type and the next digit the Socket.IO type. An event
    // "hi" with argument 1 and id 7 in namespace /chat becomes 42/chat,7["hi",1]; in the root
    // namespace the /chat and its comma are left out.
    QString text = QStringLiteral("4") + QString::number(type);
    if (nsp != QLatin1String("/"))
        text += nsp + QLatin1Char(',');
    if (id)
        text += QString::number(*id);
    if (data.isValid())
        text += compactJson(data);
    return text;
}

// Reads the parts in the order encode() writes them and checks that the payload fits the type, so
// onPacket() can use an event's name or an ack's id without checking again. For 42/chat,7["hi",1]
// it finds type 2, namespace /chat, id 7 and a two-element list.
std::optional<SocketIoPacket> SocketIoPacket::decode(const QString &frame)
{
    if (frame.size() < 2 || frame.at(0) != QLatin1Char('4'))
        return std::nullopt;
    const QChar kind = frame.at(1);
    if (kind < QLatin1Char('0') || kind > QLatin1Char('4'))
        return std::nullopt; // 5 and 6 are binary packets, which are not supported
    SocketIoPacket packet;
    packet.type = kind.unicode() - '0';
    qsizetype at = 2;
    if (at < frame.size() && frame.at(at) == QLatin1Char('/')) {
        const qsizetype comma = frame.indexOf(QLatin1Char(','), at);
        // Without a comma the rest of the frame is the namespace, as in 41/chat, and neither id
        // nor payload follows.
        if (comma < 0) {
            packet.nsp = frame.mid(at);
            at = frame.size();
        } else {
            packet.nsp = frame.mid(at, comma - at);
            at = comma + 1;
        }
    }
    qsizetype digits = at;
    // isDigit() also accepts digits of other scripts, so the range check limits the id to ASCII. A
    // payload has to be a list or a map, so leading digits can only be an id.
    while (digits < frame.size() && frame.at(digits).isDigit() && frame.at(digits).unicode() < 128)
        ++digits;
    if (digits > at) {
        bool ok = false;
        const int id = frame.mid(at, digits - at).toInt(&ok);
        // An id too large for an int, such as 2147483648, rejects the whole packet.
        if (!ok || id < 0)
            return std::nullopt;
        packet.id = id;
        at = digits;
    }
    if (at < frame.size()) {
        const std::optional<QVariant> data = JsonValue::decode(frame.mid(at).toUtf8());
        if (!data)
            return std::nullopt;
        const JsonValue::Kind dataKind = JsonValue::kindOf(*data);
        if (dataKind != JsonValue::Kind::List && dataKind != JsonValue::Kind::Map)
            return std::nullopt;
        packet.data = *data;
    }
    const JsonValue::Kind dataKind = JsonValue::kindOf(packet.data);
    switch (packet.type) {
    case event:
        if (dataKind != JsonValue::Kind::List || packet.data.toList().isEmpty()
            || JsonValue::kindOf(packet.data.toList().first()) != JsonValue::Kind::Text)
            return std::nullopt;
        break;
    case ack:
        if (!packet.id || dataKind != JsonValue::Kind::List)
            return std::nullopt;
        break;
    case connect:
    case connectError:
        if (packet.data.isValid() && dataKind != JsonValue::Kind::Map)
            return std::nullopt;
        break;
    default:
        break;
    }
    return packet;
}

// --- WebSocket transport --------------------------------------------------

WebSocketTransport::WebSocketTransport(QObject *parent) : SocketIoTransport(parent) {}

WebSocketTransport::~WebSocketTransport() { drop(); }

// Lets go of the socket without emitting closed(): the signals are cut before abort(), which could
// otherwise report a disconnect. Deletion is deferred because this also runs inside the socket's
// own disconnected handler.
void WebSocketTransport::drop()
{
    if (!m_socket)
        return;
    QWebSocket *socket = m_socket;
    m_socket = nullptr;
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

void WebSocketTransport::open(const QUrl &url, const HttpTlsConfig &tls)
{
    drop();
    m_socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    if (url.scheme() == QLatin1String("wss")) {
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
        // Setting the CA list replaces the default roots, so with anchors given only chains that
        // lead to one of them verify.
        if (!tls.usesSystemTrust())
            ssl.setCaCertificates(tls.anchors());
        m_socket->setSslConfiguration(ssl);
    }
    QWebSocket *socket = m_socket;
    connect(socket, &QWebSocket::connected, this, &SocketIoTransport::opened);
    connect(socket, &QWebSocket::textMessageReceived, this, &SocketIoTransport::textReceived);
    connect(socket, &QWebSocket::binaryMessageReceived, this, &SocketIoTransport::binaryReceived);
    connect(socket, &QWebSocket::disconnected, this, [this, socket] {
        if (m_socket != socket)
            return;
        // The reason is copied before drop() gives the socket up, and closed() comes last so that
        // a listener may open a new socket straight away.
        const QString reason = socket->errorString();
        drop();
        Q_EMIT closed(reason);
    });
    socket->open(url);
}

void WebSocketTransport::sendText(const QString &text)
{
    if (m_socket)
        m_socket->sendTextMessage(text);
}

void WebSocketTransport::close() { drop(); }

// --- Client ---------------------------------------------------------------

SocketIoClient::SocketIoClient(QUrl url, std::unique_ptr<SocketIoTransport> transport, QObject *parent)
    : QObject(parent), m_url(std::move(url)), m_transport(std::move(transport))
{
    // The path of the URL names the Socket.IO namespace, not an HTTP path. A trailing slash is
    // removed, so /chat/ and /chat are the same, while a lone / stays the root namespace.
    m_nsp = m_url.path().isEmpty() ? QStringLiteral("/") : m_url.path();
    if (m_nsp.size() > 1 && m_nsp.endsWith(QLatin1Char('/')))
        m_nsp.chop(1);
    if (!m_transport)
        m_transport = std::make_unique<WebSocketTransport>();
    connect(m_transport.get(), &SocketIoTransport::opened, this, &SocketIoClient::onOpened);
    connect(m_transport.get(), &SocketIoTransport::textReceived, this, &SocketIoClient::onText);
    connect(m_transport.get(), &SocketIoTransport::binaryReceived, this, &SocketIoClient::onBinary);
    connect(m_transport.get(), &SocketIoTransport::closed, this, &SocketIoClient::onClosed);
}

// Unlike close(), this drops pending ack callbacks without calling them and emits no
// disconnected().
SocketIoClient::~SocketIoClient()
{
    m_wanted = false;
    ++m_attemptGeneration;
    m_transport->disconnect(this);
    m_transport->close();
    m_acks.clear();
    m_held.clear();
}

QUrl SocketIoClient::engineUrl(const QUrl &url)
{
    QUrl engine;
    // Only https maps to wss; any other scheme becomes ws. The URL's own path and query are left
    // out, since the path travels as the namespace inside the packets.
    engine.setScheme(url.scheme() == QLatin1String("https") ? QStringLiteral("wss") : QStringLiteral("ws"));
    engine.setHost(url.host());
    engine.setPort(url.port());
    engine.setPath(QStringLiteral("/socket.io/"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("EIO"), QStringLiteral("4"));
    query.addQueryItem(QStringLiteral("transport"), QStringLiteral("websocket"));
    engine.setQuery(query);
    return engine;
}

namespace {
QCoro::Task<> untilSocketSignal(std::shared_ptr<detail::CompletionSignal> signal) { co_await signal->next(); }
} // namespace

// Clears the caller's pointer before closing, so code that runs during close() already finds it
// null. The listener gets no more signals, but pending ack callbacks still run with nothing.
// Deletion is deferred, which allows a call from one of the socket's own signals.
void SocketIoClient::dispose(SocketIoClient *&socket, QObject *listener)
{
    if (!socket)
        return;
    SocketIoClient *going = socket;
    socket = nullptr;
    going->disconnect(listener);
    going->close();
    going->deleteLater();
}

// Waits for a connection but does not start one; open() has to be called separately. A refused
// attempt does not end the wait, as a retry may still succeed in time.
QCoro::Task<bool> SocketIoClient::untilConnected(QPointer<SocketIoClient> socket, qint64 timeoutMs)
{
    if (!socket)
        co_return false;
    if (socket->isConnected())
        co_return true;
    auto done = std::make_shared<detail::CompletionSignal>();
    QMetaObject::Connection once = QObject::connect(socket.data(), &SocketIoClient::connected, done.get(),
                                                    [done] { done->finish(); });
    bool connected = true;
    try {
        QCoro::Task<> waiting = untilSocketSignal(done);
        co_await withTimeout(std::move(waiting), timeoutMs);
    } catch (const TimeoutException &) {
        connected = false;
    }
    // The connected lambda holds a reference to the signal object that is also its context, so the
    // connection has to be removed for that object to be freed.
    QObject::disconnect(once);
    co_return connected;
}

// Doubles the base delay per attempt, so attempt 3 waits eight times the first delay before the
// cap and the variation. A random value of 0.5 leaves the delay as it is. The cap is applied again
// at the end because the variation can push the result above it.
qint64 SocketIoClient::backoffDelay(int attempt, double random)
{
    const double base = std::min(double(reconnectionDelayMaxMs),
                                 double(reconnectionDelayMs) * std::pow(2.0, std::min(attempt, 30)));
    // random in [0, 1) moves the delay evenly within ±50 %.
    const double varied = base * (1.0 - randomizationFactor + 2.0 * randomizationFactor * random);
    return qint64(std::min(varied, double(reconnectionDelayMaxMs)));
}

void SocketIoClient::open()
{
    m_wanted = true;
    // While opening, handshaking or connected there is already an attempt to rely on. From
    // waiting, the rest of the back-off is skipped and the attempt starts now.
    if (m_state != State::idle && m_state != State::waiting)
        return;
    m_reconnectTimer.stop();
    startDetached(attempt(), QStringLiteral("socket connect attempt"));
}

void SocketIoClient::close()
{
    m_wanted = false;
    // Makes an attempt() still waiting for its auth data stop when it resumes, and silences ack
    // responders of this connection.
    ++m_attemptGeneration;
    m_reconnectTimer.stop();
    m_pingWatch.stop();
    if (m_state == State::connected)
        send(SocketIoPacket{SocketIoPacket::disconnect, m_nsp, std::nullopt, QVariant()});
    const bool wasConnected = m_state == State::connected;
    m_state = State::idle;
    m_transport->close();
    m_held.clear();
    // An ack callback may delete the client, so it is checked before the signal is emitted. The
    // state is already idle here, so an emitWithAck() made from a callback fails at once and is
    // not queued.
    QPointer<SocketIoClient> self(this);
    failAllAcks();
    if (self && wasConnected)
        Q_EMIT disconnected(QStringLiteral("io client disconnect"));
}

QCoro::Task<> SocketIoClient::attempt()
{
    const quint64 generation = ++m_attemptGeneration;
    m_state = State::opening;
    QPointer<SocketIoClient> self(this);
    QVariantMap auth;
    if (m_auth) {
        try {
            auth = co_await m_auth();
        } catch (...) {
            // A failing auth provider does not end the attempt: auth stays empty and the connect
            // packet goes out without a payload.
            debugLog(kLog + QStringLiteral("auth unavailable: ") + describeException(std::current_exception()));
        }
        // While the auth data was awaited the client may have been deleted, closed or given a
        // newer attempt; each of these ends this one before it touches the transport.
        if (!self || generation != m_attemptGeneration)
            co_return;
    }
    m_authForAttempt = auth;
    QUrl http = m_url;
    http.setPath(QString());
    http.setQuery(QString());
    try {
        NetworkSecurityPolicy::ensureAllowed(http, QStringLiteral("socket connection"));
    } catch (...) {
        debugLog(kLog + describeException(std::current_exception()));
        // A refused address counts as a failed attempt and is retried after the back-off like any
        // other.
        lose(QStringLiteral("refused address"), true);
        co_return;
    }
    m_transport->open(engineUrl(m_url), m_tls);
}

void SocketIoClient::onOpened()
{
    if (m_state == State::opening)
        m_state = State::handshaking;
}

void SocketIoClient::onText(const QString &text)
{
    // A client that is idle or waiting has given up its transport, so anything that still arrives
    // is ignored.
    if (m_state == State::idle || m_state == State::waiting)
        return;
    if (text.size() > m_maxPayload) {
        debugLog(kLog + QStringLiteral("packet above the largest payload dropped"));
        return;
    }
    if (text.isEmpty()) {
        debugLog(kLog + QStringLiteral("empty packet dropped"));
        return;
    }
    switch (text.at(0).unicode()) {
    case '0':
        onEngineOpen(text.mid(1));
        return;
    case '1':
        lose(QStringLiteral("transport close"), true);
        return;
    case '2':
        // The pong repeats whatever followed the ping's type digit, so 2probe is answered with
        // 3probe.
        m_transport->sendText(QStringLiteral("3") + text.mid(1));
        armPingWatch();
        return;
    case '4':
        if (const std::optional<SocketIoPacket> packet = SocketIoPacket::decode(text))
            onPacket(*packet);
        else
            debugLog(kLog + QStringLiteral("malformed or binary packet dropped"));
        return;
    case '6':
        return;
    default:
        debugLog(kLog + QStringLiteral("unknown packet dropped"));
    }
}

void SocketIoClient::onBinary(const QByteArray &)
{
    debugLog(kLog + QStringLiteral("binary packet dropped"));
}

void SocketIoClient::onEngineOpen(const QString &json)
{
    const std::optional<QVariantMap> open = JsonValue::decodeObject(json.toUtf8());
    // The open packet is valid only once per connection attempt, after the transport opened; in
    // any other state it drops the connection.
    if (!open || m_state != State::handshaking) {
        debugLog(kLog + QStringLiteral("malformed open packet"));
        lose(QStringLiteral("parse error"), true);
        return;
    }
    // A key absent from the packet keeps the value the client already holds.
    m_pingIntervalMs = open->value(QStringLiteral("pingInterval"), m_pingIntervalMs).toLongLong();
    m_pingTimeoutMs = open->value(QStringLiteral("pingTimeout"), m_pingTimeoutMs).toLongLong();
    m_maxPayload = open->value(QStringLiteral("maxPayload"), m_maxPayload).toLongLong();
    armPingWatch();
    // Protocol version 4 needs an explicit connect packet even for the root namespace. The state
    // remains handshaking until the server answers with its own.
    SocketIoPacket connectPacket{SocketIoPacket::connect, m_nsp, std::nullopt, QVariant()};
    if (!m_authForAttempt.isEmpty())
        connectPacket.data = m_authForAttempt;
    send(connectPacket);
}

void SocketIoClient::onPacket(const SocketIoPacket &packet)
{
    if (packet.nsp != m_nsp)
        return;
    switch (packet.type) {
    case SocketIoPacket::connect:
        if (m_state != State::handshaking)
            return;
        m_state = State::connected;
        // The count is reset here and not when the transport opens, so a server that accepts
        // sockets but refuses the namespace still meets a growing back-off.
        m_failedAttempts = 0;
        // Held packets go out before the signal, so they precede whatever its listeners emit.
        flushHeld();
        Q_EMIT connected();
        return;
    case SocketIoPacket::connectError: {
        // The server refused this attempt (a stale token, say): reported, and
        // tried again after the back-off with the auth asked anew.
        const QVariant data = packet.data;
        debugLog(kLog + QStringLiteral("connect refused: ") + compactJson(data));
        QPointer<SocketIoClient> self(this);
        // Runs before the signal, so a listener finds the retry already scheduled and can call
        // close() to cancel it.
        lose(QStringLiteral("connect error"), true);
        if (self)
            Q_EMIT connectFailed(data);
        return;
    }
    case SocketIoPacket::disconnect:
        // A disconnect sent by the server is final: nothing is retried until open() is called
        // again.
        lose(QStringLiteral("io server disconnect"), false);
        return;
    case SocketIoPacket::event: {
        if (m_state != State::connected)
            return;
        QVariantList args = packet.data.toList();
        const QString name = args.takeFirst().toString();
        QPointer<SocketIoClient> self(this);
        Q_EMIT eventReceived(name, args);
        if (self && packet.id && m_ackResponder) {
            // The responder may answer much later. The generation ties the reply to this
            // connection, since an id from an earlier one means nothing to the server after a
            // reconnect, and the shared flag lets only the first reply through.
            const quint64 generation = m_attemptGeneration;
            const int id = *packet.id;
            auto answered = std::make_shared<bool>(false);
            m_ackResponder(name, args, [self, generation, id, answered](const QVariantList &reply) {
                if (*answered || !self || self->m_attemptGeneration != generation || !self->isConnected())
                    return;
                *answered = true;
                self->send(SocketIoPacket{SocketIoPacket::ack, self->m_nsp, id, reply});
            });
        }
        return;
    }
    case SocketIoPacket::ack: {
        const auto it = m_acks.find(*packet.id);
        // An unknown id belongs to an ack that timed out or was already answered.
        if (it == m_acks.end())
            return;
        // Moved out and erased before the call, because the callback may emit again or close the
        // client and so change m_acks.
        AckCallback callback = std::move(it->second.callback);
        m_acks.erase(it);
        if (callback)
            callback(packet.data.toList());
        return;
    }
    default:
        return;
    }
}

void SocketIoClient::onClosed(const QString &reason)
{
    if (m_state == State::idle || m_state == State::waiting)
        return;
    lose(reason.isEmpty() ? QStringLiteral("transport close") : reason, true);
}

// The common end of an attempt or a connection. Transport, timer and state are settled first and
// outside code runs last, so callbacks and listeners see the final state, waiting or idle.
void SocketIoClient::lose(const QString &reason, bool reconnect)
{
    const bool wasConnected = m_state == State::connected;
    ++m_attemptGeneration;
    m_pingWatch.stop();
    m_transport->close();
    m_state = State::idle;
    // Only attempts that never connected are counted; losing an established connection leaves the
    // count at zero.
    if (!wasConnected)
        ++m_failedAttempts;
    if (reconnect && m_wanted && m_reconnection) {
        scheduleReconnect();
    } else {
        m_wanted = false;
        m_held.clear();
    }
    QPointer<SocketIoClient> self(this);
    // With a retry ahead, only replies to packets already sent are lost. Without one, the held
    // packets were cleared above, so no ack can be answered any more.
    if (m_wanted)
        failSentAcks();
    else
        failAllAcks();
    if (self && wasConnected)
        Q_EMIT disconnected(reason);
}

void SocketIoClient::scheduleReconnect()
{
    m_state = State::waiting;
    // Both a lost connection (count 0) and a first failed attempt (count 1) use exponent 0; a
    // third failure in a row uses 2, four times the base delay.
    const int attemptNumber = std::max(0, m_failedAttempts - 1);
    const qint64 delay = backoffDelay(attemptNumber, QRandomGenerator::global()->generateDouble());
    QPointer<SocketIoClient> self(this);
    // The checks at expiry cover a close() or an open() that came in the meantime.
    m_reconnectTimer.start(delay, [self] {
        if (self && self->m_wanted && self->m_state == State::waiting)
            startDetached(self->attempt(), QStringLiteral("socket reconnect attempt"));
    });
}

// Armed by the open packet and again by each ping. With an interval of 25000 and a time-out of
// 20000, 45 seconds without a ping count as a lost connection.
void SocketIoClient::armPingWatch()
{
    QPointer<SocketIoClient> self(this);
    m_pingWatch.start(m_pingIntervalMs + m_pingTimeoutMs, [self] {
        if (self)
            self->lose(QStringLiteral("ping timeout"), true);
    });
}

void SocketIoClient::failSentAcks()
{
    // Acks of held emits stay: their packets go out on the next connect.
    std::vector<AckCallback> lost;
    for (auto it = m_acks.begin(); it != m_acks.end();) {
        if (it->second.sent) {
            // Callbacks are collected first and called after the loop, because one that emits or
            // closes would change m_acks under the iterator.
            lost.push_back(std::move(it->second.callback));
            it = m_acks.erase(it);
        } else {
            ++it;
        }
    }
    for (AckCallback &callback : lost) {
        if (callback)
            callback(std::nullopt);
    }
}

void SocketIoClient::failAllAcks()
{
    // The swap empties m_acks before any callback runs, so an ack added by a callback is not part
    // of this round.
    std::map<int, PendingAck> pending;
    pending.swap(m_acks);
    for (auto &[id, ack] : pending) {
        if (ack.callback)
            ack.callback(std::nullopt);
    }
}

void SocketIoClient::flushHeld()
{
    QList<SocketIoPacket> held;
    held.swap(m_held);
    for (const SocketIoPacket &packet : held) {
        if (packet.id) {
            const auto it = m_acks.find(*packet.id);
            if (it == m_acks.end())
                continue; // its ack timed out while it waited: the caller gave up on it
            // From here on a lost connection fails this ack, as failSentAcks() takes only those
            // marked sent.
            it->second.sent = true;
        }
        send(packet);
    }
}

void SocketIoClient::send(const SocketIoPacket &packet) { m_transport->sendText(packet.encode()); }

void SocketIoClient::emitEvent(const QString &event, const QVariantList &args)
{
    QVariantList data{event};
    // The event name is the first element of the payload list, the arguments follow it.
    data.append(args);
    const SocketIoPacket packet{SocketIoPacket::event, m_nsp, std::nullopt, data};
    if (m_state == State::connected)
        send(packet);
    else if (m_wanted)
        m_held.append(packet);
}

// For events worth sending only now: without a connection they are dropped and not held.
void SocketIoClient::emitVolatile(const QString &event, const QVariantList &args)
{
    if (m_state != State::connected)
        return;
    QVariantList data{event};
    data.append(args);
    send(SocketIoPacket{SocketIoPacket::event, m_nsp, std::nullopt, data});
}

// The callback gets the reply's arguments, or nothing on a time-out, a lost connection or when no
// connection is wanted. The time-out runs from this call, so time spent held counts towards it.
void SocketIoClient::emitWithAck(const QString &event, const QVariantList &args, qint64 timeoutMs,
                                 AckCallback callback)
{
    if (m_state != State::connected && !m_wanted) {
        if (callback)
            callback(std::nullopt);
        return;
    }
    const int id = m_nextAckId++;
    const bool now = m_state == State::connected;
    PendingAck pending{std::move(callback), std::make_unique<ClockTimer>(), now};
    QPointer<SocketIoClient> self(this);
    pending.timer->start(timeoutMs, [self, id] {
        if (!self)
            return;
        // The entry may have been answered or failed before the timer ran, in which case there is
        // nothing left to report.
        const auto it = self->m_acks.find(id);
        if (it == self->m_acks.end())
            return;
        AckCallback expired = std::move(it->second.callback);
        self->m_acks.erase(it);
        if (expired)
            expired(std::nullopt);
    });
    // Registered before the packet is sent or held, so that a reply, or flushHeld(), finds the
    // entry under its id.
    m_acks.emplace(id, std::move(pending));
    QVariantList data{event};
    data.append(args);
    const SocketIoPacket packet{SocketIoPacket::event, m_nsp, id, data};
    if (now)
        send(packet);
    else
        m_held.append(packet);
}
