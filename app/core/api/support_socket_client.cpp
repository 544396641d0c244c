/*
 * Keeps one support channel open and tied to a ticket. connect() checks for a token, replaces the
 * old socket, wires its signals and opens it; each "connected" signal, reconnections included,
 * then leads to joinTicket(). The ticket id is the state that links these steps: it comes from the
 * caller or from the server's answer, and reconnectActive() carries it over to a new channel.
 */
#include "app/core/api/support_socket_client.h"

#include "platform/debug_log.h"
#include "platform/json_value.h"
#include "toolkit/async.h"
#include "toolkit/service_registry.h"
#include "app/core/api/lunaveo_api_client.h"
#include "app/core/api/v2_service_support.h"
#include "app/core/api/v2_session.h"
#include "app/core/config/api_base_url_resolver.h"

namespace {
SupportSocketTracker *supportTracker() { return locator().find<SupportSocketTracker>(); }

} // namespace

SupportSocketClient::SupportSocketClient(QObject *parent) : QObject(parent) {}

SupportSocketClient::~SupportSocketClient() { dropSocket(); }

void SupportSocketClient::dropSocket()
{
    SocketIoClient::dispose(m_socket, this);
}

QCoro::Task<> SupportSocketClient::connect(std::optional<QString> ticketId)
{
    // Registered before the token wait, so a client that fails to authenticate is current too;
    // reconnectActive() passes over it while it has no socket.
    if (SupportSocketTracker *tracker = supportTracker())
        tracker->setCurrent(this);
    QPointer<SupportSocketClient> self(this);
    const std::optional<QString> token = co_await locator().get<V2Session>().accessToken();
    // The client may be destroyed or disposed of while the token is fetched, so no member may be
    // touched before this check.
    if (!self || m_disposed)
        co_return;
    if (!token || token->isEmpty())
        throw ServiceStateError(QStringLiteral("Not authenticated"));

    // Set before open(), because joinTicket() reads it on connecting. Passing no ticket also
    // forgets an id learned earlier.
    m_ticketId = ticketId;
    dropSocket();
    const QUrl url(ApiBaseUrlResolver::resolve() + QStringLiteral("/support"));
    m_socket = new SocketIoClient(url, nullptr, this);
    // The token above only proves that there is one; the channel asks this provider afresh before
    // each attempt.
    m_socket->setAuthProvider(&v2SocketAuth);
    auto &api = locator().get<LunaveoApiClient>();
    // Without an initialized API client the socket keeps its default, the system trust.
    if (api.isInitialized())
        m_socket->setTls(api.httpClient().tls());

    QObject::connect(m_socket, &SocketIoClient::connected, this, [this] {
        logInfo(QStringLiteral("[Support] socket connected"));
        joinTicket();
    });
    QObject::connect(m_socket, &SocketIoClient::disconnected, this,
                     [] { logInfo(QStringLiteral("[Support] socket disconnected")); });
    QObject::connect(m_socket, &SocketIoClient::eventReceived, this,
                     [this](const QString &event, const QVariantList &args) {
                         if (m_disposed || args.isEmpty() || JsonValue::kindOf(args.first()) != JsonValue::Kind::Map)
                             return;
                         if (event == QLatin1String("message:new"))
                             Q_EMIT messageEvent(args.first().toMap());
                         else if (event == QLatin1String("ticket:updated"))
                             Q_EMIT ticketEvent(args.first().toMap());
                     });
    m_socket->open();

    try {
        QCoro::Task<> waiting = waitForConnect();
        // The 5 s cap runs out before the 10 s wait inside. No member is used after this point, so
        // the client may be gone by then.
        co_await withTimeout(std::move(waiting), connectCapMs);
    } catch (...) {
        // Not connected yet: the channel keeps trying and joins when it is up.
    }
}

QCoro::Task<> SupportSocketClient::waitForConnect()
{
    const QPointer<SocketIoClient> socket = m_socket;
    // False also means that the socket was destroyed or replaced, which therefore surfaces as a
    // time-out too.
    const bool connected = co_await SocketIoClient::untilConnected(socket, waitForConnectMs);
    if (!connected)
        throw TimeoutException(waitForConnectMs);
}

void SupportSocketClient::joinTicket()
{
    if (!isConnected())
        return;
    if (m_ticketId && !m_ticketId->isEmpty()) {
        QVariantMap join;
        join.insert(QStringLiteral("ticket_id"), *m_ticketId);
        m_socket->emitWithAck(QStringLiteral("ticket:join"), {join}, joinAckTimeoutMs, nullptr);
        return;
    }
    QPointer<SupportSocketClient> self(this);
    m_socket->emitWithAck(QStringLiteral("ticket:join_active"), {QVariantMap()}, joinAckTimeoutMs,
                          [self](std::optional<QVariantList> answer) {
                              if (!self || !answer || answer->isEmpty()
                                  || JsonValue::kindOf(answer->first()) != JsonValue::Kind::Map)
                                  return;
                              const QVariant id = answer->first().toMap().value(QStringLiteral("ticket_id"));
                              // Remembering the id makes later reconnections ask for this same
                              // ticket through "ticket:join".
                              if (const std::optional<QString> text = JsonValue::textForm(id))
                                  self->m_ticketId = *text;
                          });
}

void SupportSocketClient::dispose()
{
    dropSocket();
    // Nothing resets this flag, so a later connect() returns without opening a channel.
    m_disposed = true;
}

QCoro::Task<> SupportSocketClient::reconnectActive()
{
    SupportSocketTracker *tracker = supportTracker();
    QPointer<SupportSocketClient> client = tracker ? tracker->current() : nullptr;
    if (!client || !client->hasSocket())
        co_return;
    // Copied first because connect() overwrites the member with its argument; an id learned from
    // "ticket:join_active" survives the switch this way.
    const std::optional<QString> ticket = client->m_ticketId;
    client->dropSocket();
    try {
        co_await client->connect(ticket);
    } catch (...) {
        debugLog(QStringLiteral("[Support] socket re-point failed: ") + describeException(std::current_exception()));
    }
}
