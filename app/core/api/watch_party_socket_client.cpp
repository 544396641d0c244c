/*
 * Keeps one socket channel to the "/watch-party" namespace alive and ties it to a remembered party
 * and profile. A connect attempt reads the token, builds the channel and waits for it; the
 * connected handler then sends the join for the remembered ids, so a channel that comes back finds
 * its room without help from the caller. Outgoing messages take the ids from the same two fields,
 * while incoming ones pass through onEvent, which parses them, caches snapshots and members and
 * emits signals. The ids and the cache outlive a dropped channel and are cleared by disconnect().
 * Coroutines that touch the client after an await first check a weak pointer to it.
 */
#include "app/core/api/watch_party_socket_client.h"

#include "platform/clock.h"
#include "platform/debug_log.h"
#include "platform/json_value.h"
#include "toolkit/async.h"
#include "toolkit/service_registry.h"
#include "app/core/api/lunaveo_api_client.h"
#include "app/core/api/v2_service_support.h"
#include "app/core/api/v2_session.h"
#include "app/core/config/api_base_url_resolver.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {
const QString kPartyLog = QStringLiteral("[WatchParty] ");

WatchPartySocketTracker *partySocketTracker() { return locator().find<WatchPartySocketTracker>(); }

// The signal is taken by value, so the coroutine frame holds its own share and the wait does not
// depend on the client staying alive.
QCoro::Task<> untilPartyAnswer(std::shared_ptr<detail::CompletionSignal> signal)
{
    co_await signal->next();
}

// The time-out of the first connection, under its own text.
class PartySocketTimeout : public TimeoutException
{
public:
    PartySocketTimeout() : TimeoutException(WatchPartySocketClient::connectTimeoutMs) {}
    const char *what() const noexcept override { return "Watch party socket connect timeout"; }
};

// Looks at the first argument alone; an empty list or a first argument that is not a map gives
// nothing, and further arguments are ignored.
std::optional<QVariantMap> objectPayload(const QVariantList &args)
{
    if (args.isEmpty() || JsonValue::kindOf(args.first()) != JsonValue::Kind::Map)
        return std::nullopt;
    return args.first().toMap();
}

// Accepts integers and reals, since a JSON number may arrive as either; a numeric string gives
// nothing. The value passes through a double and is cut towards zero, so 3.7 becomes 3.
std::optional<qint64> countField(const QVariantMap &json, const QString &key)
{
    const QVariant value = json.value(key);
    const JsonValue::Kind kind = JsonValue::kindOf(value);
    if (kind != JsonValue::Kind::Integer && kind != JsonValue::Kind::Real)
        return std::nullopt;
    return qint64(value.toDouble());
}

QString compactPayload(const QVariantMap &payload)
{
    return QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(payload)).toJson(QJsonDocument::Compact));
}
} // namespace

WatchPartySocketClient::WatchPartySocketClient(QObject *parent) : QObject(parent) {}

WatchPartySocketClient::~WatchPartySocketClient() { dropSocket(); }

WatchPartySocketClient *WatchPartySocketClient::current()
{
    WatchPartySocketTracker *tracker = partySocketTracker();
    return tracker ? tracker->current() : nullptr;
}

// Leaves the ids and the cached state in place, which is what lets reconnectCurrent() return to
// the same room on a new channel. The timer stops first because its tick uses m_socket.
void WatchPartySocketClient::dropSocket()
{
    m_presence.stop();
    SocketIoClient::dispose(m_socket, this);
}

// Overwrites m_socket, so an earlier channel has to be dropped before the call. The channel is
// only prepared here; connect() opens it once the handlers below are in place.
void WatchPartySocketClient::createSocket()
{
    // The base is resolved at creation, so a channel stays on the address it was made with until
    // it is replaced.
    const QUrl url(ApiBaseUrlResolver::resolve() + QStringLiteral("/watch-party"));
    m_socket = m_factory ? m_factory(url) : new SocketIoClient(url);
    m_socket->setParent(this);
    m_socket->setAuthProvider(&v2SocketAuth);
    // The channel takes over the API client's TLS settings once that client is initialized; before
    // that it keeps its own defaults.
    auto &api = locator().get<LunaveoApiClient>();
    if (api.isInitialized())
        m_socket->setTls(api.httpClient().tls());
    // The call is written QObject::connect because this class's own connect() hides the inherited
    // one. The join is sent before socketConnected, so a listener that sends at once comes after
    // it.
    QObject::connect(m_socket, &SocketIoClient::connected, this, [this] {
        logInfo(kPartyLog + QStringLiteral("socket connected"));
        rejoinRoom();
        Q_EMIT socketConnected();
    });
    // Nothing is torn down here: the presence timer keeps ticking but skips its ping while the
    // channel is down.
    QObject::connect(m_socket, &SocketIoClient::disconnected, this,
                     [] { logInfo(kPartyLog + QStringLiteral("socket disconnected")); });
    QObject::connect(m_socket, &SocketIoClient::connectFailed, this, [this] {
        debugLog(kPartyLog + QStringLiteral("socket connect refused"));
        Q_EMIT connectRefused();
    });
    QObject::connect(m_socket, &SocketIoClient::eventReceived, this, &WatchPartySocketClient::onEvent);
}

QCoro::Task<> WatchPartySocketClient::connect()
{
    // Registration comes before the early returns, so a client that is already connected also
    // becomes the current one.
    if (WatchPartySocketTracker *tracker = partySocketTracker())
        tracker->setCurrent(this);
    if (isConnected())
        co_return;
    // A channel on its way (first attempt or its own reconnection) is the
    // one every caller waits for; a second one would kill it.
    if (m_socket && m_socket->isActive()) {
        co_await waitForConnection();
        co_return;
    }
    // Reading the token can suspend, and the client may be destroyed meanwhile; the weak pointer
    // is checked before any member is touched again.
    QPointer<WatchPartySocketClient> self(this);
    const std::optional<QString> token = co_await locator().get<V2Session>().accessToken();
    if (!self)
        co_return;
    if (!token || token->isEmpty())
        throw ServiceStateError(QStringLiteral("Not authenticated"));
    // Checked a second time because another caller may have opened a channel during the token
    // read. Two callers starting together thus share the channel of whichever resumes first, and
    // the later one just waits.
    if (!(m_socket && m_socket->isActive())) {
        dropSocket();
        createSocket();
        m_socket->open();
    }
    co_await waitForConnection();
}

// On a time-out it throws but leaves the channel in place, so a later connect() that finds it
// still active waits for it instead of building another.
QCoro::Task<> WatchPartySocketClient::waitForConnection()
{
    const QPointer<SocketIoClient> socket = m_socket;
    const bool connected = co_await SocketIoClient::untilConnected(socket, connectTimeoutMs);
    if (!connected)
        throw PartySocketTimeout();
}

// Runs from the connected handler and from joinRoom(). Before the first joinRoom() has stored ids
// it does nothing, so a bare connect() joins no room.
void WatchPartySocketClient::rejoinRoom()
{
    if (!hasIds() || !isConnected())
        return;
    m_socket->emitVolatile(QStringLiteral("party:join"), {idsPayload()});
    startPresencePing();
}

// The ids are stored after connect() succeeds; if it throws, the previous party, its profile and
// its cache remain as they were.
QCoro::Task<> WatchPartySocketClient::joinRoom(QString partyId, QString profileId)
{
    QPointer<WatchPartySocketClient> self(this);
    co_await connect();
    if (!self)
        co_return;
    // Joining the same party again keeps its last snapshot and members for replay; a different
    // party must not inherit them.
    if (m_partyId && *m_partyId != partyId)
        clearCachedState();
    m_partyId = partyId;
    m_profileId = profileId;
    rejoinRoom();
}

QCoro::Task<> WatchPartySocketClient::ensureJoined()
{
    if (!hasIds())
        co_return;
    QPointer<WatchPartySocketClient> self(this);
    if (!isConnected()) {
        co_await connect();
        // connect() may have returned while the channel has dropped again, so the state is polled
        // up to 20 times at 100 ms, about 2 s in all. If it is still down afterwards,
        // joinRoomWithAck() returns without sending. A failure of connect() itself reaches the
        // caller.
        for (int check = 0; self && check < joinConnectChecks && !isConnected(); ++check)
            co_await Clock::instance().delay(joinConnectCheckMs);
        if (!self)
            co_return;
    }
    co_await joinRoomWithAck();
}

QCoro::Task<> WatchPartySocketClient::joinRoomWithAck()
{
    if (!isConnected() || !hasIds())
        co_return;
    QPointer<WatchPartySocketClient> self(this);
    auto done = std::make_shared<detail::CompletionSignal>();
    auto answered = std::make_shared<bool>(false);
    // The callback captures the two shared objects and not the client, so an answer arriving after
    // the client is gone touches none of its members.
    m_socket->emitWithAck(QStringLiteral("party:join"), {idsPayload()}, joinAckTimeoutMs,
                          [done, answered](std::optional<QVariantList> answer) {
                              *answered = answer.has_value();
                              done->finish();
                          });
    co_await untilPartyAnswer(done);
    if (!self)
        co_return;
    // A missing acknowledgement is logged and not treated as failure: presence pings start anyway
    // and ensureJoined() completes normally.
    if (!*answered)
        debugLog(kPartyLog + QStringLiteral("party:join ack timeout"));
    startPresencePing();
}

// The tick reads the ids when it fires, so after a change of party the next ping carries the new
// ones.
void WatchPartySocketClient::startPresencePing()
{
    m_presence.start(presenceIntervalMs, [this] {
        if (hasIds() && isConnected())
            m_socket->emitVolatile(QStringLiteral("presence:ping"), {idsPayload()});
    });
}

// Clearing the ids is what separates this from dropSocket(): a later connect() will not rejoin the
// old room. No leave message is sent, and the tracker still points to this client.
void WatchPartySocketClient::disconnect()
{
    m_presence.stop();
    dropSocket();
    m_partyId.reset();
    m_profileId.reset();
    clearCachedState();
}

void WatchPartySocketClient::clearCachedState()
{
    m_lastSync.reset();
    m_lastMembers.reset();
    m_memberCount.reset();
    m_onlineCount.reset();
}

// A slot of the first signal may delete this client or clear its cache, so the members are copied
// beforehand and the pointer is checked between the two signals. A snapshot stored by "sync:rate"
// is also replayed as syncReceived.
void WatchPartySocketClient::replayCachedState()
{
    QPointer<WatchPartySocketClient> self(this);
    const std::optional<QList<WatchPartyMemberModel>> members = m_lastMembers;
    if (m_lastSync)
        Q_EMIT syncReceived(*m_lastSync);
    if (self && members)
        Q_EMIT partyMembersReceived(*members);
}

QCoro::Task<> WatchPartySocketClient::reconnectCurrent()
{
    QPointer<WatchPartySocketClient> client = current();
    if (!client || !client->hasSocket())
        co_return;
    // The ids survive the drop, so the new channel's connected handler joins the same room.
    client->dropSocket();
    try {
        // Failures end in the log, including a missing token or a time-out, so whoever switches
        // the base need not handle them.
        co_await client->connect();
    } catch (...) {
        debugLog(kPartyLog + QStringLiteral("socket re-point failed: ") + describeException(std::current_exception()));
    }
}

// Callers check hasIds() first; the empty strings are just a fallback for an absent id.
QVariantMap WatchPartySocketClient::idsPayload() const
{
    QVariantMap payload;
    payload.insert(QStringLiteral("party_id"), m_partyId.value_or(QString()));
    payload.insert(QStringLiteral("profile_id"), m_profileId.value_or(QString()));
    return payload;
}

// Requires a channel but not a live connection. Without ids or a channel the message is dropped
// silently, and the void senders built on this give their callers no sign of it.
void WatchPartySocketClient::sendWithIds(const QString &event, QVariantMap payload)
{
    if (!hasIds() || !m_socket)
        return;
    // Inserted last, so the stored ids replace any "party_id" or "profile_id" already in the
    // payload.
    payload.insert(idsPayload());
    m_socket->emitEvent(event, {payload});
}

namespace {
// Sends the position in both units exactly as given; keeping the two consistent is up to the
// caller.
QVariantMap positionPayload(qint64 positionSec, qint64 positionMs)
{
    QVariantMap payload;
    payload.insert(QStringLiteral("position_sec"), positionSec);
    payload.insert(QStringLiteral("position_ms"), positionMs);
    return payload;
}
} // namespace

void WatchPartySocketClient::sendPlay(qint64 positionSec, qint64 positionMs)
{
    sendWithIds(QStringLiteral("sync:play"), positionPayload(positionSec, positionMs));
}

void WatchPartySocketClient::sendPause(qint64 positionSec, qint64 positionMs)
{
    sendWithIds(QStringLiteral("sync:pause"), positionPayload(positionSec, positionMs));
}

void WatchPartySocketClient::sendSeek(qint64 positionSec, bool isPlaying, qint64 positionMs)
{
    QVariantMap payload = positionPayload(positionSec, positionMs);
    payload.insert(QStringLiteral("is_playing"), isPlaying);
    sendWithIds(QStringLiteral("sync:seek"), payload);
}

void WatchPartySocketClient::sendRate(bool isPlaying, qint64 positionMs, double rate)
{
    // Whole seconds are derived here by integer division: 12750 ms goes out as position_sec 12
    // with position_ms 12750.
    QVariantMap payload = positionPayload(positionMs / 1000, positionMs);
    payload.insert(QStringLiteral("is_playing"), isPlaying);
    payload.insert(QStringLiteral("playback_rate"), rate);
    sendWithIds(QStringLiteral("sync:rate"), payload);
}

void WatchPartySocketClient::sendChat(const QString &body)
{
    QVariantMap payload;
    payload.insert(QStringLiteral("body"), body);
    sendWithIds(QStringLiteral("chat:send"), payload);
}

// Repeats the acknowledged join before sending, even when already connected, so it can take as
// long as the connection and the 5 s acknowledgement together. A join that merely goes
// unacknowledged does not stop the reaction.
QCoro::Task<bool> WatchPartySocketClient::sendReaction(QString emoji, std::optional<QString> reactionKey)
{
    if (!hasIds())
        co_return false;
    QPointer<WatchPartySocketClient> self(this);
    try {
        co_await ensureJoined();
    } catch (...) {
        debugLog(kPartyLog + QStringLiteral("sendReaction ensureJoined failed: ")
                 + describeException(std::current_exception()));
        co_return false;
    }
    // Checked again because disconnect() or destruction may have happened during the wait.
    if (!self || !isConnected() || !hasIds())
        co_return false;
    QVariantMap payload;
    payload.insert(QStringLiteral("emoji"), emoji);
    if (reactionKey && !reactionKey->isEmpty())
        payload.insert(QStringLiteral("reaction_key"), *reactionKey);
    sendWithIds(QStringLiteral("reaction:send"), payload);
    co_return true;
}

// No answer and an answer that is not an object both end as nothing, so the caller cannot tell
// them apart. The callback finishes the signal in either case; otherwise the wait below would not
// end.
QCoro::Task<std::optional<QVariantMap>> WatchPartySocketClient::requestPttStart()
{
    if (!hasIds() || !m_socket)
        co_return std::nullopt;
    auto done = std::make_shared<detail::CompletionSignal>();
    auto result = std::make_shared<std::optional<QVariantMap>>();
    m_socket->emitWithAck(QStringLiteral("voice:ptt_start"), {idsPayload()}, pttStartTimeoutMs,
                          [done, result](std::optional<QVariantList> answer) {
                              if (answer)
                                  *result = objectPayload(*answer);
                              done->finish();
                          });
    co_await untilPartyAnswer(done);
    const std::optional<QVariantMap> answer = *result;
    co_return answer;
}

void WatchPartySocketClient::sendPttStop() { sendWithIds(QStringLiteral("voice:ptt_stop"), {}); }

// Optional parts are left out of the payload when absent rather than sent as null or empty.
void WatchPartySocketClient::sendVoiceSignal(std::optional<QString> toProfileId, const QString &type,
                                             std::optional<QString> sdp, std::optional<QVariantMap> candidate)
{
    QVariantMap payload;
    payload.insert(QStringLiteral("type"), type);
    if (sdp)
        payload.insert(QStringLiteral("sdp"), *sdp);
    if (candidate)
        payload.insert(QStringLiteral("candidate"), *candidate);
    if (toProfileId)
        payload.insert(QStringLiteral("to_profile_id"), *toProfileId);
    sendWithIds(QStringLiteral("voice:signal"), payload);
}

void WatchPartySocketClient::sendPlaybackEnter() { sendWithIds(QStringLiteral("presence:playback_enter"), {}); }
void WatchPartySocketClient::sendPlaybackLeave() { sendWithIds(QStringLiteral("presence:playback_leave"), {}); }
void WatchPartySocketClient::sendBuffering() { sendWithIds(QStringLiteral("presence:buffering"), {}); }
void WatchPartySocketClient::sendBufferingClear() { sendWithIds(QStringLiteral("presence:buffering_clear"), {}); }

// Needs a connection but no party, since the payload carries the client time and no ids.
QCoro::Task<std::optional<WatchPartyTimeSample>> WatchPartySocketClient::pingTime()
{
    if (!isConnected())
        co_return std::nullopt;
    const qint64 sentMs = Clock::instance().nowMs();
    QVariantMap payload;
    payload.insert(QStringLiteral("client_time_ms"), sentMs);
    auto done = std::make_shared<detail::CompletionSignal>();
    auto sample = std::make_shared<std::optional<WatchPartyTimeSample>>();
    m_socket->emitWithAck(QStringLiteral("time:ping"), {payload}, timePingTimeoutMs,
                          [done, sample, sentMs](std::optional<QVariantList> answer) {
                              // Taken before the answer is parsed, so parsing time does not
                              // inflate the round trip.
                              const qint64 receivedMs = Clock::instance().nowMs();
                              std::optional<QVariantMap> object;
                              if (answer) {
                                  object = objectPayload(*answer);
                                  // A server may answer the object itself or a list holding it.
                                  if (!object && !answer->isEmpty()
                                      && JsonValue::kindOf(answer->first()) == JsonValue::Kind::List)
                                      object = objectPayload(answer->first().toList());
                              }
                              if (object) {
                                  const std::optional<qint64> server =
                                      countField(*object, QStringLiteral("server_time_ms"));
                                  if (server) {
                                      WatchPartyTimeSample measured;
                                      measured.rttMs = receivedMs - sentMs;
                                      // Compares the server's time with the midpoint of the round
                                      // trip, which assumes both directions take equally long.
                                      // Sent at 1000, received at 1200 and a server time of 1500
                                      // give a round trip of 200 and an offset of 1500 - 1100 =
                                      // 400; a positive offset means the server clock is ahead.
                                      measured.offsetMs = *server - (receivedMs + sentMs) / 2;
                                      *sample = measured;
                                  }
                              }
                              done->finish();
                          });
    co_await untilPartyAnswer(done);
    const std::optional<WatchPartyTimeSample> result = *sample;
    co_return result;
}

void WatchPartySocketClient::onEvent(const QString &event, const QVariantList &args)
{
    const std::optional<QVariantMap> object = objectPayload(args);
    // Handled before the object check because the end of a party must be reported even when no
    // object comes with it. Other events without an object are dropped.
    if (event == QLatin1String("party:ended")) {
        Q_EMIT partyEndedReceived(object);
        return;
    }
    if (!object)
        return;
    const QVariantMap &json = *object;
    try {
        if (event == QLatin1String("sync:snapshot") || event == QLatin1String("sync:state")) {
            // Parsed into a local first, so a payload that throws leaves the previous snapshot
            // cached.
            const WatchPartySyncModel sync = WatchPartySyncModel::fromJson(json);
            m_lastSync = sync;
            Q_EMIT syncReceived(sync);
        } else if (event == QLatin1String("sync:rate")) {
            const WatchPartySyncModel sync = WatchPartySyncModel::fromJson(json);
            // Shares the cache with the snapshots, so lastSync() reflects a rate change too,
            // though a different signal announces it.
            m_lastSync = sync;
            Q_EMIT rateReceived(sync);
        } else if (event == QLatin1String("party:members")) {
            // Collected locally so that one malformed entry discards the whole event and leaves
            // the cached list and counts untouched. A missing or null "members" counts as an empty
            // list, which is cached and emitted.
            QList<WatchPartyMemberModel> members;
            const QVariant list = json.value(QStringLiteral("members"));
            if (list.isValid() && !list.isNull()) {
                if (JsonValue::kindOf(list) != JsonValue::Kind::List)
                    return;
                for (const QVariant &member : list.toList()) {
                    if (JsonValue::kindOf(member) != JsonValue::Kind::Map)
                        return;
                    members.append(WatchPartyMemberModel::fromJson(member.toMap()));
                }
            }
            // A count absent from this event becomes unknown; the value from an earlier event is
            // not carried over.
            m_memberCount = countField(json, QStringLiteral("member_count"));
            m_onlineCount = countField(json, QStringLiteral("online_count"));
            m_lastMembers = members;
            Q_EMIT partyMembersReceived(members);
        } else if (event == QLatin1String("chat:message")) {
            // Chat lines are not cached, so replayCachedState() does not bring them back.
            Q_EMIT chatReceived(WatchPartyChatMessage::fromJson(json));
        } else if (event == QLatin1String("reaction:send")) {
            debugLog(kPartyLog + QStringLiteral("reaction received: ") + compactPayload(json));
            Q_EMIT reactionReceived(json);
        } else if (event == QLatin1String("voice:ptt_active")) {
            Q_EMIT pttActiveReceived(json);
        } else if (event == QLatin1String("voice:ptt_inactive")) {
            Q_EMIT pttInactiveReceived(json);
        } else if (event == QLatin1String("voice:signal")) {
            Q_EMIT voiceSignalReceived(json);
        } else if (event == QLatin1String("presence:playback_left")) {
            Q_EMIT playbackLeftReceived(json);
        } else if (event == QLatin1String("party:kicked")) {
            Q_EMIT kickedReceived(json);
        }
    } catch (...) {
        // One unreadable payload costs just that event; the channel stays up and later events are
        // handled as usual.
        debugLog(kPartyLog + event + QStringLiteral(" payload unreadable: ")
                 + describeException(std::current_exception()));
    }
}
