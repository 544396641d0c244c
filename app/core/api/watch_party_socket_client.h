#pragma once

#include "app/core/api/socket_io_client.h"
#include "app/core/models/watch_party_chat_message.h"
#include "app/core/models/watch_party_member_model.h"
#include "app/core/models/watch_party_sync_model.h"
#include "app/core/models/watch_party_time_sample.h"
#include "app/core/services/seams_server.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace detail {
class CompletionSignal;
}

// The party's real-time channel: the Socket.IO namespace "/watch-party" of
// the current API base, authenticated with the v2 access token (read again
// before every attempt, automatic ones included). It keeps the joined party
// and profile, the last snapshot and the last member list, re-joins the room
// on every connect and pings presence every 5 s while joined. Every received
// event kind is one signal.
class WatchPartySocketClient : public QObject
{
    Q_OBJECT
public:
    // Makes the channel of a namespace URL; tests hand a scripted one.
    using ChannelFactory = std::function<SocketIoClient *(const QUrl &url)>;

    explicit WatchPartySocketClient(QObject *parent = nullptr);
    ~WatchPartySocketClient() override;

    void setChannelFactory(ChannelFactory factory) { m_factory = std::move(factory); }

    // The client that most recently began connect(); never cleared.
    static WatchPartySocketClient *current();

    // Completes when connected. Throws ServiceStateError "Not authenticated"
    // without an access token and TimeoutException "Watch party socket
    // connect timeout" after 10 s (the channel keeps trying). Single flight:
    // while a channel is connecting, by an earlier call or by itself, every
    // caller waits for that one.
    QCoro::Task<> connect();
    // Connects, forgets the cached state of another party, keeps the ids and
    // joins without acknowledgement.
    QCoro::Task<> joinRoom(QString partyId, QString profileId);
    // Without ids nothing. Connects when down, then joins with an
    // acknowledgement awaited at most 5 s.
    QCoro::Task<> ensureJoined();
    void disconnect();
    void clearCachedState();
    // Re-emits the last snapshot and member list, each only when known.
    void replayCachedState();
    // The current client's channel made anew on the current API base (and
    // token); a client without a channel is left alone. Never fails.
    static QCoro::Task<> reconnectCurrent();

    void sendPlay(qint64 positionSec, qint64 positionMs);
    void sendPause(qint64 positionSec, qint64 positionMs);
    void sendSeek(qint64 positionSec, bool isPlaying, qint64 positionMs);
    void sendRate(bool isPlaying, qint64 positionMs, double rate);
    void sendChat(const QString &body);
    // Whether it was sent: false without ids or when the channel could not be
    // joined.
    QCoro::Task<bool> sendReaction(QString emoji, std::optional<QString> reactionKey = std::nullopt);
    // The acknowledgement object, or nothing after 5 s or for any other
    // answer.
    QCoro::Task<std::optional<QVariantMap>> requestPttStart();
    void sendPttStop();
    // The session description travels as its text.
    void sendVoiceSignal(std::optional<QString> toProfileId, const QString &type,
                         std::optional<QString> sdp = std::nullopt,
                         std::optional<QVariantMap> candidate = std::nullopt);
    void sendPlaybackEnter();
    void sendPlaybackLeave();
    void sendBuffering();
    void sendBufferingClear();
    // One clock sample, or nothing without a connection, after 3 s, or for an
    // answer without "server_time_ms".
    QCoro::Task<std::optional<WatchPartyTimeSample>> pingTime();

    bool hasSocket() const { return m_socket != nullptr; }
    bool isConnected() const { return m_socket && m_socket->isConnected(); }
    std::optional<QString> partyId() const { return m_partyId; }
    std::optional<QString> profileId() const { return m_profileId; }
    std::optional<WatchPartySyncModel> lastSync() const { return m_lastSync; }
    std::optional<QList<WatchPartyMemberModel>> lastMembers() const { return m_lastMembers; }
    std::optional<qint64> memberCount() const { return m_memberCount; }
    std::optional<qint64> onlineCount() const { return m_onlineCount; }

    static constexpr qint64 connectTimeoutMs = 10000;
    static constexpr qint64 joinAckTimeoutMs = 5000;
    static constexpr int joinConnectChecks = 20;
    static constexpr qint64 joinConnectCheckMs = 100;
    static constexpr qint64 presenceIntervalMs = 5000;
    static constexpr qint64 pttStartTimeoutMs = 5000;
    static constexpr qint64 timePingTimeoutMs = 3000;
    static inline const QString timeoutMessage = QStringLiteral("Watch party socket connect timeout");

Q_SIGNALS:
    // "sync:snapshot" and "sync:state".
    void syncReceived(const WatchPartySyncModel &sync);
    void rateReceived(const WatchPartySyncModel &sync);
    // memberCount() and onlineCount() are set before it is emitted.
    void partyMembersReceived(const QList<WatchPartyMemberModel> &members);
    void chatReceived(const WatchPartyChatMessage &message);
    void reactionReceived(const QVariantMap &reaction);
    void pttActiveReceived(const QVariantMap &payload);
    void pttInactiveReceived(const QVariantMap &payload);
    void voiceSignalReceived(const QVariantMap &payload);
    void playbackLeftReceived(const QVariantMap &payload);
    void kickedReceived(const QVariantMap &payload);
    // The payload when it was an object, nothing otherwise.
    void partyEndedReceived(const std::optional<QVariantMap> &payload);
    void socketConnected();
    // The server refused an attempt (a stale token, say); the channel tries
    // again after its back-off.
    void connectRefused();

private:
    void createSocket();
    void dropSocket();
    void onEvent(const QString &event, const QVariantList &args);
    QCoro::Task<> waitForConnection();
    void rejoinRoom();
    void startPresencePing();
    QCoro::Task<> joinRoomWithAck();
    QVariantMap idsPayload() const;
    bool hasIds() const { return m_partyId.has_value() && m_profileId.has_value(); }
    // Sends on a channel that exists (held by it while it reconnects).
    void sendWithIds(const QString &event, QVariantMap payload);

    ChannelFactory m_factory;
    SocketIoClient *m_socket = nullptr;
    ClockTimer m_presence;
    std::optional<QString> m_partyId;
    std::optional<QString> m_profileId;
    std::optional<WatchPartySyncModel> m_lastSync;
    std::optional<QList<WatchPartyMemberModel>> m_lastMembers;
    std::optional<qint64> m_memberCount;
    std::optional<qint64> m_onlineCount;
};

// The client that connected last, held weakly, as the seam the API base's
// follower re-points after a switch of base.
class WatchPartySocketTracker : public PartySocketRebase
{
public:
    void setCurrent(WatchPartySocketClient *client) { m_current = client; }
    WatchPartySocketClient *current() const { return m_current.data(); }
    QCoro::Task<> followActiveBase() override { return WatchPartySocketClient::reconnectCurrent(); }

private:
    QPointer<WatchPartySocketClient> m_current;
};
