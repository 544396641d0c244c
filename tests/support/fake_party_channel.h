#pragma once

#include "app/core/api/socket_io_client.h"
#include "app/core/api/watch_party_socket_client.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <map>

// A scripted Socket.IO channel for the party client: it records what is
// sent, delivers server events, connects and drops on demand, and answers or
// stalls acknowledgements. Acks not answered by the test time out on the
// clock, as the real client's do.
class FakePartyChannel : public SocketIoClient
{
    Q_OBJECT
public:
    struct Sent
    {
        QString event;
        QVariantMap payload;
        bool withAck = false;
    };

    explicit FakePartyChannel(const QUrl &url);

    // Made by factory() in order.
    static QList<FakePartyChannel *> &made();
    // A factory for WatchPartySocketClient; `connectAtOnce` makes every new
    // channel connect as soon as it is opened.
    static WatchPartySocketClient::ChannelFactory factory(bool connectAtOnce = true);

    void open() override;
    void close() override;
    bool isConnected() const override { return m_connected; }
    bool isActive() const override { return m_active; }
    void emitEvent(const QString &event, const QVariantList &args = {}) override;
    void emitVolatile(const QString &event, const QVariantList &args = {}) override;
    void emitWithAck(const QString &event, const QVariantList &args, qint64 timeoutMs, AckCallback callback) override;

    // The server's side.
    void serverConnects();
    void networkDrops();
    void deliver(const QString &event, const QVariant &payload);
    // Answers the oldest pending ack of `event`; false when there is none.
    bool answer(const QString &event, const QVariantList &args);

    QList<Sent> sent;
    int opens = 0;
    bool connectAtOnce = true;
    // Acks are answered {"ok": true} at once unless stalled.
    bool stallAcks = false;

    // The events sent, by name.
    QStringList sentEvents() const;

private:
    bool m_connected = false;
    bool m_active = false;
    int m_nextAck = 0;
    struct Pending
    {
        QString event;
        AckCallback callback;
        std::unique_ptr<ClockTimer> timer;
    };
    std::map<int, Pending> m_pending;
};
