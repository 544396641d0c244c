/*
 * Decides whether playback belongs to a watch party and keeps the registered sync controller in
 * step with the player. Attaching waits for the session's party, joins its socket, then reuses or
 * replaces the sync controller and announces that playback was entered. Detaching announces the
 * leave, clears the playback party id and drops the controller, with voice torn down on request.
 * The session and the sync controller are shared through lookups, and pointers kept across an
 * await are guarded because their objects may be gone afterwards. The binding class at the end
 * exposes all this to the player, starting attach and detach without waiting for them.
 */
#include "app/features/feature_watch_party/sync/watch_party_playback_binding.h"

#include "platform/clock.h"
#include "toolkit/async.h"
#include "toolkit/controller_registry.h"
#include "toolkit/router.h"
#include "toolkit/service_registry.h"
#include "app/core/api/v2_service_support.h"
#include "app/core/services/mature_content_preferences_service.h"
#include "app/core/services/seams_player.h"
#include "app/features/feature_watch_party/presentation/watch_party_controller.h"
#include "app/features/feature_watch_party/sync/watch_party_sync_controller.h"

namespace {
const QString kPartyFlag = QStringLiteral("watch_party");
const QString kPartyIdKey = QStringLiteral("watch_party_id");
const QString kInlineFlag = QStringLiteral("watch_party_inline");

// From attempt 0 the waits grow from 150 ms to 1500 ms, 8250 ms in all, with an eleventh and last
// check after the tenth wait.
constexpr int kAttachRetries = 10;
constexpr qint64 kAttachRetryStepMs = 150;
// Gives an opened player up to 20 waits of 150 ms, 3 seconds in all, for its party to be in
// progress.
constexpr int kOpenedPartyChecks = 20;
constexpr qint64 kOpenedPartyCheckMs = 150;

// Removes the registered sync controller (its close step runs) and tells the
// session's watchers.
void dropSyncController()
{
    // With nothing registered, the watchers are not notified either.
    if (!findWatchPartySyncController())
        return;
    // Deleted before the notification, so a watcher that looks for the controller no longer finds
    // it.
    ControllerRegistry::instance().forceDelete<WatchPartySyncController>();
    if (WatchPartyController *session = findWatchPartyController())
        session->notifySyncControllerChanged();
}
} // namespace

bool isTruthyFlag(const QVariant &value)
{
    // The stored flags' rule, with text compared lower-cased.
    if (value.typeId() == QMetaType::QString)
        return MatureContentPreferencesService::isOnValue(value.toString().toLower());
    return MatureContentPreferencesService::isOnValue(value);
}

// Inline arguments of an active session win over the current route, whose arguments count only if
// they are a map.
std::optional<QVariantMap> watchPartyRouteArgs()
{
    if (WatchPartyController *session = findWatchPartyController())
        if (session->sessionActive() && session->inlineArgs())
            return session->inlineArgs();
    const RouteEntry *route = Router::instance().current();
    if (route && route->arguments.typeId() == QMetaType::QVariantMap)
        return route->arguments.toMap();
    return std::nullopt;
}

bool isWatchPartyInlinePlayback()
{
    WatchPartyController *session = findWatchPartyController();
    if (!session || !session->sessionActive() || !session->inlineArgs())
        return false;
    return isTruthyFlag(session->inlineArgs()->value(kInlineFlag));
}

bool isPartyRouteArguments(const QVariantMap &arguments)
{
    if (isTruthyFlag(arguments.value(kPartyFlag)))
        return true;
    // Without the flag, an id marks party playback only if it equals the current party's. A
    // missing or null id becomes empty text and is rejected, so it can't match by accident.
    const QVariant id = arguments.value(kPartyIdKey);
    const QString partyId = id.isValid() && !id.isNull() ? id.toString() : QString();
    WatchPartyController *session = findWatchPartyController();
    return !partyId.isEmpty() && session && session->currentParty() && session->currentParty()->id == partyId;
}

// Inline playback counts as party playback whatever the arguments say, even when there are none.
bool isPartyPlaybackArguments(const std::optional<QVariantMap> &arguments)
{
    return isWatchPartyInlinePlayback() || (arguments && isPartyRouteArguments(*arguments));
}

bool isInWatchPartyPlayback() { return isPartyPlaybackArguments(watchPartyRouteArgs()); }

bool isWatchPartySyncAttached() { return isInWatchPartyPlayback() && findWatchPartySyncController(); }

void refreshPlayerControllerViews()
{
    if (PartyPlayerControls *controls = findSeam<PartyPlayerControls>())
        controls->refreshPlayerControllerViews();
}

QCoro::Task<> startVoiceForPartyPlayback(WatchPartyController *session)
{
    // Checked again here because this may run detached, after the session or the playback has
    // changed.
    if (!session || !isInWatchPartyPlayback() || !session->sessionActive())
        co_return;
    if (WatchPartyVoice *voice = findSeam<WatchPartyVoice>())
        co_await voice->ensureVoice();
}

QCoro::Task<> attachWatchPartySync(QPointer<PlayerEngine> player, int attempt)
{
    QPointer<WatchPartyController> session;
    for (;; ++attempt) {
        // Checked on every round, since the user may leave party playback during a wait; what was
        // attached before is then taken down.
        if (!isInWatchPartyPlayback()) {
            co_await detachWatchPartySync();
            co_return;
        }
        // Looked up again each round, as the session may appear or be replaced while waiting.
        session = findWatchPartyController();
        if (session && session->currentParty())
            break;
        if (attempt >= kAttachRetries)
            co_return;
        co_await Clock::instance().delay((attempt + 1) * kAttachRetryStepMs);
    }
    // Copied, because the session's current party can change while the join is awaited.
    const WatchPartyModel party = *session->currentParty();
    QCoro::Task<> joined = session->socket().ensureJoined();
    co_await std::move(joined);
    // Either object may have been destroyed during the join.
    if (!session || !player)
        co_return;
    // Also tells a later detach that there is a playback to announce as left.
    session->setPlaybackPartyId(party.id);
    if (WatchPartySyncController *existing = findWatchPartySyncController()) {
        // The same party on the same engine keeps its controller, and with it its sync state; only
        // presence, controls and voice are renewed. A change of either needs a new controller,
        // since both are given at construction.
        if (existing->initialParty().id == party.id && existing->player() == player.data()) {
            session->socket().sendPlaybackEnter();
            refreshPlayerControllerViews();
            co_await startVoiceForPartyPlayback(session);
            co_return;
        }
        dropSyncController();
    }
    ControllerRegistry::instance().put<WatchPartySyncController>(
        new WatchPartySyncController(party, player, &session->socket()), true);
    session->notifySyncControllerChanged();
    // Voice starts only with a stored profile, and in the background, so the enter message and the
    // controls don't wait for it.
    if (!V2Services::storedProfileId().isEmpty())
        startDetached(startVoiceForPartyPlayback(session), QStringLiteral("party voice"));
    session->socket().sendPlaybackEnter();
    refreshPlayerControllerViews();
}

QCoro::Task<> detachWatchPartySync(bool teardownVoice, bool awaitVoiceTeardown)
{
    if (WatchPartyController *session = findWatchPartyController()) {
        // Must be read before the id is cleared below; without an id no leave is sent.
        if (session->playbackPartyId())
            session->socket().sendPlaybackLeave();
        session->clearPlaybackPartyId();
    }
    dropSyncController();
    if (!teardownVoice)
        co_return;
    if (WatchPartyVoice *voice = findSeam<WatchPartyVoice>()) {
        // A caller that needs voice to be gone before it continues asks for the await; otherwise
        // the teardown runs on in the background.
        if (awaitVoiceTeardown)
            co_await voice->teardownRegistered();
        else
            startDetached(voice->teardownRegistered(), QStringLiteral("party voice teardown"));
    }
}

void ensureWatchPartySyncAttached(PlayerEngine *player)
{
    // An existing controller is left alone, even if it was made for another engine.
    if (isInWatchPartyPlayback() && !findWatchPartySyncController())
        startDetached(attachWatchPartySync(player), QStringLiteral("party sync attach"));
}

QCoro::Task<> onWatchPartyPlayerOpened(QObject *)
{
    QPointer<WatchPartyController> session = findWatchPartyController();
    if (!session)
        co_return;
    session->markPlaybackReady();
    if (!session->sessionActive())
        co_return;
    // Captures the guarded pointer by reference, so each call notices if the session has been
    // destroyed.
    auto inProgress = [&session] { return session && session->currentParty() && session->currentParty()->isInProgress(); };
    for (int check = 0; check < kOpenedPartyChecks && !inProgress(); ++check) {
        co_await Clock::instance().delay(kOpenedPartyCheckMs);
        if (!session)
            co_return;
    }
    // Looked up after the waits, because an attach running alongside may have registered it in the
    // meantime.
    QPointer<WatchPartySyncController> sync = findWatchPartySyncController();
    if (inProgress() && sync) {
        co_await sync->alignOnPlayerOpened();
        // Readiness is marked a second time, now that the position has been aligned.
        if (session)
            session->markPlaybackReady();
        co_return;
    }
    // Reached when the party still isn't in progress after the waits, or when no sync controller
    // is registered.
    startDetached(session->attachInlinePlayer(), QStringLiteral("party inline player"));
}

// --- The registry's face ----------------------------------------------------------

std::optional<QVariantMap> WatchPartyPlaybackBinding::partyArguments()
{
    WatchPartyController *session = findWatchPartyController();
    if (session && session->sessionActive() && session->inlineArgs())
        return session->inlineArgs();
    return std::nullopt;
}

bool WatchPartyPlaybackBinding::isInWatchPartyPlayback(const QVariantMap &routeArguments)
{
    // Falls back to the route arguments passed in, where the free functions ask the router for the
    // current route.
    std::optional<QVariantMap> arguments = partyArguments();
    return isPartyPlaybackArguments(arguments ? arguments : std::optional<QVariantMap>(routeArguments));
}

// The leading `::` selects the free function; without it this member would call itself.
bool WatchPartyPlaybackBinding::isWatchPartyInlinePlayback() { return ::isWatchPartyInlinePlayback(); }

bool WatchPartyPlaybackBinding::isPartyInProgress()
{
    WatchPartyController *session = findWatchPartyController();
    return session && session->currentParty() && session->currentParty()->isInProgress();
}

bool WatchPartyPlaybackBinding::hasActivePartySession()
{
    WatchPartyController *session = findWatchPartyController();
    return session && session->sessionActive();
}

void WatchPartyPlaybackBinding::setPlaybackPartyId(QString partyId)
{
    ensureWatchPartyController()->setPlaybackPartyId(partyId);
}

void WatchPartyPlaybackBinding::attachWatchPartySync(PlayerEngine *engine)
{
    startDetached(::attachWatchPartySync(engine), QStringLiteral("party sync attach"));
}

void WatchPartyPlaybackBinding::detachWatchPartySync()
{
    // A QCoro task starts running at once, so the leave message and the controller's removal are
    // done before the session is told below that the player was released.
    startDetached(::detachWatchPartySync(), QStringLiteral("party sync detach"));
    // A full player page that closes while the lobby plays inline took the
    // embedded player's engine when it opened.
    if (WatchPartyController *session = findWatchPartyController())
        session->inlinePlayerReleased();
}

void WatchPartyPlaybackBinding::playerReleased(PlayerEngine *engine)
{
    // The newer page attaches its own engine next; presence and voice stay.
    WatchPartySyncController *sync = findWatchPartySyncController();
    // A late release from an older page must not drop a controller that already serves a newer
    // engine.
    if (engine && sync && sync->player() == engine)
        dropSyncController();
}

void WatchPartyPlaybackBinding::markPlaybackReady()
{
    if (WatchPartyController *session = findWatchPartyController())
        session->markPlaybackReady();
}

QCoro::Task<> WatchPartyPlaybackBinding::onWatchPartyPlayerOpened(QObject *playerController)
{
    return ::onWatchPartyPlayerOpened(playerController);
}

bool WatchPartyPlaybackBinding::isGuestSession()
{
    // False without a sync controller, so a party member isn't reported as a guest until sync is
    // attached.
    WatchPartySyncController *sync = findWatchPartySyncController();
    return sync && !sync->isHost();
}

bool WatchPartyPlaybackBinding::guestControlsEnabled()
{
    // The sync controller's value takes precedence; before it exists the party's own setting
    // answers, and without a party the result is false.
    if (WatchPartySyncController *sync = findWatchPartySyncController())
        return sync->guestControlsEnabled();
    WatchPartyController *session = findWatchPartyController();
    return session && session->currentParty() && session->currentParty()->guestControls;
}

void WatchPartyPlaybackBinding::setStreamSwapping(bool swapping)
{
    // A swap uses the controller's applying-remote state, so the caller must pass false again when
    // the swap ends.
    if (WatchPartySyncController *sync = findWatchPartySyncController())
        sync->setApplyingRemote(swapping);
}

void WatchPartyPlaybackBinding::rebaselinePosition()
{
    if (WatchPartySyncController *sync = findWatchPartySyncController())
        sync->rebaselinePosition();
}
