/*
 * Plays the server and the network for a party client, with no real socket behind it. Outgoing
 * events are logged in `sent`. Acknowledgements are answered on the spot or, when stalled, parked
 * in m_pending until answer(), close() or a clock timeout takes them out. All three remove the
 * entry before running its callback, so a callback runs at most once and may use the channel
 * again.
 */
#include "tests/support/fake_party_channel.h"

namespace {
// A transport that goes nowhere: the fake channel plays the whole client.
class SilentSocketWire : public SocketIoTransport
{
public:
    void open(const QUrl &, const HttpTlsConfig &) override {}
    void sendText(const QString &) override {}
    void close() override {}
};
} // namespace

FakePartyChannel::FakePartyChannel(const QUrl &url) : SocketIoClient(url, std::make_unique<SilentSocketWire>()) {}

QList<FakePartyChannel *> &FakePartyChannel::made()
{
    static QList<FakePartyChannel *> channels;
    return channels;
}

WatchPartySocketClient::ChannelFactory FakePartyChannel::factory(bool connectAtOnce)
{
    // Positions in made() start again at 0 with every factory; the earlier channels are dropped
    // from the list, not deleted.
    made().clear();
    return [connectAtOnce](const QUrl &url) -> SocketIoClient * {
        auto *channel = new FakePartyChannel(url);
        channel->connectAtOnce = connectAtOnce;
        made().append(channel);
        return channel;
    };
}

void FakePartyChannel::open()
{
    ++opens;
    // Without connectAtOnce the channel stays active but unconnected until serverConnects().
    m_active = true;
    if (connectAtOnce)
        serverConnects();
}

void FakePartyChannel::close()
{
    m_active = false;
    m_connected = false;
    std::map<int, Pending> pending;
    // Swapped out first, so a callback that emits again fills the new map and not the one being
    // walked.
    pending.swap(m_pending);
    for (auto &[id, ack] : pending) {
        if (ack.callback)
            ack.callback(std::nullopt);
    }
}

void FakePartyChannel::emitEvent(const QString &event, const QVariantList &args)
{
    sent.append({event, args.value(0).toMap(), false});
}

void FakePartyChannel::emitVolatile(const QString &event, const QVariantList &args)
{
    // Dropped while disconnected, whereas emitEvent() records in any state.
    if (m_connected)
        sent.append({event, args.value(0).toMap(), false});
}

void FakePartyChannel::emitWithAck(const QString &event, const QVariantList &args, qint64 timeoutMs,
                                   AckCallback callback)
{
    sent.append({event, args.value(0).toMap(), true});
    if (!stallAcks) {
        QVariantMap ok;
        ok.insert(QStringLiteral("ok"), true);
        if (callback)
            callback(QVariantList{ok});
        return;
    }
    const int id = m_nextAck++;
    Pending pending{event, std::move(callback), std::make_unique<ClockTimer>()};
    QPointer<FakePartyChannel> self(this);
    pending.timer->start(timeoutMs, [self, id] {
        if (!self)
            return;
        const auto it = self->m_pending.find(id);
        if (it == self->m_pending.end())
            return;
        // Moved out first, because the erase destroys the entry that holds it.
        AckCallback expired = std::move(it->second.callback);
        self->m_pending.erase(it);
        if (expired)
            expired(std::nullopt);
    });
    m_pending.emplace(id, std::move(pending));
}

void FakePartyChannel::serverConnects()
{
    m_active = true;
    m_connected = true;
    Q_EMIT connected();
}

void FakePartyChannel::networkDrops()
{
    // m_active stays true and parked acks stay parked, unlike in close().
    m_connected = false;
    Q_EMIT disconnected(QStringLiteral("transport close"));
}

void FakePartyChannel::deliver(const QString &event, const QVariant &payload)
{
    Q_EMIT eventReceived(event, QVariantList{payload});
}

bool FakePartyChannel::answer(const QString &event, const QVariantList &args)
{
    // Ids only grow and the map is sorted by them, so the first match is the oldest: with 0
    // "join", 1 "chat" and 2 "join" parked, answering "join" takes 0, then 2.
    for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
        if (it->second.event != event)
            continue;
        AckCallback callback = std::move(it->second.callback);
        m_pending.erase(it);
        if (callback)
            callback(args);
        return true;
    }
    return false;
}

QStringList FakePartyChannel::sentEvents() const
{
    QStringList names;
    for (const Sent &s : sent)
        names << s.event;
    return names;
}
