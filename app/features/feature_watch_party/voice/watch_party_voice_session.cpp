/*
 * Links the push-to-talk voice to its party by passing calls down to the session controller, its
 * socket and the sync controller, and passing their signals back up. The party's signals are wired
 * once, in the constructor. The sync controller is looked up afresh for each use and not stored,
 * so its absence is an ordinary case that gives false, an empty list or no action. The party is
 * the session's QObject parent, which is why m_party is used without a null check.
 */
#include "app/features/feature_watch_party/voice/watch_party_voice_session.h"

#include "app/core/api/v2_watch_party_service.h"
#include "app/core/services/seams_player.h"
#include "app/features/feature_watch_party/presentation/watch_party_controller.h"
#include "app/features/feature_watch_party/sync/watch_party_playback_binding.h"
#include "app/features/feature_watch_party/sync/watch_party_sync_controller.h"
#include "toolkit/async.h"
#include "toolkit/controller_registry.h"
#include "toolkit/service_registry.h"

WatchPartyVoiceSession *WatchPartyVoiceSession::find()
{
    if (auto *session = ControllerRegistry::instance().find<WatchPartyVoiceSession>())
        return session;
    if (WatchPartyController *party = findWatchPartyController())
        return WatchPartyControllerVoiceSession::of(party);
    return nullptr;
}

void WatchPartyVoiceSession::sendVoiceSignalOn(WatchPartySocketClient &socket, const QString &toProfileId,
                                               const QString &type, const QString &sdp, const QVariantMap &candidate)
{
    // An empty string or map becomes nullopt, so a caller cannot send an empty value on purpose.
    // With toProfileId "p7", some sdp and an empty candidate, the socket gets "p7", the sdp and
    // nullopt.
    socket.sendVoiceSignal(toProfileId.isEmpty() ? std::nullopt : std::optional<QString>(toProfileId), type,
                           sdp.isEmpty() ? std::nullopt : std::optional<QString>(sdp),
                           candidate.isEmpty() ? std::nullopt : std::optional<QVariantMap>(candidate));
}

// Signals are connected straight to signals, so payloads pass through unchanged. A second call
// with the same channel would add a second set of connections and deliver each event twice.
void WatchPartyVoiceSession::relayChannel(WatchPartySocketClient &channel)
{
    connect(&channel, &WatchPartySocketClient::voiceSignalReceived, this, &WatchPartyVoiceSession::voiceSignal);
    connect(&channel, &WatchPartySocketClient::pttActiveReceived, this, &WatchPartyVoiceSession::pttActive);
    connect(&channel, &WatchPartySocketClient::pttInactiveReceived, this, &WatchPartyVoiceSession::pttInactive);
}

WatchPartyControllerVoiceSession::WatchPartyControllerVoiceSession(WatchPartyController *party)
    : WatchPartyVoiceSession(party), m_party(party)
{
    connect(party, &WatchPartyController::currentPartyChanged, this, &WatchPartyVoiceSession::currentPartyChanged);
    connect(party, &WatchPartyController::voiceControllerChanged, this,
            &WatchPartyVoiceSession::voiceControllerChanged);
    connect(party, &WatchPartyController::syncControllerChanged, this,
            &WatchPartyControllerVoiceSession::followSyncMembers);
    relayChannel(party->socket());
    // A sync controller may already exist when the session is made, and syncControllerChanged
    // would not report it, so the first lookup is done by hand.
    followSyncMembers();
}

WatchPartyControllerVoiceSession *WatchPartyControllerVoiceSession::of(WatchPartyController *party)
{
    // Only direct children are searched, and the constructor makes the party its parent, so the
    // session created below is the one the next call finds, and it is deleted with the party.
    if (auto *session = party->findChild<WatchPartyControllerVoiceSession *>(QString(), Qt::FindDirectChildrenOnly))
        return session;
    return new WatchPartyControllerVoiceSession(party);
}

bool WatchPartyControllerVoiceSession::sessionActive() const { return m_party->sessionActive(); }

std::optional<WatchPartyModel> WatchPartyControllerVoiceSession::currentParty() const
{
    return m_party->currentParty();
}

void WatchPartyControllerVoiceSession::setLobbyVoiceWanted() { m_party->setLobbyVoiceWanted(); }

// The leading :: reaches the free function; without it the name would resolve to this member and
// recurse without end.
bool WatchPartyControllerVoiceSession::isWatchPartySyncAttached() const { return ::isWatchPartySyncAttached(); }

bool WatchPartyControllerVoiceSession::hasSyncController() const { return findWatchPartySyncController(); }

QList<WatchPartyMemberModel> WatchPartyControllerVoiceSession::syncMembers() const
{
    if (WatchPartySyncController *sync = findWatchPartySyncController())
        return sync->members();
    return {};
}

void WatchPartyControllerVoiceSession::duck()
{
    if (WatchPartySyncController *sync = findWatchPartySyncController())
        if (WatchPartyVolumeDucker *ducker = sync->ducker())
            startDetached(ducker->duck(), QStringLiteral("party voice duck"));
}

void WatchPartyControllerVoiceSession::restore()
{
    if (WatchPartySyncController *sync = findWatchPartySyncController())
        if (WatchPartyVolumeDucker *ducker = sync->ducker())
            startDetached(ducker->restore(), QStringLiteral("party voice restore"));
}

void WatchPartyControllerVoiceSession::ensureWatchPartySyncAttached()
{
    PartyPlayerControls *controls = findSeam<PartyPlayerControls>();
    if (PlayerEngine *player = controls ? controls->registeredPlayer() : nullptr)
        ::ensureWatchPartySyncAttached(player);
}

// The sync controller comes and goes with party playback: its member list is
// followed while it lives.
void WatchPartyControllerVoiceSession::followSyncMembers()
{
    // The old connection goes first, so a repeated call never leaves two relays of the same member
    // list. On the first call the handle is still empty and disconnecting it does nothing.
    disconnect(m_syncMembers);
    if (WatchPartySyncController *sync = findWatchPartySyncController())
        m_syncMembers = connect(sync, &WatchPartySyncController::membersChanged, this,
                                &WatchPartyVoiceSession::syncMembersChanged);
}

QCoro::Task<QVariantMap> WatchPartyControllerVoiceSession::fetchIceConfig()
{
    return locator().get<V2WatchPartyService>().fetchIceConfig();
}

QCoro::Task<std::optional<QVariantMap>> WatchPartyControllerVoiceSession::requestPttStart()
{
    return m_party->socket().requestPttStart();
}

void WatchPartyControllerVoiceSession::sendPttStop() { m_party->socket().sendPttStop(); }

void WatchPartyControllerVoiceSession::sendVoiceSignal(const QString &toProfileId, const QString &type,
                                                       const QString &sdp, const QVariantMap &candidate)
{
    sendVoiceSignalOn(m_party->socket(), toProfileId, type, sdp, candidate);
}

// Unlike the base version this emits nothing itself; voiceControllerChanged reaches listeners
// through the party's own signal, connected in the constructor.
void WatchPartyControllerVoiceSession::setVoiceController(QObject *voice) { m_party->setVoiceController(voice); }
