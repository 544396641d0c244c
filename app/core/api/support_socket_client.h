#pragma once

#include "app/core/api/socket_io_client.h"
#include "app/core/services/seams_server.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QCoro/QCoroTask>

#include <optional>

// The support chat's real-time channel: the Socket.IO namespace "/support"
// of the current API base, authenticated with the v2 access token. It joins
// the user's active ticket on every connect and hands the server's
// "message:new" and "ticket:updated" payloads on as `messageEvent` and
// `ticketEvent` (objects only). After dispose() nothing more is handed on.
class SupportSocketClient : public QObject
{
    Q_OBJECT
public:
    explicit SupportSocketClient(QObject *parent = nullptr);
    ~SupportSocketClient() override;

    // Makes this the current client, then throws ServiceStateError "Not
    // authenticated" without an access token. Otherwise opens the channel
    // and returns once it is connected, or after connectCapMs regardless;
    // the channel keeps trying in the background.
    QCoro::Task<> connect(std::optional<QString> ticketId = std::nullopt);
    // Completes when connected; throws TimeoutException after
    // waitForConnectMs.
    QCoro::Task<> waitForConnect();
    // Joins the ticket on the connected channel: "ticket:join" with a known
    // id, else "ticket:join_active", whose answer names the ticket.
    void joinTicket();
    void dispose();

    bool hasSocket() const { return m_socket != nullptr; }
    bool isConnected() const { return m_socket && m_socket->isConnected(); }
    std::optional<QString> ticketId() const { return m_ticketId; }

    // Re-opens the current client's channel on the current API base; does
    // nothing without a current client that has a channel. Never fails.
    static QCoro::Task<> reconnectActive();

    static constexpr qint64 connectCapMs = 5000;
    static constexpr qint64 waitForConnectMs = 10000;
    static constexpr qint64 joinAckTimeoutMs = 10000;
    static inline const QString timeoutMessage = QStringLiteral("Support socket connect timeout");

Q_SIGNALS:
    void messageEvent(const QVariantMap &payload);
    void ticketEvent(const QVariantMap &payload);

private:
    void dropSocket();

    SocketIoClient *m_socket = nullptr;
    std::optional<QString> m_ticketId;
    bool m_disposed = false;
};

// The client that connected last, held weakly: the API base's follower
// re-points it after a switch of base.
class SupportSocketTracker : public SupportSocketRebase
{
public:
    void setCurrent(SupportSocketClient *client) { m_current = client; }
    SupportSocketClient *current() const { return m_current.data(); }
    QCoro::Task<> followActiveBase() override { return SupportSocketClient::reconnectActive(); }

private:
    QPointer<SupportSocketClient> m_current;
};
