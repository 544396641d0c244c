/*
 * Keeps the local player and a party's shared playback in step over the party socket. A
 * controlling side (the host, or a guest with guest controls) turns player signals into debounced
 * play, pause, seek and rate messages; a following side applies incoming snapshots and then
 * corrects drift by small rate changes or a seek. The flag m_isApplyingRemote joins both paths:
 * while it is set, player changes made on the party's behalf are not sent back as the user's own.
 * Expected positions come from the last snapshot and the party clock, so the clock is seeded
 * before any alignment. Work starts in the constructor and ends in onClose(), and coroutines that
 * use the controller after a wait first test a guarded pointer to it.
 */
#include "app/features/feature_watch_party/sync/watch_party_sync_controller.h"

#include "platform/debug_log.h"
#include "platform/key_value_store.h"
#include "toolkit/async.h"
#include "toolkit/service_registry.h"
#include "app/core/api/v2_service_support.h"
#include "app/core/api/v2_watch_party_service.h"
#include "app/core/api/watch_party_socket_client.h"
#include "app/core/services/seams_messages.h"
#include "app/core/services/seams_player.h"
#include "app/features/feature_watch_party/presentation/watch_party_controller.h"
#include "app/features/feature_watch_party/reactions/watch_party_reaction_rules.h"

#include <QDateTime>

#include <cmath>
#include <cstdlib>

namespace {
const QString kSyncTag = QStringLiteral("[WatchPartySync] ");

// The part of a name before its first blank.
QString firstNameOf(const QString &name)
{
    // "Sara Ahmadi" gives "Sara"; a name without a blank comes back whole, and one that begins
    // with a blank gives an empty text, for which _onPlaybackLeft has a fallback.
    const qsizetype blank = name.indexOf(QLatin1Char(' '));
    return blank < 0 ? name : name.left(blank);
}

// A missing key and a null value both give an empty text, so a caller that must tell "absent" from
// "empty" has to look at the payload itself, as onPttActive does.
QString payloadText(const QVariantMap &payload, const QString &key)
{
    const QVariant value = payload.value(key);
    return value.isValid() && !value.isNull() ? value.toString() : QString();
}

// The anchor of a snapshot stamped now: UTC ISO 8601 while playing, none
// while paused.
std::optional<QString> anchorNow(bool playing)
{
    if (!playing)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(localNowMs(), Qt::UTC).toString(Qt::ISODateWithMs);
}

// The session controller's copy of its party after `sync`, with the anchor
// written as given (copyWith cannot clear it).
WatchPartySyncModel syncWithPlayback(WatchPartySyncModel sync, bool playing, qint64 ms)
{
    // `sync` is a copy, so the caller's model stays as it was. The seconds are cut, not rounded:
    // 12900 ms becomes 12 s. Fields not set here, such as the sequence number and server time,
    // keep the values of the model passed in.
    sync.isPlaying = playing;
    sync.positionMs = ms;
    sync.positionSec = ms / 1000;
    sync.playbackAnchorAt = anchorNow(playing);
    return sync;
}
} // namespace

WatchPartySyncController *findWatchPartySyncController()
{
    return ControllerRegistry::instance().find<WatchPartySyncController>();
}

WatchPartySyncController::WatchPartySyncController(const WatchPartyModel &party, PlayerEngine *player,
                                                   WatchPartySocketClient *socketClient, QObject *parent)
    : QObject(parent), m_player(player), m_initialParty(party), m_socketClient(socketClient)
{
    // Signals emitted during this call reach no outside listener, because nobody can have
    // connected yet; a view has to read the initial values itself.
    start();
}

// onClose() may have run earlier; its closed flag turns this second call into a no-op.
WatchPartySyncController::~WatchPartySyncController() { onClose(); }

// --- Reading the player and the party ----------------------------------------

qint64 WatchPartySyncController::positionMs() const { return m_player ? m_player->position() : 0; }
// A player that is gone reads as not playing, not buffering, at position 0 with duration 0, so
// callers need no null test of their own just to read.
bool WatchPartySyncController::playerPlaying() const { return m_player && m_player->playing(); }
bool WatchPartySyncController::playerBuffering() const { return m_player && m_player->buffering(); }
qint64 WatchPartySyncController::durationMs() const { return m_player ? m_player->duration() : 0; }
QString WatchPartySyncController::storedProfileId() const { return V2Services::storedProfileId(); }

bool WatchPartySyncController::guestControlsEnabled() const
{
    // The session's live party wins over the one given at construction, which serves only while
    // there is no session or the session has no party.
    if (WatchPartyController *session = findWatchPartyController())
        if (session->currentParty())
            return session->currentParty()->guestControls;
    return m_initialParty.guestControls;
}

QVariantList WatchPartySyncController::membersForView() const
{
    // Builds a fresh list on each call. The map keys are the names a view looks up, so renaming
    // one breaks the view without a compile error.
    QVariantList list;
    for (const WatchPartyMemberModel &member : m_members) {
        list.append(QVariantMap{{QStringLiteral("profileId"), member.profileId},
                                {QStringLiteral("name"), member.name},
                                {QStringLiteral("role"), member.role},
                                {QStringLiteral("isOnline"), member.isOnline},
                                {QStringLiteral("isBuffering"), member.isBuffering},
                                {QStringLiteral("isInPlayback"), member.isInPlayback}});
    }
    return list;
}

QVariantList WatchPartySyncController::reactionBurstsForView() const
{
    QVariantList list;
    for (const WatchPartyReactionEvent &burst : m_reactionBursts) {
        list.append(QVariantMap{{QStringLiteral("id"), burst.id},
                                {QStringLiteral("profileId"), burst.profileId},
                                {QStringLiteral("name"), burst.name},
                                {QStringLiteral("emoji"), burst.emoji}});
    }
    return list;
}

// --- Observable setters ----------------------------------------------------------

void WatchPartySyncController::setApplyingRemote(bool applying)
{
    // The early return keeps change signals to real changes; the other setters with this test
    // follow the same rule, while the member and burst lists are signalled on every call.
    if (m_isApplyingRemote == applying)
        return;
    m_isApplyingRemote = applying;
    Q_EMIT isApplyingRemoteChanged();
}

void WatchPartySyncController::setAligning(bool aligning)
{
    if (m_aligning == aligning)
        return;
    m_aligning = aligning;
    Q_EMIT aligningChanged();
}

void WatchPartySyncController::setLocalBuffering(bool buffering)
{
    if (m_localBuffering == buffering)
        return;
    m_localBuffering = buffering;
    Q_EMIT localBufferingChanged();
}

void WatchPartySyncController::setMembers(QList<WatchPartyMemberModel> members)
{
    m_members = std::move(members);
    Q_EMIT membersChanged();
}

void WatchPartySyncController::setSpeaker(std::optional<QString> name, bool remote)
{
    // The comparison has to come before the move. The new name is stored before the first signal
    // goes out, so a listener to isRemoteSpeakingChanged already sees the matching name.
    const bool nameChanged = m_speakerName != name;
    m_speakerName = std::move(name);
    if (m_isRemoteSpeaking != remote) {
        m_isRemoteSpeaking = remote;
        Q_EMIT isRemoteSpeakingChanged();
    }
    // Leaving here also skips the film restore below, which therefore happens only when the name
    // changes to none, not on repeated "nobody speaks" calls.
    if (!nameChanged)
        return;
    Q_EMIT speakerNameChanged();
    // The speaker watcher: nobody talks any more, the film comes back.
    if (!m_speakerName && !m_isRemoteSpeaking && m_ducker && m_ducker->isDucked())
        startDetached(m_ducker->restore(), QStringLiteral("party film restore"));
}

void WatchPartySyncController::setLeftPlaybackName(std::optional<QString> name)
{
    if (m_leftPlaybackName == name)
        return;
    m_leftPlaybackName = std::move(name);
    Q_EMIT leftPlaybackNameChanged();
}

void WatchPartySyncController::setReactionBursts(QList<WatchPartyReactionEvent> bursts)
{
    m_reactionBursts = std::move(bursts);
    Q_EMIT reactionBurstsChanged();
}

// --- Start and close ---------------------------------------------------------------

void WatchPartySyncController::start()
{
    const QString profileId = storedProfileId();
    // Remembered for the whole run: onPttActive compares speakers with this id when it decides on
    // ducking, whereas other checks read the stored id afresh.
    m_startProfileId = profileId;
    // Without a stored profile the controller takes the following side, even if the party's host
    // id were empty too.
    m_isHost = !profileId.isEmpty() && m_initialParty.isHostProfile(profileId);
    setMembers(m_initialParty.members);
    _updateWaitingLabel(m_members);

    // With the party's own state as first snapshot, the expected position and the drift check have
    // something to work on before any socket event arrives.
    m_lastSnapshot = m_initialParty.sync;
    m_baseRate = normalizePlaybackRate(m_initialParty.sync.playbackRate);

    // The seed gives a usable server time at once. The calibration runs detached and may still be
    // under way when the steps below begin, so code that needs the better value tests
    // isCalibrated() or calls _calibrateIfNeeded().
    m_clock.seedFromServerTime(m_initialParty.sync.serverTimeMs);
    startDetached(m_clock.calibrate(WatchPartyClock::pingerOf(m_socketClient), 5), QStringLiteral("party clock"));
    m_clock.startRecalibration(WatchPartyClock::pingerOf(m_socketClient));

    // The connections are kept in a list so that onClose() can cut them explicitly, before the
    // object itself goes away.
    if (m_socketClient) {
        m_channelSubscriptions << connect(m_socketClient, &WatchPartySocketClient::syncReceived, this,
                                          &WatchPartySyncController::_onRemoteSyncEvent);
        m_channelSubscriptions << connect(m_socketClient, &WatchPartySocketClient::rateReceived, this,
                                          &WatchPartySyncController::_onRemoteRateEvent);
        m_channelSubscriptions << connect(m_socketClient, &WatchPartySocketClient::partyMembersReceived, this,
                                          &WatchPartySyncController::onMembers);
    }

    // The lambda looks the controls up again at every call instead of keeping this pointer, so a
    // volume change that comes after the controls have left the registry does nothing. If there
    // are none now, the ducker gets an empty function.
    PartyPlayerControls *controls = findSeam<PartyPlayerControls>();
    WatchPartyVolumeDucker::SettingsVolume settingsVolume;
    if (controls)
        settingsVolume = [](double volume) {
            if (PartyPlayerControls *player = findSeam<PartyPlayerControls>())
                player->setSettingsVolume(volume);
        };
    m_ducker = std::make_unique<WatchPartyVolumeDucker>(m_player.data(), std::move(settingsVolume));
    startDetached(m_ducker->ensureAudible(), QStringLiteral("party film audible"));
    if (m_socketClient) {
        m_channelSubscriptions << connect(m_socketClient, &WatchPartySocketClient::pttActiveReceived, this,
                                          &WatchPartySyncController::onPttActive);
        m_channelSubscriptions << connect(m_socketClient, &WatchPartySocketClient::pttInactiveReceived, this,
                                          &WatchPartySyncController::onPttInactive);
        m_channelSubscriptions << connect(m_socketClient, &WatchPartySocketClient::playbackLeftReceived, this,
                                          &WatchPartySyncController::_onPlaybackLeft);
    }

    // The order matters for the host: the flag goes up before _startControlling() connects to the
    // player, so the opening state of a fresh player is not broadcast over a party already under
    // way. _announceHostState() takes the flag down again.
    if (m_isHost) {
        // Held until the announcement has taken the party's playback.
        if (_partySnapshot().status != QLatin1String("lobby"))
            setApplyingRemote(true);
        startDetached(_announceHostState(), QStringLiteral("party host state"));
        _startControlling();
    } else {
        _startFollowing();
    }

    // Connected on both sides, since the host reports its buffering to the party and a follower
    // uses the end of buffering to apply a snapshot it had put aside.
    if (m_player)
        m_playerSubscriptions << connect(m_player, &PlayerEngine::bufferingChanged, this,
                                         &WatchPartySyncController::_onBufferingChanged);
    m_heartbeat.start(heartbeatIntervalMs, [this] { startDetached(_heartbeatTick(), QStringLiteral("party heartbeat")); });
}

void WatchPartySyncController::onClose()
{
    if (m_closed)
        return;
    // Set before anything else, so a second call returns at once and a burst removal that wakes up
    // later leaves the list alone.
    m_closed = true;
    m_clock.stop();
    // Remote events are cut first, so none of them can start a new duck, seek or rate change while
    // the rest is being taken down.
    for (const QMetaObject::Connection &connection : std::as_const(m_channelSubscriptions))
        disconnect(connection);
    m_channelSubscriptions.clear();
    // The ducker's and the rate's work hold only a guarded engine and plain
    // values, so they may finish after this controller is gone.
    if (m_ducker) {
        m_ducker->cancelSafetyTimer();
        startDetached(m_ducker->restore(), QStringLiteral("party film restore"));
    }
    // _resetRate without this controller: the player goes back to the
    // party's base rate.
    const double base = normalizePlaybackRate(m_baseRate);
    // A drift correction may still be in force, for example 1.02 over a base of 1.0; without this
    // the player would keep running at the corrected speed after the party ends.
    if (m_player && std::abs(base - m_appliedRate) >= 0.008) {
        m_appliedRate = base;
        startDetached(m_player->setRate(base), QStringLiteral("party base rate"));
    }
    for (const QMetaObject::Connection &connection : std::as_const(m_playerSubscriptions))
        disconnect(connection);
    m_playerSubscriptions.clear();
    // Stopped after the player connections are cut, so a debounce that the rate change above set
    // off is cancelled here as well. The timers' callbacks use this controller and must not
    // outlive it.
    m_playPauseDebounce.stop();
    m_rateDebounce.stop();
    m_seekDebounce.stop();
    m_heartbeat.stop();
    m_driftLoop.stop();
    m_referenceRefresh.stop();
    m_leftNotice.stop();
}

// --- Controlling side ------------------------------------------------------------------

void WatchPartySyncController::_startControlling()
{
    // Without a player there is nothing to observe, and the reference refresh is not started
    // either.
    if (!m_player)
        return;
    m_playerSubscriptions << connect(m_player, &PlayerEngine::playingChanged, this,
                                     &WatchPartySyncController::onPlayingChanged);
    m_playerSubscriptions << connect(m_player, &PlayerEngine::positionChanged, this,
                                     &WatchPartySyncController::onPositionForSeek);
    m_playerSubscriptions << connect(m_player, &PlayerEngine::rateChanged, this,
                                     &WatchPartySyncController::onRateChanged);
    // Renews the reference for seek detection during normal playback, so that small differences
    // between clock and player do not add up until they look like a seek. It holds still while a
    // remote change is being applied.
    m_referenceRefresh.start(referenceRefreshMs, [this] {
        if (playerPlaying() && !m_isApplyingRemote)
            _notePosition(positionMs());
    });
}

void WatchPartySyncController::onPlayingChanged(bool playing)
{
    // Comes before the flag test on purpose: playback that the party started also counts as ready.
    if (playing)
        if (WatchPartyController *session = findWatchPartyController())
            session->markPlaybackReady();
    // This change came from applying the party's state; sending it would echo the party's own
    // command back to it.
    if (m_isApplyingRemote)
        return;
    m_pendingPlaying = playing;
    // Only the value standing when the timer fires counts. Pause and play again within the window
    // ends on the value last sent, and nothing goes out.
    m_playPauseDebounce.start(playPauseDebounceMs, [this] {
        if (!m_pendingPlaying || *m_pendingPlaying == m_lastSentPlaying)
            return;
        const bool value = *m_pendingPlaying;
        // A pause message carries the position itself, so a seek still waiting would only repeat
        // it.
        if (!value)
            m_seekDebounce.stop();
        m_lastSentPlaying = value;
        startDetached(_sendPlayPause(value), QStringLiteral("party play/pause"));
    });
}

// The player gives no seek signal here, so a seek is inferred from a position that differs from
// the reference by more than seekThresholdMs.
void WatchPartySyncController::onPositionForSeek(qint64 position)
{
    // While buffering the position stands still but the clock runs on, so the expected position
    // would move away and a stall would look like a backward seek.
    if (m_isApplyingRemote || m_bufferingNow)
        return;
    bool seek = false;
    if (playerPlaying()) {
        // The first report has nothing to be compared with; it only becomes the reference.
        if (!m_refPositionMs || !m_refAtMs) {
            _notePosition(position);
            return;
        }
        // Reference plus elapsed time at the current rate: from 60000 ms, 500 ms later at rate
        // 1.5, the playback should stand at 60750 ms. Leaving out the rate would make fast
        // playback look like repeated seeks.
        const qint64 expected =
            *m_refPositionMs + qint64(std::llround(double(localNowMs() - *m_refAtMs) * (m_player ? m_player->rate() : 1.0)));
        seek = std::llabs(position - expected) > seekThresholdMs;
    } else if (m_refPositionMs) {
        // A paused playback should not move at all, so here the plain distance from the reference
        // is enough.
        seek = std::llabs(position - *m_refPositionMs) > seekThresholdMs;
    }
    if (seek) {
        // Every controlling side broadcasts its seeks: guests with guest
        // controls are told they may move the position.
        m_seekDebounce.start(seekDebounceMs, [this] { startDetached(_sendSeek(), QStringLiteral("party seek")); });
        // The new place becomes the reference at once, or the following reports would be taken for
        // the same seek again and keep setting the timer.
        _notePosition(position);
    }
    _publishLocalPlayback();
}

void WatchPartySyncController::onRateChanged(double rate)
{
    if (m_isApplyingRemote)
        return;
    // Control is tested when the timer fires and not here, so a permission that changes within the
    // window is respected.
    m_pendingRate = normalizePlaybackRate(rate);
    m_rateDebounce.start(rateDebounceMs, [this] {
        if (m_pendingRate && canControlPlayback())
            startDetached(_sendRate(*m_pendingRate), QStringLiteral("party rate"));
    });
}

void WatchPartySyncController::_notePosition(qint64 ms)
{
    // Both values belong together: the position is meaningful only with the moment it was taken,
    // because the expected position is worked out from the pair.
    m_refPositionMs = ms;
    m_refAtMs = localNowMs();
}

void WatchPartySyncController::rebaselinePosition()
{
    // Makes the present position the reference, so a jump that has already happened, such as one
    // caused by changing the stream, is not reported to the party as a seek.
    if (canControlPlayback())
        _notePosition(positionMs());
}

QCoro::Task<> WatchPartySyncController::_sendPlayPause(bool playing)
{
    QPointer<WatchPartySyncController> self(this);
    QPointer<WatchPartySocketClient> socket = m_socketClient;
    if (!socket)
        co_return;
    // The wait can outlast this controller or the socket, so both are tested before any member is
    // touched again.
    co_await socket->ensureJoined();
    if (!self || !socket)
        co_return;
    // Read after the join and not when the button was pressed, so the message tells where the
    // player stands at the time of sending.
    const qint64 ms = positionMs();
    if (playing)
        socket->sendPlay(ms / 1000, ms);
    else
        socket->sendPause(ms / 1000, ms);
    _notePosition(ms);
    // Only the play state is changed in the stored snapshot; its position and anchor stay as they
    // were.
    if (m_lastSnapshot) {
        WatchPartySyncModel::Changes changes;
        changes.isPlaying = playing;
        m_lastSnapshot = m_lastSnapshot->copyWith(changes);
    }
    _publishLocalPlayback();
}

QCoro::Task<> WatchPartySyncController::_sendSeek()
{
    // The same guard pattern as in _sendPlayPause. Position and play state are read after the
    // join, so several quick seeks end in one message with the final place.
    QPointer<WatchPartySyncController> self(this);
    QPointer<WatchPartySocketClient> socket = m_socketClient;
    if (!socket)
        co_return;
    co_await socket->ensureJoined();
    if (!self || !socket)
        co_return;
    const qint64 ms = positionMs();
    socket->sendSeek(ms / 1000, playerPlaying(), ms);
    _notePosition(ms);
}

QCoro::Task<> WatchPartySyncController::_sendRate(double rate)
{
    rate = normalizePlaybackRate(rate);
    // Measured against the rate last sent, not the one last applied, so tiny changes of the
    // player's rate cause no traffic.
    if (!isRateChangeSignificant(m_lastSentRate, rate))
        co_return;
    QPointer<WatchPartySyncController> self(this);
    QPointer<WatchPartySocketClient> socket = m_socketClient;
    if (!socket)
        co_return;
    co_await socket->ensureJoined();
    if (!self || !socket)
        co_return;
    const qint64 ms = positionMs();
    const bool playing = playerPlaying();
    socket->sendRate(playing, ms, rate);
    // Recorded only once the message is handed to the socket. If the join leaves no socket, the
    // old value stays and the same rate can be tried again.
    m_lastSentRate = rate;
    _notePosition(ms);
    if (m_lastSnapshot) {
        WatchPartySyncModel snapshot = syncWithPlayback(*m_lastSnapshot, playing, ms);
        snapshot.playbackRate = rate;
        m_lastSnapshot = snapshot;
    }
}

// The host's opening runs in three steps: join the channel and wait for the media, take over the
// state of a party under way, then announce the player's state. Announcing earlier would overwrite
// the party's position with that of a player that has just opened.
QCoro::Task<> WatchPartySyncController::_announceHostState()
{
    QPointer<WatchPartySyncController> self(this);
    QPointer<WatchPartySocketClient> socket = m_socketClient;
    // A player opened while the party is under way reports its own opening
    // state until it took the party's: none of it is the party's.
    const WatchPartySyncModel snapshot = _partySnapshot();
    const bool takeOver = snapshot.status != QLatin1String("lobby");
    std::exception_ptr error;
    try {
        if (socket)
            co_await socket->ensureJoined();
        // Waits up to 40 × 250 ms = 10 s for a known duration. The result is not used: after that
        // time the host goes on without one.
        if (self && socket)
            co_await waitForDurationChecks(40, 250);
        if (self && socket && takeOver)
            co_await _matchPartyAsHost(snapshot);
    } catch (...) {
        // Kept and thrown again further down, so that the flag set in start() is lowered on
        // failure too; left up, it would silence every later change by the host.
        error = std::current_exception();
    }
    if (self && takeOver)
        setApplyingRemote(false);
    if (error)
        std::rethrow_exception(error);
    if (!self || !socket)
        co_return;
    // The later debounced play and pause changes are compared with this value, so it has to match
    // what the party is told here. A paused host sends no position, only a rate that differs
    // enough.
    m_lastSentPlaying = playerPlaying();
    if (m_lastSentPlaying) {
        const qint64 ms = positionMs();
        socket->sendSeek(ms / 1000, true, ms);
        _notePosition(ms);
    }
    co_await _sendRate(m_player ? m_player->rate() : 1.0);
    if (self)
        _publishLocalPlayback();
}

WatchPartySyncModel WatchPartySyncController::_partySnapshot() const
{
    // The order of preference is the session's current party, the last snapshot received, and
    // finally the party given at construction.
    WatchPartyController *session = findWatchPartyController();
    if (session && session->currentParty())
        return session->currentParty()->sync;
    return m_lastSnapshot.value_or(m_initialParty.sync);
}

QCoro::Task<> WatchPartySyncController::_matchPartyAsHost(WatchPartySyncModel snapshot)
{
    QPointer<WatchPartySyncController> self(this);
    QPointer<PlayerEngine> player = m_player;
    if (!player)
        co_return;
    // The clock starts from the snapshot's own server time, which may be old
    // by now: the position is taken only once the calibration this
    // controller started has come; before that the player stays put.
    if (snapshot.status != QLatin1String("lobby") && m_clock.isCalibrated()) {
        // Differences up to 800 ms are left alone: with the party at 120000 ms and the player at
        // 119500 ms there is no seek, at 118000 ms there is one.
        const qint64 target = _clampToEnd(snapshot.expectedPositionMs(m_clock.serverNowMs()));
        if (std::llabs(positionMs() - target) > 800) {
            debugLog(kSyncTag + QStringLiteral("host takes the party's position %1ms → %2ms").arg(positionMs()).arg(target));
            co_await seekTo(target);
            if (!self || !player)
                co_return;
            // Without this the host's own jump would count as a user's seek as soon as the flag is
            // down.
            _notePosition(positionMs());
        }
    }
    // The play state is matched even when the clock was not ready and the position was left alone.
    // Each call is made only if the player differs, which avoids needless signals.
    if (snapshot.isPlaying && !player->playing())
        co_await player->play();
    else if (!snapshot.isPlaying && player->playing())
        co_await player->pause();
}

void WatchPartySyncController::_publishLocalPlayback()
{
    // Only the host's player speaks for the party's state; a guest with guest controls passes
    // through here without effect.
    if (!m_isHost)
        return;
    WatchPartyController *session = findWatchPartyController();
    if (!session)
        return;
    const qint64 ms = positionMs();
    const bool playing = playerPlaying();
    session->setLastKnownPlayback(ms / 1000, playing);
    const std::optional<WatchPartyModel> &party = session->currentParty();
    // Runs on every position report, so the party is replaced only when its play state differs
    // from the player's. The position alone goes through setLastKnownPlayback above.
    if (!party || (playing == party->isPlaying && playing == party->sync.isPlaying))
        return;
    WatchPartyModel::Changes changes;
    changes.isPlaying = playing;
    changes.positionSec = ms / 1000;
    changes.sync = syncWithPlayback(party->sync, playing, ms);
    session->replaceCurrentParty(party->copyWith(changes));
}

QCoro::Task<> WatchPartySyncController::hostTogglePlayPause()
{
    if (!canControlPlayback() || !m_player)
        co_return;
    // Drops a play state still waiting to be sent, so the toggle's own signal starts a fresh
    // window. Nothing is sent from here: the message follows from playingChanged.
    m_playPauseDebounce.stop();
    m_pendingPlaying.reset();
    co_await m_player->playOrPause();
}

void WatchPartySyncController::togglePlayPauseFromView()
{
    startDetached(hostTogglePlayPause(), QStringLiteral("party play/pause toggle"));
}

// --- Following side ------------------------------------------------------------------

void WatchPartySyncController::_startFollowing()
{
    if (m_player) {
        // A position above 0 shows that the media really runs, which marks the playback as ready.
        // The session is looked up at each report because it may come and go while the player
        // lives.
        m_playerSubscriptions << connect(m_player, &PlayerEngine::positionChanged, this, [this](qint64 position) {
            WatchPartyController *session = findWatchPartyController();
            if (!session)
                return;
            if (position > 0)
                session->markPlaybackReady();
            session->setLastKnownPlayback(position / 1000, playerPlaying());
        });
    }
    // A guest with controls gets the watchers of the controlling side and no drift loop, since the
    // loop would pull the player back from the guest's own actions. Both kinds are aligned once
    // below.
    if (guestControlsEnabled())
        _startControlling();
    else
        m_driftLoop.start(driftIntervalMs, [this] { _driftTick(); });
    startDetached(_alignFollowerAtStart(), QStringLiteral("party follower alignment"));
}

// Polls for a known duration, `checks` times with a pause after each miss, and looks once more
// after the last pause. False means the time ran out or the controller went away, so a caller
// tests its own guard too.
QCoro::Task<bool> WatchPartySyncController::waitForDurationChecks(int checks, qint64 pauseMs)
{
    QPointer<WatchPartySyncController> self(this);
    for (int check = 0; check < checks; ++check) {
        if (durationKnown())
            co_return true;
        co_await Clock::instance().delay(pauseMs);
        if (!self)
            co_return false;
    }
    co_return durationKnown();
}

QCoro::Task<> WatchPartySyncController::_alignFollowerAtStart()
{
    // In the lobby there is no shared position yet to align to.
    if (m_initialParty.sync.status == QLatin1String("lobby"))
        co_return;
    QPointer<WatchPartySyncController> self(this);
    const bool known = co_await waitForDurationChecks(40, 250);
    // Without a duration the target could not be kept inside the media, so this attempt ends here.
    if (!self || !known)
        co_return;
    co_await _calibrateIfNeeded();
    if (self)
        co_await _finishFollowerAlignment();
}

QCoro::Task<> WatchPartySyncController::_calibrateIfNeeded()
{
    // The target position is worked out from server time, so a follower improves the clock before
    // its first hard alignment, unless the calibration begun in start() is already done.
    if (m_clock.isCalibrated())
        co_return;
    WatchPartyClock::Pinger ping = WatchPartyClock::pingerOf(m_socketClient);
    co_await m_clock.calibrate(std::move(ping), 3);
}

QCoro::Task<> WatchPartySyncController::_finishFollowerAlignment()
{
    QPointer<WatchPartySyncController> self(this);
    // Alignment goes first because it puts the player back to the base rate; the snapshot's rate
    // is set after that.
    co_await _hardAlign();
    if (!self)
        co_return;
    const double rate = m_lastSnapshot ? m_lastSnapshot->playbackRate : m_baseRate;
    co_await _setRateIfChanged(rate);
    if (!self)
        co_return;
    _showPartyRate(rate);
    // From now on _onRemoteSyncEvent applies snapshots even during buffering instead of putting
    // them aside.
    m_alignedOnce = true;
}

// Drops events older than the newest one seen. With 7 as the last number, 6 is refused and 7 is
// accepted again; a number of 0 or below passes without changing the record.
bool WatchPartySyncController::acceptSeq(qint64 seq)
{
    if (seq >= 1 && seq < m_lastSeq)
        return false;
    if (seq > 0)
        m_lastSeq = seq;
    return true;
}

void WatchPartySyncController::_onRemoteSyncEvent(const WatchPartySyncModel &snapshot)
{
    // A host who alone controls the party does not let a snapshot move its player. It keeps the
    // snapshot for reference and puts its own play state back over the session's copy.
    if (m_isHost && !guestControlsEnabled()) {
        if (snapshot.status == QLatin1String("lobby"))
            return;
        if (snapshot.seq > 0)
            m_lastSeq = snapshot.seq;
        m_lastSnapshot = snapshot;
        _publishLocalPlayback();
        return;
    }
    if (!acceptSeq(snapshot.seq))
        return;
    // The old snapshot is read here, before it is replaced: where it would have put the playback
    // now is what _isPositionJump compares the new target with.
    const qint64 serverNow = m_clock.serverNowMs();
    const std::optional<qint64> previousTarget =
        m_lastSnapshot ? std::optional<qint64>(m_lastSnapshot->expectedPositionMs(serverNow)) : m_lastTargetMs;
    const std::optional<qint64> previousArrival = m_lastRemoteAt;
    const bool wasPlaying = m_lastSnapshot ? m_lastSnapshot->isPlaying : playerPlaying();

    m_lastSnapshot = snapshot;
    m_clock.seedFromServerTime(snapshot.serverTimeMs);
    m_lastRemoteAt = localNowMs();
    _mirrorSnapshotToParty(snapshot);

    // A player still filling its buffer before the first alignment is not disturbed. One snapshot
    // is kept, a newer one replacing it, and a follower's _onBufferingChanged applies it later.
    if (!playerBuffering() || m_alignedOnce) {
        const bool jump = _isPositionJump(snapshot.isPlaying, _expectedNowMs(), previousArrival, previousTarget,
                                          snapshot.playbackRate);
        startDetached(_applyRemoteSnapshot(snapshot, jump, wasPlaying), QStringLiteral("party snapshot"));
    } else {
        m_deferredSnapshot = snapshot;
    }
}

bool WatchPartySyncController::_isPositionJump(bool playing, std::optional<qint64> newTarget,
                                               std::optional<qint64> previousArrival,
                                               std::optional<qint64> previousTarget, double rate) const
{
    // While paused there is no jump to speak of; _applyRemoteSnapshot then goes by the plain
    // distance.
    if (!playing || !newTarget || !previousTarget)
        return false;
    const qint64 change = std::llabs(*newTarget - *previousTarget);
    // A change of target below 1800 ms is never a jump, however soon it comes after the previous
    // event.
    if (change <= 1799)
        return false;
    // Without an earlier arrival no time counts as passed, so the whole change must fit in the
    // 1200 ms allowance below.
    const qint64 elapsed = previousArrival ? std::max<qint64>(0, localNowMs() - *previousArrival) : 0;
    const double speed = std::isfinite(rate) && rate > 0 ? rate : 1.0;
    // The change is a jump if it exceeds the time passed, scaled by the rate, plus 1200 ms. A
    // change of 5000 ms after 2000 ms at rate 1.0 is one (3200 < 5000); after 4000 ms it is not
    // (5200).
    return std::llround(double(elapsed) * speed) + 1200 < change;
}

void WatchPartySyncController::_mirrorSnapshotToParty(const WatchPartySyncModel &snapshot)
{
    WatchPartyController *session = findWatchPartyController();
    if (!session || !session->currentParty())
        return;
    const WatchPartyModel &party = *session->currentParty();
    // Snapshots that change neither status nor play state leave the session's party as it is,
    // which spares its listeners an update for every position message.
    if (party.status == snapshot.status && party.isPlaying == snapshot.isPlaying)
        return;
    WatchPartyModel::Changes changes;
    changes.status = snapshot.status;
    changes.positionSec = snapshot.positionSec;
    changes.isPlaying = snapshot.isPlaying;
    changes.hostProfileId = snapshot.hostProfileId;
    changes.sync = snapshot;
    session->replaceCurrentParty(party.copyWith(changes));
}

// Runs `step` with the flag up and takes it down afterwards, on failure too. The flag is not a
// counter, so a step must not call this again from inside. Taking `step` by value keeps its
// closure in this coroutine's frame; a lambda coroutine reads its captures from that closure while
// it is suspended.
QCoro::Task<> WatchPartySyncController::_runSuppressed(std::function<QCoro::Task<>()> step)
{
    QPointer<WatchPartySyncController> self(this);
    setApplyingRemote(true);
    std::exception_ptr error;
    try {
        QCoro::Task<> running = step();
        co_await std::move(running);
    } catch (...) {
        error = std::current_exception();
    }
    if (self)
        setApplyingRemote(false);
    if (error)
        std::rethrow_exception(error);
}

QCoro::Task<> WatchPartySyncController::_applyRemoteSnapshot(WatchPartySyncModel snapshot, bool jump, bool wasPlaying)
{
    // A snapshot that arrives while another change is being applied is not applied itself, but the
    // caller has already stored it in m_lastSnapshot, where later checks find it.
    if (m_isApplyingRemote || (m_isHost && !guestControlsEnabled()))
        co_return;
    // Set before any wait, so that drift corrections and rate resets already use the party's new
    // rate.
    m_baseRate = normalizePlaybackRate(snapshot.playbackRate);
    QPointer<WatchPartySyncController> self(this);
    // Named before the wait: g++ 12 may destroy such a temporary twice.
    std::function<QCoro::Task<>()> apply = [this, self, snapshot, jump, wasPlaying]() -> QCoro::Task<> {
        QPointer<PlayerEngine> player = m_player;
        if (!player)
            co_return;
        if (snapshot.isPlaying) {
            // A buffering player is not asked to play again.
            if (!player->playing() && !player->buffering())
                co_await player->play();
            if (!self)
                co_return;
            co_await _setRateIfChanged(snapshot.playbackRate);
            if (!self)
                co_return;
            _showPartyRate(snapshot.playbackRate);
        } else if (player && player->playing()) {
            co_await player->pause();
        }
        // Play state and rate are settled even without a duration; only the position needs one.
        // The guards are tested again because play, pause and the rate change were waited for.
        if (!self || !player || !durationKnown())
            co_return;
        const qint64 target = snapshot.isPlaying ? _expectedNowMs().value_or(snapshot.positionMs) : snapshot.positionMs;
        const qint64 aligned = _clampToEnd(target);
        const qint64 drift = positionMs() - aligned;
        bool seek = false;
        if (snapshot.isPlaying) {
            // If both snapshots were playing and the position runs on evenly, a drift up to 10 s
            // causes no seek here: 3000 ms is left to gentle rate changes. After a jump the seek
            // is certain, and after a change from paused to playing it needs more than 800 ms.
            if (!jump && (wasPlaying || std::llabs(drift) <= 800))
                seek = std::llabs(drift) > 10000 && !player->buffering();
            else
                seek = jump || std::llabs(drift) > 800;
        } else {
            seek = std::llabs(drift) > 800;
        }
        if (!seek)
            co_return;
        // The lead can push the target beyond the last allowed position, hence the second clamp.
        const qint64 lead = _hardSeekLead(drift, snapshot.isPlaying);
        co_await seekTo(_clampToEnd(aligned + lead));
        if (!self)
            co_return;
        // Starts the quiet time in which _driftTick leaves the player alone after a seek.
        m_lastHardSeekAt = localNowMs();
        m_lastTargetMs = aligned;
    };
    co_await _runSuppressed(std::move(apply));
}

void WatchPartySyncController::_applyDeferred(const WatchPartySyncModel &snapshot)
{
    // Passing `jump` as true makes a playing snapshot seek whatever the drift is, since the
    // snapshot may have waited a while. A paused one still keeps the 800 ms tolerance.
    startDetached(_applyRemoteSnapshot(snapshot, true, playerPlaying()), QStringLiteral("party deferred snapshot"));
}

void WatchPartySyncController::_onRemoteRateEvent(const WatchPartySyncModel &snapshot)
{
    if (m_isHost && !guestControlsEnabled())
        return;
    // Rate and sync events share one sequence, so a late rate event cannot undo a newer snapshot.
    if (!acceptSeq(snapshot.seq))
        return;
    m_baseRate = normalizePlaybackRate(snapshot.playbackRate);
    m_lastSnapshot = snapshot;
    m_clock.seedFromServerTime(snapshot.serverTimeMs);
    _showPartyRate(m_baseRate);
    startDetached(_runSuppressed([this, snapshot] { return _applyRemoteRate(snapshot); }),
                  QStringLiteral("party remote rate"));
}

QCoro::Task<> WatchPartySyncController::_applyRemoteRate(WatchPartySyncModel snapshot)
{
    QPointer<WatchPartySyncController> self(this);
    co_await _setRateIfChanged(snapshot.playbackRate);
    // The rate is applied in any case; the position is looked at only for a playing party and
    // media of known length.
    if (!self || !snapshot.isPlaying || !durationKnown())
        co_return;
    const qint64 aligned = _clampToEnd(snapshot.positionMs);
    // A rate event seeks only when the player is more than 10 s off; smaller differences are not
    // handled here.
    if (std::llabs(positionMs() - aligned) > 10000) {
        co_await seekTo(aligned);
        if (self)
            m_lastHardSeekAt = localNowMs();
    }
}

// --- Drift ---------------------------------------------------------------------------

std::optional<qint64> WatchPartySyncController::_expectedNowMs() const
{
    if (!m_lastSnapshot)
        return std::nullopt;
    return m_lastSnapshot->expectedPositionMs(m_clock.serverNowMs());
}

// Keeps a target at endMarginMs before the end at the latest, so aligning does not run the player
// into the end of the media. Media no longer than the margin is limited by its own length, and
// with an unknown duration only negative values are corrected.
qint64 WatchPartySyncController::_clampToEnd(qint64 ms) const
{
    if (ms < 0)
        ms = 0;
    const qint64 duration = durationMs();
    if (duration <= 0)
        return ms;
    const qint64 last = duration > endMarginMs ? duration - endMarginMs : duration;
    return std::min(ms, last);
}

qint64 WatchPartySyncController::_hardSeekLead(qint64 driftMs, bool playing) const
{
    // Only a player that is behind a running party gets a lead; one that is ahead or paused seeks
    // to the exact target.
    if (!playing || driftMs >= 0)
        return 0;
    const qint64 rtt = m_clock.isCalibrated() ? m_clock.bestRttMs() : 0;
    // Half the round trip plus 80 ms, at most 180: a round trip of 100 ms gives 130 ms, one of 300
    // ms would give 230 and is cut to 180. An uncalibrated clock gives 80.
    return std::clamp<qint64>(rtt / 2 + 80, 0, 180);
}

bool WatchPartySyncController::isRateChangeSignificant(double from, double to)
{
    from = normalizePlaybackRate(from);
    to = normalizePlaybackRate(to);
    const double change = std::abs(to - from);
    if (change < 0.008)
        return false;
    // Both an absolute and a relative bound count, so small steps matter more at low speed. From
    // 1.0 to 1.01 is not significant (0.01 and 1 %), while from 0.5 to 0.51 is, at 2 %.
    return change >= 0.015 || change / from >= 0.012;
}

double WatchPartySyncController::driftCorrectionRate(qint64 absoluteDriftMs, qint64 driftMs, double base)
{
    // A negative drift means the player is behind, so it runs faster. At base 1.0, -1500 ms gives
    // 1.02 and makes up the gap in about 75 s; +2500 ms gives 0.95. The result is normalized
    // afterwards.
    const double step = absoluteDriftMs >= 2000 ? 0.05 : 0.02;
    return normalizePlaybackRate(driftMs <= 0 ? base * (1 + step) : base * (1 - step));
}

void WatchPartySyncController::_driftTick()
{
    // A side that controls the party is not corrected, and neither is a player in the middle of an
    // alignment or another remote change, whose position says nothing yet.
    if (canControlPlayback() || m_isApplyingRemote || m_aligning || !m_lastSnapshot
        || m_lastSnapshot->status == QLatin1String("lobby") || !durationKnown())
        return;
    const WatchPartySyncModel snapshot = *m_lastSnapshot;
    QPointer<WatchPartySyncController> self(this);
    if (!snapshot.isPlaying) {
        startDetached(_runSuppressed([this, self, snapshot]() -> QCoro::Task<> {
                          QPointer<PlayerEngine> player = m_player;
                          if (player && player->playing())
                              co_await player->pause();
                          if (!self)
                              co_return;
                          // A paused party does not move, so the snapshot's own position is the
                          // target and no server time is needed.
                          const qint64 aligned = _clampToEnd(snapshot.positionMs);
                          if (std::llabs(positionMs() - aligned) > 800)
                              co_await seekTo(aligned);
                      }),
                      QStringLiteral("party drift pause"));
        return;
    }
    // The party plays but this player stands still without buffering: it is started again and
    // brought to the base rate, with the flag up so that it does not count as the user's action.
    if (!playerPlaying() && !playerBuffering()) {
        startDetached(_runSuppressed([this, self]() -> QCoro::Task<> {
                          QPointer<PlayerEngine> player = m_player;
                          if (player)
                              co_await player->play();
                          if (self)
                              co_await _setRateIfChanged(m_baseRate);
                      }),
                      QStringLiteral("party drift play"));
    }
    // Shortly after a seek or during buffering the measured position would suggest a drift that is
    // not really there.
    if (playerBuffering() || (m_lastHardSeekAt && localNowMs() - *m_lastHardSeekAt < quietAfterSeekMs))
        return;
    const std::optional<qint64> target = _expectedNowMs();
    if (!target)
        return;
    m_lastTargetMs = target;
    const qint64 drift = positionMs() - *target;
    const qint64 absolute = std::llabs(drift);
    // The gap between 400 and 800 ms prevents flutter. A correction begun at 900 ms goes on until
    // the drift is down to 400; with a single limit the rate would switch back and forth around
    // it.
    if (absolute <= 400) {
        if (isRateChangeSignificant(m_appliedRate, m_baseRate))
            startDetached(_resetRate(), QStringLiteral("party rate reset"));
    } else if (absolute <= 800) {
        // The dead band keeps the rate in force.
    } else if (absolute <= 10000) {
        startDetached(_applyRate(driftCorrectionRate(absolute, drift, m_baseRate)), QStringLiteral("party drift rate"));
    } else {
        startDetached(_hardAlign(), QStringLiteral("party hard align"));
    }
}

QCoro::Task<> WatchPartySyncController::_hardAlign()
{
    if (!m_lastSnapshot)
        co_return;
    QPointer<WatchPartySyncController> self(this);
    // Two flags are raised: one holds back the drift loop and shows the alignment to views, the
    // other keeps the player's signals from being sent on.
    setAligning(true);
    setApplyingRemote(true);
    std::exception_ptr error;
    try {
        // A drift correction still in force ends first, so the player goes on from the new place
        // at the party's rate.
        co_await _resetRate();
        if (self && m_lastSnapshot) {
            const WatchPartySyncModel snapshot = *m_lastSnapshot;
            qint64 target = _expectedNowMs().value_or(snapshot.positionMs);
            const qint64 position = positionMs();
            // The lead is part of the distance tested below. With a round trip of 100 ms, a player
            // at 58000 ms and a party at 60000 ms, the target is 60130 ms and the distance 2130
            // ms, so it seeks.
            const qint64 lead = _hardSeekLead(position - target, snapshot.isPlaying);
            target += lead;
            const bool nearStart = target <= 800 && position <= 800;
            if (!nearStart && std::llabs(position - target) > 800)
                co_await seekTo(_clampToEnd(target));
            if (self) {
                // Noted even if no seek was needed, so the drift loop rests after each alignment.
                m_lastHardSeekAt = localNowMs();
                QPointer<PlayerEngine> player = m_player;
                if (snapshot.isPlaying && player && !player->playing())
                    co_await player->play();
                if (self) {
                    if (WatchPartyController *session = findWatchPartyController())
                        session->markPlaybackReady();
                    debugLog(kSyncTag + QStringLiteral("hard seek → %1ms (lead=%2ms, nearStart=%3)")
                                            .arg(target)
                                            .arg(lead)
                                            .arg(nearStart ? QStringLiteral("true") : QStringLiteral("false")));
                }
            }
        }
    } catch (...) {
        error = std::current_exception();
    }
    // Lowered after a failure too, because a flag left up would stop all drift correction from
    // then on.
    if (self) {
        setAligning(false);
        setApplyingRemote(false);
    }
    if (error)
        std::rethrow_exception(error);
}

QCoro::Task<> WatchPartySyncController::seekTo(qint64 ms)
{
    QPointer<PlayerEngine> player = m_player;
    if (!player)
        co_return;
    // The player's own controls take the seek if they are registered, and an error from them goes
    // to the caller. The direct seek below logs its errors instead, so the caller carries on.
    if (PartyPlayerControls *controls = findSeam<PartyPlayerControls>()) {
        co_await controls->safeSeek(player, ms);
        co_return;
    }
    try {
        co_await player->seek(ms);
    } catch (...) {
        debugLog(kSyncTag + QStringLiteral("seek failed: ") + describeException(std::current_exception()));
    }
}

// --- Rates ---------------------------------------------------------------------------

QCoro::Task<> WatchPartySyncController::_setRateIfChanged(double rate)
{
    // Compares with the rate last asked of the player, not with the one it reports.
    rate = normalizePlaybackRate(rate);
    if (std::abs(rate - m_appliedRate) >= 0.008)
        co_await _applyRate(rate);
}

QCoro::Task<> WatchPartySyncController::_applyRate(double rate)
{
    // The limit is finer than in _setRateIfChanged, since drift corrections come here directly.
    // Repeated ticks with the same correction stop at this line.
    if (std::abs(rate - m_appliedRate) < 0.005)
        co_return;
    // Set before the call, so a second request for the same rate during the wait is not sent
    // again.
    m_appliedRate = rate;
    QPointer<PlayerEngine> player = m_player;
    if (!player)
        co_return;
    try {
        co_await player->setRate(rate);
    } catch (...) {
        // The applied rate stays, so the same rate is not asked again.
    }
}

QCoro::Task<> WatchPartySyncController::_resetRate() { return _setRateIfChanged(m_baseRate); }

void WatchPartySyncController::_showPartyRate(double rate)
{
    // Callers pass the party's rate and not a drift correction, so the user does not see the speed
    // flicker between values such as 1.0 and 1.02.
    if (PartyPlayerControls *controls = findSeam<PartyPlayerControls>())
        controls->showPartyRate(normalizePlaybackRate(rate));
}

// --- Player and members -----------------------------------------------------------------

void WatchPartySyncController::_onBufferingChanged(bool buffering)
{
    // Updated before any message goes out, because onPositionForSeek relies on it to tell a stall
    // from a seek.
    m_bufferingNow = buffering;
    setLocalBuffering(buffering);
    if (!buffering) {
        if (m_isHost) {
            if (m_socketClient)
                m_socketClient->sendBufferingClear();
        } else if (m_deferredSnapshot) {
            // Copied and cleared before it is applied, so one snapshot is not applied again when
            // the next buffering ends.
            const WatchPartySyncModel deferred = *m_deferredSnapshot;
            m_deferredSnapshot.reset();
            _applyDeferred(deferred);
        }
        return;
    }
    const QString status = m_lastSnapshot ? m_lastSnapshot->status : m_initialParty.sync.status;
    // The party hears of the host's buffering only during real playback; the loading of a player
    // that has just opened or is paused is not reported.
    if (m_isHost && playerPlaying() && durationKnown() && status != QLatin1String("lobby") && m_socketClient)
        m_socketClient->sendBuffering();
}

void WatchPartySyncController::onMembers(const QList<WatchPartyMemberModel> &members)
{
    setMembers(members);
    _updateWaitingLabel(members);
    // A member update also serves followers as an occasion to catch up, for instance when the host
    // has just entered the playback.
    if (!m_isHost)
        _resyncWithHost();
}

void WatchPartySyncController::_resyncWithHost()
{
    const QString hostId = m_lastSnapshot ? m_lastSnapshot->hostProfileId : m_initialParty.hostProfileId;
    bool hostInPlayback = false;
    for (const WatchPartyMemberModel &member : std::as_const(m_members))
        if (member.profileId == hostId && member.isInPlayback)
            hostInPlayback = true;
    // As long as the host is not in the playback, the last snapshot may not describe anything
    // running, so the player is left as it is.
    if (!hostInPlayback || !m_lastSnapshot || m_lastSnapshot->status == QLatin1String("lobby"))
        return;
    // A differing play state is settled by applying the whole snapshot; if both play, a drift
    // check runs right away instead of waiting for the loop. If both are paused, nothing is done.
    if (m_lastSnapshot->isPlaying != playerPlaying())
        _applyDeferred(*m_lastSnapshot);
    else if (m_lastSnapshot->isPlaying)
        _driftTick();
}

QCoro::Task<> WatchPartySyncController::alignOnPlayerOpened()
{
    QPointer<WatchPartySyncController> self(this);
    WatchPartyController *session = findWatchPartyController();
    const std::optional<WatchPartyModel> party = session ? session->currentParty() : std::nullopt;
    const WatchPartySyncModel snapshot = _partySnapshot();
    // A snapshot that still says "lobby" does not end this if the party itself is already in
    // progress.
    if (snapshot.status == QLatin1String("lobby") && !(party && party->isInProgress()))
        co_return;
    QPointer<WatchPartySocketClient> socket = m_socketClient;
    if (m_isHost) {
        // The host takes the party's position only the first time. At later openings its player
        // leads, and the messages below announce where it stands.
        if (!m_hostAlignedOnce) {
            if (socket)
                co_await socket->ensureJoined();
            if (!self)
                co_return;
            std::function<QCoro::Task<>()> match = [this, snapshot]() -> QCoro::Task<> { co_await _matchPartyAsHost(snapshot); };
            co_await _runSuppressed(std::move(match));
            if (!self)
                co_return;
            m_hostAlignedOnce = true;
        }
        // Read after the matching above, so the state announced is the one the player ended up
        // with.
        m_lastSentPlaying = playerPlaying();
        if (socket)
            co_await socket->ensureJoined();
        if (!self || !socket)
            co_return;
        const qint64 ms = positionMs();
        socket->sendSeek(ms / 1000, m_lastSentPlaying, ms);
        _notePosition(ms);
        _publishLocalPlayback();
    } else {
        // Up to 30 × 80 ms = 2.4 s. The alignment goes on even if the duration is still unknown.
        co_await waitForDurationChecks(30, 80);
        if (!self)
            co_return;
        co_await _calibrateIfNeeded();
        if (!self)
            co_return;
        // The session's snapshot replaces the stored one only with a higher sequence number,
        // because the socket may have delivered something newer during the waits.
        if (!m_lastSnapshot || (snapshot.seq > 0 && snapshot.seq > m_lastSeq))
            m_lastSnapshot = snapshot;
        co_await _finishFollowerAlignment();
        if (!self)
            co_return;
    }
    // Looked up again, since the session may have ended while this coroutine was waiting.
    if (WatchPartyController *current = findWatchPartyController())
        current->markPlaybackReady();
}

// --- Heartbeat ------------------------------------------------------------------------

QCoro::Task<> WatchPartySyncController::_heartbeatTick()
{
    // Copied before the wait; nothing after it touches this controller, which is why no guard is
    // needed. Keep it so, or add one.
    const QString partyId = m_initialParty.id;
    try {
        const QVariantMap answer = co_await locator().get<V2WatchPartyService>().heartbeat(partyId);
        const QVariant exhausted = answer.value(QStringLiteral("quota_exhausted"));
        // Only a genuine boolean true counts; a text "true" or a number 1 shows no message.
        if (exhausted.typeId() == QMetaType::Bool && exhausted.toBool())
            if (UserMessages *messages = findSeam<UserMessages>())
                messages->showMessage(QStringLiteral("پایان تماشای گروهی"),
                                      QStringLiteral("سهمیه دقیقه Watch Party در این دوره اشتراک تمام شد."));
    } catch (...) {
        // A failed beat is only logged, and the timer brings the next one.
        debugLog(kSyncTag + QStringLiteral("heartbeat failed: ") + describeException(std::current_exception()));
    }
}

// --- In-player signals ------------------------------------------------------------------

void WatchPartySyncController::_updateWaitingLabel(const QList<WatchPartyMemberModel> &members)
{
    QStringList names;
    for (const WatchPartyMemberModel &member : members)
        if (member.isBuffering)
            names.append(firstNameOf(member.name));
    // No buffering member means no label, which hides the notice. The comparison below saves a
    // signal when a member update leaves the names unchanged.
    std::optional<QString> label;
    if (!names.isEmpty())
        label = QStringLiteral("منتظر اتصال ") + names.join(QStringLiteral("، ")) + QStringLiteral("…");
    if (label == m_waitingLabel)
        return;
    m_waitingLabel = label;
    Q_EMIT waitingLabelChanged();
}

void WatchPartySyncController::_onPlaybackLeft(const QVariantMap &payload)
{
    const QString profile = payloadText(payload, QStringLiteral("profile_id"));
    // The user's own departure needs no notice. A payload without a profile id is shown, since it
    // cannot be matched to anyone.
    if (!profile.isEmpty() && profile == storedProfileId())
        return;
    const QString fallback = QStringLiteral("کاربر");
    const QString first = firstNameOf(payloadText(payload, QStringLiteral("name")));
    setLeftPlaybackName(first.isEmpty() ? fallback : first);
    // The notice clears itself after leftNoticeMs.
    m_leftNotice.start(leftNoticeMs, [this] { setLeftPlaybackName(std::nullopt); });
}

void WatchPartySyncController::onPttActive(const QVariantMap &payload)
{
    const QVariant nameValue = payload.value(QStringLiteral("name"));
    const QString name = nameValue.isValid() && !nameValue.isNull() ? nameValue.toString() : QStringLiteral("کاربر");
    const QString profile = payloadText(payload, QStringLiteral("profile_id"));
    // Tested apart from the text because payloadText gives an empty text for a missing id as well.
    // A speaker without an id counts as remote.
    const bool hasProfile = payload.value(QStringLiteral("profile_id")).isValid()
                            && !payload.value(QStringLiteral("profile_id")).isNull();
    setSpeaker(name, !hasProfile || profile != storedProfileId());
    // The film is lowered for other speakers and for those without an id, but not for the profile
    // this controller started with.
    if ((profile.isEmpty() || profile != m_startProfileId) && m_ducker)
        startDetached(m_ducker->duck(), QStringLiteral("party film duck"));
}

void WatchPartySyncController::onPttInactive(const QVariantMap &)
{
    // The payload is not read, so any end of speech clears the speaker shown, whoever it was.
    setSpeaker(std::nullopt, false);
    if (m_ducker)
        startDetached(m_ducker->restore(), QStringLiteral("party film restore"));
}

void WatchPartySyncController::_acceptRemoteReaction(const QVariantMap &payload)
{
    WatchPartyReactionEvent event;
    try {
        event = WatchPartyReactionEvent::fromJson(payload);
    } catch (...) {
        // A payload that cannot be read costs one reaction and nothing more; the exception does
        // not reach the event's sender.
        debugLog(kSyncTag + QStringLiteral("reaction dropped: ") + describeException(std::current_exception()));
        return;
    }
    // The user's own reactions are left out here. Both the stored id and the id known to the
    // socket are tested, as the two can differ; a reaction without an id is let through.
    const QString joined = m_socketClient ? m_socketClient->profileId().value_or(QString()) : QString();
    if (!event.profileId.isEmpty() && (event.profileId == storedProfileId() || event.profileId == joined))
        return;
    _addReactionBurst(event);
}

void WatchPartySyncController::sendReaction(const QString &emoji)
{
    const qint64 now = Clock::instance().nowMs();
    if (reactionTapIgnored(m_lastReactionAt, now))
        return;
    // Noted before sending, so a failed attempt also counts towards the pause between two taps.
    m_lastReactionAt = now;
    startDetached(emitReaction(emoji), QStringLiteral("party reaction"));
}

QCoro::Task<> WatchPartySyncController::emitReaction(QString emoji)
{
    // After the wait only local values and a static function are used, so the controller may be
    // gone by then. The emoji is taken by value for the same reason.
    QPointer<WatchPartySocketClient> socket = m_socketClient;
    if (!socket) {
        WatchPartyController::showReactionSendFailed();
        co_return;
    }
    const std::optional<QString> key = reactionKeyForEmoji(emoji);
    const bool sent = co_await socket->sendReaction(emoji, key);
    if (!sent)
        WatchPartyController::showReactionSendFailed();
}

void WatchPartySyncController::_addReactionBurst(const WatchPartyReactionEvent &event)
{
    // The same profile and emoji within burstRepeatMs of server time is treated as the same
    // reaction delivered twice.
    for (const WatchPartyReactionEvent &burst : std::as_const(m_reactionBursts))
        if (burst.profileId == event.profileId && burst.emoji == event.emoji
            && std::llabs(burst.serverTimeMs - event.serverTimeMs) < burstRepeatMs)
            return;
    ++m_burstCounter;
    WatchPartyReactionEvent burst = event;
    // The id is given locally, so that each removal below finds exactly its own burst even if two
    // look alike.
    burst.id = QStringLiteral("burst_") + QString::number(m_burstCounter);
    QList<WatchPartyReactionEvent> bursts = m_reactionBursts;
    bursts.append(burst);
    // The list grows by one per call, so dropping the oldest entry once is enough to keep the
    // limit.
    if (bursts.size() > burstLimit)
        bursts.removeFirst();
    setReactionBursts(bursts);
    const QString id = burst.id;
    QPointer<WatchPartySyncController> self(this);
    // Each burst goes after its time; the removals die with the controller.
    auto removal = [](QPointer<WatchPartySyncController> owner, QString burstId) -> QCoro::Task<> {
        // The lambda captures nothing and takes owner and id as parameters. These live in the
        // coroutine's frame, while captures would be lost with the lambda object as soon as this
        // method returns.
        co_await Clock::instance().delay(burstLifetimeMs);
        if (!owner || owner->m_closed)
            co_return;
        QList<WatchPartyReactionEvent> remaining = owner->m_reactionBursts;
        const qsizetype before = remaining.size();
        remaining.removeIf([&burstId](const WatchPartyReactionEvent &entry) { return entry.id == burstId; });
        // The burst may already have been pushed out by the limit; then the list is unchanged and
        // no signal is sent.
        if (remaining.size() != before)
            owner->setReactionBursts(remaining);
    };
    startDetached(removal(self, id), QStringLiteral("party reaction burst"));
}
