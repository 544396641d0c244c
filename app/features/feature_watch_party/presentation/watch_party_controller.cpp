/*
 * Runs a watch party room: it creates or joins a room through the party service, keeps the room,
 * chat and reaction state, and feeds it from the socket's signals. Creating or joining clears the
 * old room first, stores the new one, then connects the live channel in the background. Inline
 * playback fetches a manifest, publishes player arguments, and attaches the sync once a player is
 * registered. Many coroutines hold a QPointer to the controller and test it after a wait, since it
 * may be gone. A generation number separates an old lobby visit from the current one.
 */
#include "app/features/feature_watch_party/presentation/watch_party_controller.h"

#include "platform/debug_log.h"
#include "platform/http_exception.h"
#include "platform/key_value_store.h"
#include "toolkit/async.h"
#include "toolkit/controller_registry.h"
#include "toolkit/router.h"
#include "toolkit/service_registry.h"
#include "app/core/api/v2_auth_service.h"
#include "app/core/api/v2_playback_service.h"
#include "app/core/config/api_mode.h"
#include "app/core/models/eposiod.h"
#include "app/core/models/video.h"
#include "app/core/services/user_info_service.h"
#include "app/core/api/v2_service_support.h"
#include "app/core/api/v2_watch_party_service.h"
#include "app/core/services/global_controllers.h"
#include "app/core/services/seams_home.h"
#include "app/core/services/seams_messages.h"
#include "app/core/services/seams_player.h"
#include "app/core/services/seams_profile.h"
#include "app/core/services/seams_watch_party.h"
#include "app/features/feature_watch_party/data/watch_party_error_message.h"
#include "app/features/feature_watch_party/sync/watch_party_playback_binding.h"
#include "app/features/feature_watch_party/sync/watch_party_sync_controller.h"
#include "app/features/feature_watch_party/reactions/watch_party_reaction_rules.h"

#include <QTimer>

namespace {
const QString kPartyTag = QStringLiteral("[WatchParty] ");
const QString kPartyTitle = QStringLiteral("تماشای گروهی");
const QString kNoProfileText = QStringLiteral("ابتدا یک پروفایل انتخاب کنید.");
const QString kQuotaText =
    QStringLiteral("سهمیه دقیقه تماشای چندنفره در این دوره اشتراک تمام شده است. برای ادامه، اشتراک مناسب تهیه کنید.");
const QString kTimeoutText = QStringLiteral("اتصال به سرور زمان‌بر شد. دوباره تلاش کنید.");
const QString kEmptyIdText = QStringLiteral("پاسخ سرور نامعتبر است (شناسه اتاق خالی).");

V2WatchPartyService &partyService() { return locator().get<V2WatchPartyService>(); }

// The stored profile id, read at each use; empty: no profile.
QString partyProfileId() { return V2Services::storedProfileId(); }

// Reads the stored value as text, trims it and parses it, so " 45 " gives 45. A missing or
// non-numeric value gives 0, which readWatchPartyQuota takes as "not in the plan" when it is the
// limit.
qint64 storedMinutes(const QString &key)
{
    bool ok = false;
    const qint64 value = KeyValueStore::instance().read(key).toString().trimmed().toLongLong(&ok);
    return ok ? value : 0;
}

// How a room call ended: the room, or what it threw.
struct RoomCallOutcome
{
    std::optional<WatchPartyModel> party;
    std::exception_ptr error;
};

// Runs one room request under a time limit and turns a throw into data. Callers need this because
// they await further calls after a failure, and C++ does not allow co_await inside a catch
// handler. The request comes as a function so that it can be run a second time for a retry.
QCoro::Task<RoomCallOutcome> attemptRoomCall(std::function<QCoro::Task<WatchPartyModel>()> call, qint64 limitMs)
{
    RoomCallOutcome outcome;
    try {
        QCoro::Task<WatchPartyModel> request = call();
        WatchPartyModel party = co_await withTimeout(std::move(request), limitMs);
        // An answer without a room id is treated as a failure: later calls such as leave,
        // fetchParty and joinRoom address the room by this id.
        if (party.id.isEmpty())
            throw ServiceStateError(kEmptyIdText);
        outcome.party = party;
    } catch (...) {
        outcome.error = std::current_exception();
    }
    co_return outcome;
}

// Whether `error` is an `Failure`.
template<typename Failure>
bool failedWith(const std::exception_ptr &error)
{
    // Rethrowing is the way to learn the type held by an exception_ptr. The pointer must not be
    // null; callers test outcome.party first, so an error is present by then.
    try {
        std::rethrow_exception(error);
    } catch (const Failure &) {
        return true;
    } catch (...) {
        return false;
    }
}

// The operation's own limit ran out (not the HTTP client's time-outs).
bool isLimitReached(const std::exception_ptr &error) { return failedWith<TimeoutException>(error); }
bool isHttpFailure(const std::exception_ptr &error) { return failedWith<HttpException>(error); }

void logHttpFailure(const QString &operation, const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const HttpException &http) {
        debugLog(kPartyTag + operation + QStringLiteral(" failed: status ")
                 + QString::number(http.statusCode().value_or(0)) + QLatin1Char(' ') + http.serverMessage());
    } catch (...) {
    }
}

// A snack message through the app's message seam (tests record them).
void showPartySnack(const QString &title, const QString &text)
{
    if (UserMessages *messages = findSeam<UserMessages>())
        messages->showMessage(title, text);
}

QString textOf(const QVariant &value) { return value.isValid() && !value.isNull() ? value.toString() : QString(); }
} // namespace

// Derives whether a party may start from two stored numbers. A limit of -1 means no limit, 0 means
// the plan has no party minutes, and any other value is a quota: limit 300 with 45 remaining can
// start, while 300 with 0 cannot. The constructor and refreshQuota take their snapshot here.
WatchPartyQuota readWatchPartyQuota()
{
    const qint64 remaining = storedMinutes(QStringLiteral("watch_party_minutes_remaining"));
    const qint64 limit = storedMinutes(QStringLiteral("watch_party_minutes_limit"));
    WatchPartyQuota quota;
    quota.limit = limit;
    quota.remaining = remaining;
    if (limit == -1) {
        quota.canStart = true;
        quota.label = QStringLiteral("نامحدود");
    } else if (limit != 0) {
        quota.canStart = remaining > 0;
        quota.label = QString::number(remaining) + QStringLiteral(" از ") + QString::number(limit)
                      + QStringLiteral(" دقیقه باقی‌مانده");
    } else {
        quota.canStart = false;
        quota.label = QStringLiteral("شامل پلن فعلی نیست");
        quota.remaining = 0;
    }
    return quota;
}

// One channel join in flight, shared by the callers that wait for it.
struct WatchPartyController::JoinFlight
{
    // ensureJoined compares this with the wanted room: a caller for the same room waits on done, a
    // caller for another room starts a flight of its own.
    QString partyId;
    detail::CompletionSignal done;
};

WatchPartyController::WatchPartyController(QObject *parent) : QObject(parent), m_quota(readWatchPartyQuota()) {}

WatchPartyController::~WatchPartyController()
{
    // Slots are cut off before the socket closes, so that a signal sent during the closing does
    // not reach a controller being destroyed.
    cancelSocketSubscriptions();
    m_socket.disconnect();
}

WatchPartyController *WatchPartyController::create(QQmlEngine *, QJSEngine *)
{
    return qmlSharedSingleton(ensureWatchPartyController());
}

WatchPartyController *ensureWatchPartyController()
{
    if (WatchPartyController *controller = findWatchPartyController())
        return controller;
    return ControllerRegistry::instance().put<WatchPartyController>(new WatchPartyController(nullptr), true);
}

WatchPartyController *findWatchPartyController() { return ControllerRegistry::instance().find<WatchPartyController>(); }

// --- State ------------------------------------------------------------------

void WatchPartyController::setVoiceController(QObject *voice)
{
    if (m_voiceController == voice)
        return;
    disconnect(m_voiceGone);
    m_voiceController = voice;
    if (voice) {
        // The guard is already empty when `destroyed` comes.
        m_voiceGone = connect(voice, &QObject::destroyed, this, [this] { Q_EMIT voiceControllerChanged(); });
    }
    Q_EMIT voiceControllerChanged();
}

void WatchPartyController::setLoading(bool loading)
{
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    Q_EMIT isLoadingChanged();
}

void WatchPartyController::setCurrentParty(std::optional<WatchPartyModel> party)
{
    m_currentParty = std::move(party);
    Q_EMIT currentPartyChanged();
}

// Leaving playing out keeps the stored flag: resetPlaybackState does this, while dropRoomState
// passes false to clear it. Each of the two values signals only when it changed.
void WatchPartyController::setLastPosition(qint64 second, std::optional<bool> playing)
{
    if (m_lastPositionSec != second) {
        m_lastPositionSec = second;
        Q_EMIT lastPositionSecChanged();
    }
    if (playing && m_lastIsPlaying != *playing) {
        m_lastIsPlaying = *playing;
        Q_EMIT lastIsPlayingChanged();
    }
}

void WatchPartyController::setChatMessages(QList<WatchPartyChatMessage> messages)
{
    m_chatMessages = std::move(messages);
    Q_EMIT chatMessagesChanged();
}

void WatchPartyController::setRecentReactions(QStringList reactions)
{
    m_recentReactions = std::move(reactions);
    Q_EMIT recentReactionsChanged();
}

void WatchPartyController::setChatInput(const QString &text)
{
    if (m_chatInput == text)
        return;
    m_chatInput = text;
    Q_EMIT chatInputChanged();
}

// Stores the message for takeLastError and logs it; surface decides whether a snack is shown as
// well. createParty passes false throughout, so its caller has to fetch the text with
// takeLastError to show it.
void WatchPartyController::recordError(const QString &message, bool surface)
{
    m_lastError = message;
    debugLog(kPartyTag + message);
    if (surface)
        showPartySnack(kPartyTitle, message);
}

std::optional<QString> WatchPartyController::takeLastError()
{
    std::optional<QString> error = m_lastError;
    m_lastError.reset();
    return error;
}

// Marks a room visit as running and gives it a new number. A coroutine notes the number before it
// waits and compares it afterwards; if it had 4 and the member is now 5, a newer visit has taken
// over and the old one must not touch the state.
void WatchPartyController::beginSession()
{
    ++m_sessionGeneration;
    m_sessionActive = true;
}

void WatchPartyController::resetPlaybackState()
{
    // Read before anything is cleared, because currentPlaybackSecond asks the player only while
    // inline arguments are set. The value goes back in at the end, so the position outlives the
    // player it came from.
    const qint64 second = currentPlaybackSecond();
    setInlineArgs(std::nullopt);
    setInlineError(std::nullopt);
    setInlinePreparing(false);
    if (m_playbackReady) {
        m_playbackReady = false;
        Q_EMIT playbackReadyChanged();
    }
    m_inlineAttached = false;
    m_lastInlineKey.reset();
    m_manifestPrefetch.reset();
    m_manifestPrefetchKey.reset();
    setLastPosition(second);
}

// Takes the position in seconds from the registered player, else the last stored position, else
// what the room's sync expects now, else 0. The player counts only when ready or past 0, as one
// still opening may report 0 and hide the stored value. Milliseconds are divided as integers, so
// 90500 gives 90.
qint64 WatchPartyController::currentPlaybackSecond() const
{
    if (m_sessionActive && m_inlineArgs) {
        if (PartyPlayerControls *controls = findSeam<PartyPlayerControls>()) {
            if (PlayerEngine *player = controls->registeredPlayer()) {
                if (m_playbackReady || player->position() > 0)
                    return player->position() / 1000;
            }
        }
    }
    if (m_lastPositionSec > 0)
        return m_lastPositionSec;
    if (m_currentParty)
        return m_currentParty->sync.expectedPositionSecNow();
    return 0;
}

void WatchPartyController::updateLastKnownPlayback()
{
    if (!m_currentParty || !m_currentParty->isInProgress())
        return;
    setLastPosition(m_currentParty->sync.expectedPositionSecNow(), m_currentParty->sync.isPlaying);
}

bool WatchPartyController::isHost() const
{
    const QString profileId = partyProfileId();
    return m_currentParty && !profileId.isEmpty() && m_currentParty->isHostProfile(profileId);
}

void WatchPartyController::markPlaybackReady()
{
    if (m_playbackReady)
        return;
    m_playbackReady = true;
    Q_EMIT playbackReadyChanged();
}

void WatchPartyController::setPlaybackPartyId(const QString &partyId)
{
    if (m_playbackPartyId == partyId)
        return;
    m_playbackPartyId = partyId;
    Q_EMIT playbackPartyIdChanged();
}

// Handles the loss of the embedded player during a visit: the ready state is withdrawn at once,
// and a counter is raised later, whose signal tells listeners that the player has gone.
void WatchPartyController::inlinePlayerReleased()
{
    if (!m_sessionActive || !m_inlineArgs)
        return;
    m_inlineAttached = false;
    if (m_playbackReady) {
        m_playbackReady = false;
        Q_EMIT playbackReadyChanged();
    }
    // After the closing page's own teardown, which drops the party's sync.
    QPointer<WatchPartyController> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self || !self->m_sessionActive || !self->m_inlineArgs)
            return;
        ++self->m_inlinePlayerGeneration;
        Q_EMIT self->inlinePlayerGenerationChanged();
    });
}

void WatchPartyController::clearPlaybackPartyId()
{
    if (!m_playbackPartyId)
        return;
    m_playbackPartyId.reset();
    Q_EMIT playbackPartyIdChanged();
}

void WatchPartyController::setInlineArgs(std::optional<QVariantMap> arguments)
{
    const bool had = m_inlineArgs.has_value();
    m_inlineArgs = std::move(arguments);
    // New arguments for the same room keep the embedded player.
    if (had != m_inlineArgs.has_value())
        Q_EMIT inlineArgsChanged();
}

QString WatchPartyController::inlinePlayerView() const
{
    const PlayerInlineView *view = findSeam<PlayerInlineView>();
    return view ? view->viewType() : QString();
}

void WatchPartyController::setInlineError(std::optional<QString> error)
{
    if (m_inlineError == error)
        return;
    m_inlineError = std::move(error);
    Q_EMIT inlineErrorChanged();
}

void WatchPartyController::setInlinePreparing(bool preparing)
{
    if (m_inlinePreparing == preparing)
        return;
    m_inlinePreparing = preparing;
    Q_EMIT inlinePreparingChanged();
}

void WatchPartyController::cancelSocketSubscriptions()
{
    // Disconnects the stored connections, then clears m_streamsBound so that bindSocketStreams may
    // connect again. With the flag left set, the next room would get no socket signals.
    for (const QMetaObject::Connection &connection : std::as_const(m_subscriptions))
        QObject::disconnect(connection);
    m_subscriptions.clear();
    m_streamsBound = false;
}

// Clears what belongs to the old room while m_currentParty stays; callers replace or clear that
// themselves. Socket signals are cut early so that a late message cannot refill the lists being
// emptied.
void WatchPartyController::dropRoomState()
{
    m_lobbyVoiceWanted = false;
    cancelSocketSubscriptions();
    if (auto *bridge = findSeam<WatchPartyReactionRemoteBridge>())
        bridge->detach();
    setChatMessages({});
    setRecentReactions({});
    clearPlaybackPartyId();
    resetPlaybackState();
    m_autoStartRequested = false;
    // Needed after resetPlaybackState, which keeps the position: a new room must not start from,
    // say, second 754 of the old one.
    setLastPosition(0, false);
    startDetached(detachWatchPartySync(false, false), QStringLiteral("party sync detach"));
}

void WatchPartyController::resetForNewParty() { dropRoomState(); }

// Takes this client out of the room without a leave request; leaveParty sends that before it calls
// this. The session flag falls first, so that inlinePlayerReleased ignores a player released
// during the teardown. The caller clears m_currentParty afterwards.
QCoro::Task<> WatchPartyController::leaveLocally()
{
    m_sessionActive = false;
    m_socket.disconnect();
    setChatInput(QString());
    dropRoomState();
    QPointer<WatchPartyController> self(this);
    co_await detachWatchPartySync(true, true);
    if (!self)
        co_return;
    if (PartyPlayerControls *controls = findSeam<PartyPlayerControls>())
        controls->disposePlayerControllersAfterFrame();
}

// Finds the profile's active room on the server and leaves it. Each of the two requests has its
// own limit, leaveBeforeSwitchStepMs, and a failure in either is only logged: the caller goes on,
// and the answer to its create or join request decides.
QCoro::Task<> WatchPartyController::leaveActiveBeforeSwitch()
{
    std::optional<WatchPartyModel> active;
    try {
        QCoro::Task<std::optional<WatchPartyModel>> fetch = partyService().fetchActive();
        active = co_await withTimeout(std::move(fetch), leaveBeforeSwitchStepMs);
    } catch (...) {
        debugLog(kPartyTag + QStringLiteral("getActive before switch failed: ")
                 + describeException(std::current_exception()));
        co_return;
    }
    if (!active)
        co_return;
    try {
        QCoro::Task<> leave = partyService().leave(active->id);
        co_await withTimeout(std::move(leave), leaveBeforeSwitchStepMs);
    } catch (...) {
        debugLog(kPartyTag + QStringLiteral("leave before switch failed: ") + describeException(std::current_exception()));
    }
}

// Common tail of a successful create or join. The room is stored before the live channel starts,
// because joining the channel works on m_currentParty, and without it markSelfInLobby and
// refreshParty would return at once.
void WatchPartyController::applyJoinedParty(const WatchPartyModel &party)
{
    setCurrentParty(party);
    updateLastKnownPlayback();
    connectLiveInBackground(party);
}

void WatchPartyController::connectLiveInBackground(const WatchPartyModel &party)
{
    // The controller and the room are passed as parameters, not captured: a coroutine's frame
    // keeps its own copies of parameters, whereas captures live in the lambda object, which is
    // gone when this function returns, while the coroutine may still be running.
    auto live = [](QPointer<WatchPartyController> self, WatchPartyModel room) -> QCoro::Task<> {
        try {
            co_await self->ensureJoined(room);
        } catch (...) {
            debugLog(kPartyTag + QStringLiteral("live channel failed: ") + describeException(std::current_exception()));
            showPartySnack(QStringLiteral("اتصال زنده"),
                                    QStringLiteral("اتاق آماده است؛ همگام‌سازی لحظه‌ای بعداً وصل می‌شود."));
        }
    };
    startDetached(live(QPointer<WatchPartyController>(this), party), QStringLiteral("party live channel"));
}

// --- Quota ------------------------------------------------------------------

QCoro::Task<> WatchPartyController::refreshQuota()
{
    QPointer<WatchPartyController> self(this);
    co_await V2AuthService::syncSubscription();
    if (!self)
        co_return;
    m_quota = readWatchPartyQuota();
    Q_EMIT quotaChanged();
}

// --- Room operations ----------------------------------------------------------

QCoro::Task<std::optional<WatchPartyModel>> WatchPartyController::createParty(QString contentId, QString contentType,
                                                                              QString visibility)
{
    // Creates a room in steps: check the profile and a fresh quota, clear the old room, leave an
    // active room on the server, then send the request. If the server still reports an active
    // room, it leaves again and tries once more, so at most two create requests go out.
    if (partyProfileId().isEmpty()) {
        recordError(kNoProfileText, false);
        co_return std::nullopt;
    }
    QPointer<WatchPartyController> self(this);
    co_await refreshQuota();
    if (!self)
        co_return std::nullopt;
    if (!m_quota.canStart) {
        recordError(kQuotaText, false);
        co_return std::nullopt;
    }
    setLoading(true);
    resetForNewParty();
    co_await leaveActiveBeforeSwitch();
    if (!self)
        co_return std::nullopt;
    if (m_currentParty)
        setCurrentParty(std::nullopt);

    std::function<QCoro::Task<WatchPartyModel>()> call = [contentId, contentType, visibility] {
        return partyService().create(contentId, contentType, visibility);
    };
    RoomCallOutcome outcome = co_await attemptRoomCall(call, createTimeoutMs);
    if (!self)
        co_return std::nullopt;
    if (outcome.party) {
        debugLog(kPartyTag + QStringLiteral("createParty ok id=") + outcome.party->id);
        applyJoinedParty(*outcome.party);
        beginSession();
        m_lastError.reset();
        setLoading(false);
        co_return outcome.party;
    }
    // Only this one code is worth a second try, as leaving the other room removes its cause. Other
    // HTTP answers, time-outs and local errors end the call here.
    const bool retry = isHttpFailure(outcome.error)
                       && watchPartyErrorCodeOf(outcome.error) == QStringLiteral("WATCH_PARTY_ALREADY_ACTIVE");
    if (isHttpFailure(outcome.error))
        logHttpFailure(QStringLiteral("createParty"), outcome.error);
    if (!retry) {
        if (isLimitReached(outcome.error)) {
            recordError(kTimeoutText, false);
        } else {
            if (!isHttpFailure(outcome.error))
                debugLog(kPartyTag + QStringLiteral("createParty error: ") + describeException(outcome.error));
            recordError(watchPartyErrorMessage(outcome.error), false);
        }
        setLoading(false);
        co_return std::nullopt;
    }

    // The profile is in another room: leave it and try once more.
    setLoading(false);
    co_await leaveActiveBeforeSwitch();
    if (!self)
        co_return std::nullopt;
    resetForNewParty();
    setCurrentParty(std::nullopt);
    outcome = co_await attemptRoomCall(call, createTimeoutMs);
    if (!self)
        co_return std::nullopt;
    if (outcome.party) {
        applyJoinedParty(*outcome.party);
        beginSession();
        m_lastError.reset();
        co_return outcome.party;
    }
    debugLog(kPartyTag + QStringLiteral("createParty retry error: ") + describeException(outcome.error));
    recordError(isLimitReached(outcome.error) ? kTimeoutText : watchPartyErrorMessage(outcome.error), false);
    co_return std::nullopt;
}

QCoro::Task<std::optional<WatchPartyModel>> WatchPartyController::joinParty(QString inviteCode, bool surfaceErrors)
{
    // Joins by invite code, with the same single retry as createParty but without a quota check,
    // and without leaving the active room beforehand: that happens only after the server has
    // refused. surfaceErrors decides whether failures are also shown as snacks.
    if (partyProfileId().isEmpty()) {
        recordError(kNoProfileText, surfaceErrors);
        co_return std::nullopt;
    }
    QPointer<WatchPartyController> self(this);
    setLoading(true);
    resetForNewParty();
    setCurrentParty(std::nullopt);
    std::function<QCoro::Task<WatchPartyModel>()> call = [inviteCode] {
        return partyService().joinByInviteCode(inviteCode);
    };
    RoomCallOutcome outcome = co_await attemptRoomCall(call, joinTimeoutMs);
    if (!self)
        co_return std::nullopt;
    if (outcome.party) {
        debugLog(kPartyTag + QStringLiteral("joinParty ok id=") + outcome.party->id);
    } else if (isHttpFailure(outcome.error)
               && watchPartyErrorCodeOf(outcome.error) == QStringLiteral("WATCH_PARTY_ALREADY_ACTIVE")) {
        logHttpFailure(QStringLiteral("joinParty"), outcome.error);
        co_await leaveActiveBeforeSwitch();
        if (!self)
            co_return std::nullopt;
        resetForNewParty();
        setCurrentParty(std::nullopt);
        outcome = co_await attemptRoomCall(call, joinTimeoutMs);
        if (!self)
            co_return std::nullopt;
        // A successful retry needs nothing here, because it falls through to the shared success
        // block below; a failed one is recorded here and skips that block.
        if (!outcome.party) {
            debugLog(kPartyTag + QStringLiteral("joinParty retry error: ") + describeException(outcome.error));
            recordError(isLimitReached(outcome.error) ? kTimeoutText : watchPartyErrorMessage(outcome.error),
                        surfaceErrors);
        }
    } else if (isLimitReached(outcome.error)) {
        recordError(kTimeoutText, surfaceErrors);
    } else {
        if (isHttpFailure(outcome.error))
            logHttpFailure(QStringLiteral("joinParty"), outcome.error);
        else
            debugLog(kPartyTag + QStringLiteral("joinParty error: ") + describeException(outcome.error));
        recordError(watchPartyErrorMessage(outcome.error), surfaceErrors);
    }
    if (outcome.party) {
        applyJoinedParty(*outcome.party);
        beginSession();
        m_lastError.reset();
    }
    setLoading(false);
    co_return outcome.party;
}

QCoro::Task<std::optional<WatchPartyModel>> WatchPartyController::joinPartyById(QString partyId)
{
    // Joins by room id and shows its errors as snacks. Unlike the other two ways in, it does not
    // retry when another room is active.
    if (partyProfileId().isEmpty()) {
        recordError(kNoProfileText, true);
        co_return std::nullopt;
    }
    QPointer<WatchPartyController> self(this);
    setLoading(true);
    resetForNewParty();
    setCurrentParty(std::nullopt);
    std::function<QCoro::Task<WatchPartyModel>()> call = [partyId] { return partyService().join(partyId); };
    const RoomCallOutcome outcome = co_await attemptRoomCall(call, joinTimeoutMs);
    if (!self)
        co_return std::nullopt;
    if (outcome.party) {
        debugLog(kPartyTag + QStringLiteral("joinPartyById ok id=") + outcome.party->id);
        applyJoinedParty(*outcome.party);
        beginSession();
        m_lastError.reset();
    } else if (isLimitReached(outcome.error)) {
        recordError(kTimeoutText, true);
    } else if (isHttpFailure(outcome.error)) {
        logHttpFailure(QStringLiteral("joinPartyById"), outcome.error);
        const QString code = watchPartyErrorCodeOf(outcome.error).value_or(QString());
        QString message = watchPartyErrorMessage(outcome.error);
        if (code == QLatin1String("WATCH_PARTY_NOT_STARTED"))
            message = QStringLiteral("این رویداد هنوز شروع نشده است. کمی قبل از شروع دوباره سر بزنید.");
        else if (code == QLatin1String("WATCH_PARTY_BANNED"))
            message = QStringLiteral("دسترسی شما به این اتاق مسدود شده است.");
        else if (code == QLatin1String("WATCH_PARTY_FULL"))
            message = QStringLiteral("ظرفیت این اتاق تکمیل است.");
        recordError(message, true);
    } else {
        debugLog(kPartyTag + QStringLiteral("joinPartyById error: ") + describeException(outcome.error));
        recordError(watchPartyErrorMessage(outcome.error), true);
    }
    setLoading(false);
    co_return outcome.party;
}

// Takes over a room obtained elsewhere. If it differs from the room held, old signals, chat,
// reactions and sync are dropped first. If none was held, leftovers are cleared. If it is the same
// room, only the model is replaced. In each case the live channel is then ensured.
void WatchPartyController::adoptParty(const WatchPartyModel &party)
{
    const std::optional<QString> previousId = m_currentParty ? std::optional<QString>(m_currentParty->id) : std::nullopt;
    setCurrentParty(party);
    if (previousId && *previousId != party.id) {
        cancelSocketSubscriptions();
        if (auto *bridge = findSeam<WatchPartyReactionRemoteBridge>())
            bridge->detach();
        setChatMessages({});
        setRecentReactions({});
        startDetached(detachWatchPartySync(false, false), QStringLiteral("party sync detach"));
        connectLiveInBackground(party);
        return;
    }
    if (!previousId) {
        // ensureJoined replays the socket's cached state when the socket is already in this room,
        // so old entries are removed before that can happen.
        m_socket.clearCachedState();
        setChatMessages({});
        setRecentReactions({});
    }
    connectLiveInBackground(party);
}

QCoro::Task<> WatchPartyController::leaveParty()
{
    if (!m_currentParty)
        co_return;
    QPointer<WatchPartyController> self(this);
    // The server is told first. If that throws, the exception reaches the caller and the local
    // room stays as it was, so leaving can be tried again.
    co_await partyService().leave(m_currentParty->id);
    if (!self)
        co_return;
    co_await leaveLocally();
    if (self)
        setCurrentParty(std::nullopt);
}

// Ends a lobby visit without clearing m_currentParty, so resumeLobbySession can pick the room up
// again. The caller passes the generation of its own visit: with 4 given and 5 current, a newer
// visit is running and nothing is touched.
QCoro::Task<> WatchPartyController::endLobbySession(int generation)
{
    if (generation != m_sessionGeneration)
        co_return;
    m_sessionActive = false;
    m_lobbyVoiceWanted = false;
    resetPlaybackState();
    m_socket.sendPttStop();
    co_await detachWatchPartySync(true, true);
}

// --- Live channel -------------------------------------------------------------

bool WatchPartyController::isJoinedTo(const QString &partyId) const
{
    // The profile is part of the test: after a profile switch the socket still stands in the room
    // as the old profile, and this returns false so that a new join is made.
    return m_socket.isConnected() && m_socket.partyId() == partyId && m_socket.profileId() == partyProfileId();
}

// Brings the socket into the room by one of three paths: already joined, so the cached state is
// replayed; a join for this room is running, so its result is awaited; otherwise a new join
// starts. A failed join is rethrown to each waiter. Without a profile it returns quietly, so a
// normal return does not prove a join.
QCoro::Task<> WatchPartyController::ensureJoined(WatchPartyModel party)
{
    const QString profileId = partyProfileId();
    if (profileId.isEmpty())
        co_return;
    if (isJoinedTo(party.id)) {
        bindSocketStreams();
        if (auto *bridge = findSeam<WatchPartyReactionRemoteBridge>())
            bridge->attach(this);
        m_socket.replayCachedState();
        co_return;
    }
    if (m_joinInFlight && m_joinInFlight->partyId == party.id) {
        const std::shared_ptr<JoinFlight> flight = m_joinInFlight;
        if (!flight->done.done)
            co_await flight->done.next();
        if (flight->done.error)
            std::rethrow_exception(flight->done.error);
        co_return;
    }
    auto flight = std::make_shared<JoinFlight>();
    flight->partyId = party.id;
    // Published before the first wait, so that a second caller finds the flight instead of
    // disconnecting the socket under it.
    m_joinInFlight = flight;
    co_await runJoinFlight(flight, party, profileId);
    if (flight->done.error)
        std::rethrow_exception(flight->done.error);
}

QCoro::Task<> WatchPartyController::runJoinFlight(std::shared_ptr<JoinFlight> flight, WatchPartyModel party,
                                                  QString profileId)
{
    QPointer<WatchPartyController> self(this);
    std::exception_ptr error;
    try {
        co_await connectAndJoin(party, profileId);
    } catch (...) {
        error = std::current_exception();
    }
    // Cleared only if it is still this flight: a join for another room may have replaced it
    // meanwhile, and that one must remain findable. It is cleared before finish, so a waiter that
    // resumes and joins again starts a new attempt.
    if (self && m_joinInFlight == flight)
        m_joinInFlight.reset();
    flight->done.finish(error);
}

// Moves the socket from whatever room it held into this one, then loads the room and its chat.
// Errors from connecting, joining or loading the chat reach the callers of ensureJoined; one from
// refreshing the room is only logged.
QCoro::Task<> WatchPartyController::connectAndJoin(WatchPartyModel party, QString profileId)
{
    QPointer<WatchPartyController> self(this);
    m_socket.disconnect();
    m_socket.clearCachedState();
    // Bound before connecting, so that members or sync messages sent right after the join are not
    // missed.
    bindSocketStreams();
    co_await m_socket.connect();
    if (!self)
        co_return;
    co_await m_socket.joinRoom(party.id, profileId);
    if (!self)
        co_return;
    if (auto *bridge = findSeam<WatchPartyReactionRemoteBridge>())
        bridge->attach(this);
    markSelfInLobby(profileId);
    try {
        co_await refreshParty();
    } catch (...) {
        debugLog(kPartyTag + QStringLiteral("refreshParty failed: ") + describeException(std::current_exception()));
    }
    if (!self)
        co_return;
    co_await loadChatHistory();
    if (!self)
        co_return;
    // Voice needs someone to talk to, hence two members, and a visit whose lobby has asked for
    // voice. resumeLobbySession raises that wish only after its own join; dropRoomState and
    // endLobbySession withdraw it.
    if (m_currentParty && m_currentParty->members.size() >= 2 && m_sessionActive && m_lobbyVoiceWanted) {
        if (auto *voice = findSeam<WatchPartyVoice>())
            co_await voice->ensureVoice();
    }
}

void WatchPartyController::markSelfInLobby(const QString &profileId)
{
    if (!m_currentParty)
        return;
    QList<WatchPartyMemberModel> members = m_currentParty->members;
    for (WatchPartyMemberModel &member : members) {
        if (member.profileId == profileId) {
            member.isOnline = true;
            member.isInPlayback = false;
        }
    }
    WatchPartyModel::Changes changes;
    changes.members = members;
    setCurrentParty(m_currentParty->copyWith(changes));
}

void WatchPartyController::bindSocketStreams()
{
    // Connecting the same signals twice would run each slot twice per message, so the flag turns
    // repeated calls into no-ops.
    if (m_streamsBound)
        return;
    m_subscriptions << connect(&m_socket, &WatchPartySocketClient::partyMembersReceived, this,
                               &WatchPartyController::onMembers);
    m_subscriptions << connect(&m_socket, &WatchPartySocketClient::syncReceived, this,
                               &WatchPartyController::_applySyncSnapshot);
    m_subscriptions << connect(&m_socket, &WatchPartySocketClient::chatReceived, this, &WatchPartyController::onChat);
    m_subscriptions << connect(&m_socket, &WatchPartySocketClient::reactionReceived, this,
                               &WatchPartyController::_forwardReactionToSync);
    m_subscriptions << connect(&m_socket, &WatchPartySocketClient::kickedReceived, this,
                               &WatchPartyController::onKicked);
    m_subscriptions << connect(&m_socket, &WatchPartySocketClient::partyEndedReceived, this,
                               &WatchPartyController::onEnded);
    m_streamsBound = true;
}

// Replaces the member list and takes both counts from the socket rather than from the list. Voice
// starts from here once a second member shows up, unless a sync controller exists, that is, unless
// a player is playing the party.
void WatchPartyController::onMembers(const QList<WatchPartyMemberModel> &members)
{
    if (!m_currentParty)
        return;
    WatchPartyModel::Changes changes;
    changes.members = members;
    changes.memberCount = m_socket.memberCount();
    changes.onlineCount = m_socket.onlineCount();
    setCurrentParty(m_currentParty->copyWith(changes));
    if (members.size() > 1 && m_sessionActive && m_lobbyVoiceWanted && !findWatchPartySyncController()) {
        if (auto *voice = findSeam<WatchPartyVoice>())
            startDetached(voice->ensureVoice(), QStringLiteral("party voice"));
    }
}

// Applies a sync snapshot by role. The host takes only a changed status from it and keeps its own
// position and playing state. A guest stores the expected position each time, but replaces the
// room only when status or playing changed.
void WatchPartyController::_applySyncSnapshot(const WatchPartySyncModel &sync)
{
    if (!m_currentParty)
        return;
    if (isHost()) {
        if (sync.status == m_currentParty->status)
            return;
        WatchPartySyncModel::Changes own;
        own.status = sync.status;
        WatchPartyModel::Changes changes;
        changes.status = sync.status;
        changes.sync = m_currentParty->sync.copyWith(own);
        setCurrentParty(m_currentParty->copyWith(changes));
        return;
    }
    setLastPosition(sync.expectedPositionSecNow(), sync.isPlaying);
    // Keeps currentPartyChanged from firing for a snapshot that only moves the position: ten
    // snapshots of steady play give at most ten position updates and no room change.
    if (sync.status == m_currentParty->status && sync.isPlaying == m_currentParty->isPlaying)
        return;
    WatchPartyModel::Changes changes;
    changes.status = sync.status;
    changes.positionSec = sync.positionSec;
    changes.isPlaying = sync.isPlaying;
    changes.hostProfileId = sync.hostProfileId;
    changes.sync = sync;
    setCurrentParty(m_currentParty->copyWith(changes));
}

void WatchPartyController::onChat(const WatchPartyChatMessage &message)
{
    // A message whose id is already listed is dropped, so a repeated delivery, or one that
    // loadChatHistory already fetched, appears once.
    for (const WatchPartyChatMessage &known : std::as_const(m_chatMessages)) {
        if (known.id == message.id)
            return;
    }
    QList<WatchPartyChatMessage> messages = m_chatMessages;
    messages.append(message);
    setChatMessages(messages);
}

void WatchPartyController::_forwardReactionToSync(const QVariantMap &reaction)
{
    // The bursts belong to the player's sync controller; without one the
    // reaction is dropped here.
    if (WatchPartySyncController *sync = findWatchPartySyncController())
        sync->_acceptRemoteReaction(reaction);
}

WatchPartySyncController *WatchPartyController::syncController() const { return findWatchPartySyncController(); }

void WatchPartyController::onKicked(const QVariantMap &payload)
{
    const QString profileId = textOf(payload.value(QStringLiteral("profile_id")));
    // The notice names a profile and may concern another member; only the own profile's removal
    // ends the visit here. An empty id is refused explicitly, as it would otherwise match when no
    // profile is stored.
    if (profileId.isEmpty() || profileId != partyProfileId())
        return;
    const bool banned = payload.value(QStringLiteral("banned")).typeId() == QMetaType::Bool
                        && payload.value(QStringLiteral("banned")).toBool();
    showPartySnack(kPartyTitle, banned ? QStringLiteral("میزبان شما را از این اتاق مسدود کرد.")
                                                : QStringLiteral("میزبان شما را از اتاق خارج کرد."));
    endFromChannel();
}

// Tells the user, closes the party's pages and state, opens the plans page if the minutes ran out,
// and refreshes the home data last. A missing payload or another reason gives the general message.
void WatchPartyController::onEnded(const std::optional<QVariantMap> &payload)
{
    const QString reason = payload ? textOf(payload->value(QStringLiteral("reason"))) : QString();
    const bool quota = reason == QLatin1String("WATCH_PARTY_QUOTA_EXHAUSTED");
    if (quota) {
        showPartySnack(QStringLiteral("پایان تماشای گروهی"),
                                QStringLiteral("سهمیه دقیقه تماشای چندنفره میزبان تمام شد. برای ادامه، اشتراک مناسب "
                                               "تهیه کنید."));
    } else {
        showPartySnack(kPartyTitle, QStringLiteral("اتاق به پایان رسید"));
    }
    endFromChannel();
    // The party's routes are closed first, so the plans page is not what
    // stops the closing.
    if (quota)
        openPlansPage();
    auto refresh = []() -> QCoro::Task<> {
        if (auto *banner = findSeam<WatchPartyBannerReload>())
            banner->refreshActive();
        co_await V2AuthService::syncSubscription();
        if (auto *home = findSeam<HomeDataRefresh>())
            co_await home->reloadHomeData();
        if (auto *account = findSeam<AccountProfileNotice>())
            account->notifyProfileChanged();
    };
    startDetached(refresh(), QStringLiteral("home after watch party"));
}

void WatchPartyController::endFromChannel()
{
    // The pages go first: a player page showing this party must close before
    // its controllers are disposed.
    closePartyScreens();
    auto leave = [](QPointer<WatchPartyController> self) -> QCoro::Task<> {
        co_await self->leaveLocally();
        if (self)
            self->setCurrentParty(std::nullopt);
    };
    startDetached(leave(QPointer<WatchPartyController>(this)), QStringLiteral("party left"));
}

// Pops routes from the top until one that does not belong to a party is reached. With home,
// details, a party lobby and a party player stacked, two are closed and details shows. It also
// stops when the router cannot go back, which prevents an endless loop.
void WatchPartyController::closePartyScreens()
{
    Router &router = Router::instance();
    for (;;) {
        const RouteEntry *top = router.current();
        if (!top)
            return;
        const bool partyRoute = top->name.contains(QStringLiteral("watch-party"));
        // The full player page is pushed directly by the player's route, so
        // its own arguments say whether it shows this party.
        const bool partyPlayer = top->arguments.typeId() == QMetaType::QVariantMap
                                 && isPartyRouteArguments(top->arguments.toMap());
        if (!(partyRoute || partyPlayer) || !router.back())
            return;
    }
}

// Begins a lobby visit and brings everything up for it: find the room, join or rejoin the channel,
// refresh room and chat, then ask for voice. After the longer steps it compares the generation and
// stops if a newer visit has begun.
QCoro::Task<> WatchPartyController::resumeLobbySession()
{
    beginSession();
    const int generation = m_sessionGeneration;
    QPointer<WatchPartyController> self(this);
    if (!m_currentParty) {
        const RouteEntry *route = Router::instance().current();
        if (route && route->arguments.canConvert<WatchPartyModel>()) {
            const WatchPartyModel argument = route->arguments.value<WatchPartyModel>();
            if (!argument.id.isEmpty())
                setCurrentParty(argument);
        }
    }
    if (!m_currentParty) {
        co_await loadActiveParty();
        if (!self || generation != m_sessionGeneration || !m_currentParty)
            co_return;
    }
    const WatchPartyModel party = *m_currentParty;
    bindSocketStreams();
    if (auto *bridge = findSeam<WatchPartyReactionRemoteBridge>())
        bridge->attach(this);
    try {
        if (!m_socket.isConnected() || m_socket.partyId() != party.id) {
            co_await ensureJoined(party);
        } else {
            // The socket is already connected for this room, so its own join check is enough, with
            // a limit of 8 seconds. The replay then repeats the cached state for the slots bound
            // above.
            QCoro::Task<> joined = m_socket.ensureJoined();
            co_await withTimeout(std::move(joined), 8000);
            if (self)
                m_socket.replayCachedState();
        }
        if (!self || generation != m_sessionGeneration)
            co_return;
        startDetached(refreshParty(), QStringLiteral("party refresh"));
        startDetached(loadChatHistory(), QStringLiteral("party chat history"));
    } catch (...) {
        debugLog(kPartyTag + QStringLiteral("resumeLobbySession failed: ") + describeException(std::current_exception()));
    }
    if (!self || generation != m_sessionGeneration || !m_sessionActive)
        co_return;
    updateLastKnownPlayback();
    // Raised here and not earlier, so that the join above leaves starting the voice to the call
    // below.
    m_lobbyVoiceWanted = true;
    if (auto *voice = findSeam<WatchPartyVoice>())
        co_await voice->ensureVoice();
}

// Matches the local room with the one the server calls active. None active: a held room is left,
// unless a visit is running. Same id: the model is replaced and the channel ensured. Another id:
// the old room is left and the active one joined. Errors are rethrown after the cleanup.
QCoro::Task<> WatchPartyController::loadActiveParty()
{
    QPointer<WatchPartyController> self(this);
    setLoading(true);
    std::exception_ptr error;
    try {
        QCoro::Task<std::optional<WatchPartyModel>> fetch = partyService().fetchActive();
        const std::optional<WatchPartyModel> active = co_await std::move(fetch);
        if (!self)
            co_return;
        if (!active) {
            if (m_currentParty && !m_sessionActive) {
                co_await leaveLocally();
                if (self)
                    setCurrentParty(std::nullopt);
            }
        } else if (m_currentParty && m_currentParty->id == active->id) {
            setCurrentParty(active);
            if (isJoinedTo(active->id)) {
                bindSocketStreams();
                if (auto *bridge = findSeam<WatchPartyReactionRemoteBridge>())
                    bridge->attach(this);
                m_socket.replayCachedState();
            } else {
                co_await ensureJoined(*active);
            }
        } else {
            // What an earlier room left goes; a lobby visit under way goes on
            // with the active room (none held yet: nothing to leave, and
            // leaving would end the session the lobby just began).
            if (m_currentParty) {
                // leaveLocally clears m_sessionActive but does not change the generation. An equal
                // number afterwards therefore means that no newer visit began, and the flag can be
                // raised again for the running one.
                const bool visiting = m_sessionActive;
                const int generation = m_sessionGeneration;
                co_await leaveLocally();
                if (!self)
                    co_return;
                if (visiting && generation == m_sessionGeneration)
                    m_sessionActive = true;
            }
            setCurrentParty(active);
            co_await ensureJoined(*active);
        }
    } catch (...) {
        error = std::current_exception();
    }
    // Cleared on failure too: left set, it would keep the join page's button
    // disabled and the lobby covered.
    if (self)
        setLoading(false);
    if (error)
        std::rethrow_exception(error);
}

QCoro::Task<> WatchPartyController::refreshParty()
{
    if (!m_currentParty)
        co_return;
    QPointer<WatchPartyController> self(this);
    const QString id = m_currentParty->id;
    const WatchPartyModel party = co_await partyService().fetchParty(id);
    if (!self)
        co_return;
    setCurrentParty(party);
    // While a player plays the party, the sync controller keeps these.
    if (!findWatchPartySyncController())
        updateLastKnownPlayback();
}

QCoro::Task<> WatchPartyController::loadChatHistory()
{
    if (!m_currentParty)
        co_return;
    QPointer<WatchPartyController> self(this);
    const QString id = m_currentParty->id;
    QList<WatchPartyChatMessage> messages = co_await partyService().fetchMessages(id);
    if (self)
        setChatMessages(std::move(messages));
}

// Starts the room on the server if this profile is the host. A held quota that forbids starting is
// refreshed once before it is believed, as it may be out of date. No result is returned: a caller
// has to look at the room's status afterwards.
QCoro::Task<> WatchPartyController::startPartyAsHost()
{
    if (!m_currentParty || !isHost())
        co_return;
    QPointer<WatchPartyController> self(this);
    auto quotaExhausted = [this] { showWatchPartyQuotaExhausted(); };
    if (!m_quota.canStart) {
        co_await refreshQuota();
        if (!self)
            co_return;
        if (!m_quota.canStart) {
            quotaExhausted();
            co_return;
        }
    }
    std::exception_ptr error;
    try {
        const QString id = m_currentParty->id;
        const WatchPartyModel started = co_await partyService().start(id);
        if (!self)
            co_return;
        setCurrentParty(started);
        setLastPosition(0, started.sync.isPlaying);
    } catch (...) {
        // Kept for after the handler, because the quota case has to await refreshQuota and a catch
        // handler cannot contain co_await.
        error = std::current_exception();
    }
    if (!error || !self)
        co_return;
    if (watchPartyErrorCodeOf(error) == QStringLiteral("WATCH_PARTY_QUOTA_EXHAUSTED")) {
        co_await refreshQuota();
        if (self)
            quotaExhausted();
        co_return;
    }
    showPartySnack(kPartyTitle, watchPartyErrorMessage(error));
}

QCoro::Task<> WatchPartyController::setGuestControls()
{
    if (!m_currentParty || !isHost())
        co_return;
    QPointer<WatchPartyController> self(this);
    try {
        const QString id = m_currentParty->id;
        const WatchPartyModel party = co_await partyService().enableGuestControls(id);
        if (self)
            setCurrentParty(party);
    } catch (...) {
        debugLog(kPartyTag + QStringLiteral("setGuestControls failed: ") + describeException(std::current_exception()));
        showPartySnack(kPartyTitle, watchPartyErrorMessage(std::current_exception()));
    }
}

// Returns whether the server accepted the removal. The room is refreshed in the background, so
// true does not yet mean that the member has gone from m_currentParty.
QCoro::Task<bool> WatchPartyController::kickMember(QString targetProfileId, bool ban)
{
    if (!m_currentParty)
        co_return false;
    try {
        const QString id = m_currentParty->id;
        co_await partyService().kickMember(id, targetProfileId, ban);
    } catch (...) {
        debugLog(kPartyTag + QStringLiteral("kickMember error: ") + describeException(std::current_exception()));
        showPartySnack(kPartyTitle, QStringLiteral("اخراج کاربر انجام نشد."));
        co_return false;
    }
    showPartySnack(kPartyTitle, ban ? QStringLiteral("کاربر اخراج و مسدود شد.")
                                             : QStringLiteral("کاربر از اتاق اخراج شد."));
    startDetached(refreshParty(), QStringLiteral("party refresh"));
    co_return true;
}

QCoro::Task<bool> WatchPartyController::reportMessage(QString messageId)
{
    if (!m_currentParty)
        co_return false;
    try {
        const QString id = m_currentParty->id;
        co_await partyService().reportMessage(id, messageId);
    } catch (...) {
        debugLog(kPartyTag + QStringLiteral("reportMessage error: ") + describeException(std::current_exception()));
        showPartySnack(QStringLiteral("گزارش"), QStringLiteral("ثبت گزارش انجام نشد."));
        co_return false;
    }
    showPartySnack(QStringLiteral("گزارش"), QStringLiteral("پیام گزارش شد. ممنون از همکاری شما."));
    co_return true;
}

// Sends an emoji after trying to bring the socket into the room. A failed reconnect is only
// logged, because the result of the send itself decides what the user sees. Only a sent emoji
// enters the recent list.
QCoro::Task<> WatchPartyController::sendReaction(QString emoji)
{
    if (!m_currentParty)
        co_return;
    QPointer<WatchPartyController> self(this);
    const WatchPartyModel party = *m_currentParty;
    try {
        if (isJoinedTo(party.id))
            co_await m_socket.ensureJoined();
        else
            co_await ensureJoined(party);
    } catch (...) {
        debugLog(kPartyTag + QStringLiteral("reaction reconnect failed: ") + describeException(std::current_exception()));
    }
    if (!self)
        co_return;
    const bool sent = co_await m_socket.sendReaction(emoji, reactionKeyForEmoji(emoji));
    if (!self)
        co_return;
    if (!sent) {
        showReactionSendFailed();
        co_return;
    }
    QStringList reactions = m_recentReactions;
    reactions.append(emoji);
    while (reactions.size() > recentReactionLimit)
        reactions.removeFirst();
    setRecentReactions(reactions);
}

void WatchPartyController::showReactionSendFailed()
{
    showPartySnack(kPartyTitle, QStringLiteral("ارسال واکنش ناموفق بود. اتصال را بررسی کنید."));
}

void WatchPartyController::showWatchPartyQuotaExhausted()
{
    showPartySnack(kPartyTitle, kQuotaText);
    openPlansPage();
}

void WatchPartyController::openPlansPage() { Router::instance().toNamed(QStringLiteral("/plans")); }

// --- Inline playback ----------------------------------------------------------------

// One manifest request, shared by whoever waits for it.
struct WatchPartyController::ManifestFlight
{
    QString key;
    detail::CompletionSignal done;
    // Set before done is finished. It can be empty without an error, when the playback start gave
    // no manifest; waiters then go on without one.
    std::optional<PlaybackManifest> manifest;
};

// Identifies the state for which playback was last set up. Room 42 moving from "lobby" to a status
// such as "playing" changes the key from "42|lobby|false" to "42|playing|true", so
// ensureInlinePlayback does its work again.
std::optional<QString> WatchPartyController::inlineKey() const
{
    if (!m_currentParty)
        return std::nullopt;
    return m_currentParty->id + QLatin1Char('|') + m_currentParty->status + QLatin1Char('|')
           + (m_currentParty->isInProgress() ? QStringLiteral("true") : QStringLiteral("false"));
}

QString WatchPartyController::contentKey() const
{
    return m_currentParty ? m_currentParty->contentType + QLatin1Char(':') + m_currentParty->contentId : QString();
}

namespace {
// Builds the small title record that the playback start and the player arguments need, from the
// room's content id and type. An "episode" becomes "series"; any other type becomes "video".
std::shared_ptr<Video> partyTitleRecord(const WatchPartyModel &party)
{
    auto video = std::make_shared<Video>();
    video->id = party.contentId;
    video->tag = party.contentId;
    video->type = party.contentType == QLatin1String("episode") ? QStringLiteral("series") : QStringLiteral("video");
    return video;
}
} // namespace

// prepareInlinePlayback adds the manifest to this map when it has one. The keys are a contract
// with whoever reads the arguments and must be kept as spelled, "edpisoid_index" included.
QVariantMap WatchPartyController::inlineArgumentsFor(const WatchPartyModel &party) const
{
    return {
        {QStringLiteral("data"), QVariant::fromValue(*partyTitleRecord(party))},
        {QStringLiteral("isLocal"), false},
        {QStringLiteral("path"), QString()},
        {QStringLiteral("edpisoid_index"), 0},
        {QStringLiteral("watch_party"), true},
        {QStringLiteral("watch_party_id"), party.id},
        {QStringLiteral("watch_party_inline"), true},
        {QStringLiteral("watch_party_pause_until_ready"), true},
        {QStringLiteral("playback_content_type"), party.contentType},
        {QStringLiteral("playback_content_id"), party.contentId},
    };
}

// Starts the manifest request early, so that prepareInlinePlayback can wait for one already under
// way. A second call for the same content does nothing, whether the request is still running or
// has succeeded; a failed one removes itself, so a later call tries again.
void WatchPartyController::prefetchManifest()
{
    if (!m_currentParty || !useV2Api() || !hasProfileSession())
        return;
    const QString key = contentKey();
    if (m_manifestPrefetch && m_manifestPrefetchKey == key)
        return;
    auto flight = std::make_shared<ManifestFlight>();
    flight->key = key;
    // Both members are set before the coroutine is called: QCoro runs a task up to its first wait
    // at once, and a failure in that stretch would otherwise be stored here afterwards as if it
    // were pending.
    m_manifestPrefetch = flight;
    m_manifestPrefetchKey = key;
    auto run = [](QPointer<WatchPartyController> self, std::shared_ptr<ManifestFlight> pending,
                  WatchPartyModel party) -> QCoro::Task<> {
        std::exception_ptr error;
        try {
            // Named before the wait: g++ 12 may destroy such temporaries twice.
            std::shared_ptr<Video> record = partyTitleRecord(party);
            const QList<EpisoidsData> noEpisodes;
            QCoro::Task<std::optional<PlaybackManifest>> start =
                startPlaybackForVideo(record, party.contentId, party.contentType, 0, noEpisodes);
            pending->manifest = co_await std::move(start);
        } catch (...) {
            error = std::current_exception();
            debugLog(kPartyTag + QStringLiteral("prefetch manifest failed: ") + describeException(error));
            // Only while the key is still this request's.
            if (self && self->m_manifestPrefetch == pending) {
                // Removed before done is finished, so that a waiter which resumes and calls
                // prefetchManifest gets a new request and not the failed one.
                self->m_manifestPrefetch.reset();
                self->m_manifestPrefetchKey.reset();
            }
        }
        pending->done.finish(error);
    };
    startDetached(run(QPointer<WatchPartyController>(this), flight, *m_currentParty),
                  QStringLiteral("party manifest prefetch"));
}

// Obtains a manifest and publishes the player arguments. Without force, existing arguments are
// kept and only the party id is set again; with force, the work is repeated. On failure the
// arguments stay untouched and an error text is set instead.
QCoro::Task<> WatchPartyController::prepareInlinePlayback(bool force)
{
    if (!m_currentParty || !m_sessionActive)
        co_return;
    if (!force && m_inlineArgs) {
        setPlaybackPartyId(m_currentParty->id);
        co_return;
    }
    QPointer<WatchPartyController> self(this);
    if (force && m_playbackReady) {
        m_playbackReady = false;
        Q_EMIT playbackReadyChanged();
    }
    setInlinePreparing(true);
    setInlineError(std::nullopt);
    if (!hasProfileSession()) {
        setInlineError(QStringLiteral("برای تماشا باید وارد حساب کاربری شوید."));
        setInlinePreparing(false);
        co_return;
    }
    const WatchPartyModel party = *m_currentParty;
    std::optional<PlaybackManifest> manifest;
    std::exception_ptr failure;
    if (useV2Api()) {
        auto fromFlight = [](std::shared_ptr<ManifestFlight> flight) -> QCoro::Task<std::optional<PlaybackManifest>> {
            if (!flight->done.done)
                co_await flight->done.next();
            if (flight->done.error)
                std::rethrow_exception(flight->done.error);
            co_return flight->manifest;
        };
        bool obtained = false;
        // The pending prefetch, else a new one.
        for (int round = 0; round < 2 && !obtained; ++round) {
            // Round 0 waits for the stored prefetch. If that failed, it removed itself, and round
            // 1 starts another; if it succeeded, even with an empty manifest, the loop ends. After
            // two failures the direct call below is the last attempt, and only its error is shown.
            if (round == 1)
                prefetchManifest();
            // The content may have changed since the prefetch; a manifest for another title must
            // not be used.
            if (!m_manifestPrefetch || m_manifestPrefetchKey != contentKey())
                continue;
            try {
                QCoro::Task<std::optional<PlaybackManifest>> pending = fromFlight(m_manifestPrefetch);
                manifest = co_await std::move(pending);
                obtained = true;
            } catch (...) {
            }
            if (!self)
                co_return;
        }
        if (!obtained) {
            try {
                std::shared_ptr<Video> record = partyTitleRecord(party);
                const QList<EpisoidsData> noEpisodes;
                QCoro::Task<std::optional<PlaybackManifest>> start =
                    startPlaybackForVideo(record, party.contentId, party.contentType, 0, noEpisodes);
                manifest = co_await std::move(start);
            } catch (...) {
                failure = std::current_exception();
            }
            if (!self)
                co_return;
        }
    }
    // The session may have ended during the waits; publishing arguments then would bring up a
    // player for a room already left.
    if (m_sessionActive && !failure) {
        setPlaybackPartyId(party.id);
        QVariantMap arguments = inlineArgumentsFor(party);
        if (manifest)
            arguments.insert(QStringLiteral("playback_manifest"), QVariant::fromValue(*manifest));
        setInlineArgs(arguments);
    }
    if (failure) {
        PartyPlayerControls *controls = findSeam<PartyPlayerControls>();
        setInlineError(controls ? controls->playbackFailureMessage(failure) : describeException(failure));
    }
    setInlinePreparing(false);
}

// Brings the embedded player in step with the room: prefetch, prepare the arguments, start the
// room if the host is still in the lobby, then attach the sync. It returns early when another run
// is under way or the same key is already attached.
QCoro::Task<> WatchPartyController::ensureInlinePlayback()
{
    if (!m_currentParty || !m_sessionActive || m_enteringInline)
        co_return;
    const std::optional<QString> key = inlineKey();
    if (key == m_lastInlineKey && m_inlineArgs && m_inlineAttached)
        co_return;
    QPointer<WatchPartyController> self(this);
    m_enteringInline = true;
    m_lastInlineKey = key;
    std::exception_ptr error;
    try {
        prefetchManifest();
        // The host's room is started without asking, but only once until dropRoomState resets the
        // flag. Without the flag, a failed start would be repeated at each call.
        const bool autoStart = isHost() && m_currentParty->status == QLatin1String("lobby") && !m_autoStartRequested;
        if (autoStart)
            m_autoStartRequested = true;
        QCoro::Task<> prepare = prepareInlinePlayback(false);
        if (autoStart) {
            // QCoro tasks run as soon as they are called, so preparing and starting overlap here,
            // and the waits below only collect them in turn.
            QCoro::Task<> start = startPartyAsHost();
            co_await std::move(prepare);
            co_await std::move(start);
        } else {
            co_await std::move(prepare);
        }
        if (self) {
            co_await Clock::instance().delay(16);
            // Tested anew, as the start above may have changed the status. A guest in the lobby
            // gets prepared arguments but no attached sync; the key changes when the room starts,
            // and the next call attaches.
            if (self && m_currentParty && m_currentParty->isInProgress()) {
                const bool ok = co_await attachInlinePlayer();
                if (self && !ok) {
                    // Forgets the key, so that retryInlinePlayback or another later call does the
                    // work again.
                    m_inlineAttached = false;
                    m_lastInlineKey.reset();
                }
            }
        }
    } catch (...) {
        error = std::current_exception();
    }
    if (self)
        m_enteringInline = false;
    if (error)
        std::rethrow_exception(error);
}

// Waits for a player to register and then ties it to the room's sync. It polls up to 40 times with
// 60 ms between, so about 2.4 seconds of pauses plus the time of the awaited steps, and stops
// early when the session ends. False means that the sync was not attached.
QCoro::Task<bool> WatchPartyController::attachInlinePlayer()
{
    if (!m_sessionActive || !m_inlineArgs)
        co_return false;
    QPointer<WatchPartyController> self(this);
    for (int round = 0; round < 40 && self && m_sessionActive; ++round) {
        PartyPlayerControls *controls = findSeam<PartyPlayerControls>();
        QPointer<PlayerEngine> player = controls ? controls->registeredPlayer() : nullptr;
        if (player) {
            if (player->duration() > 0 || player->playing())
                markPlaybackReady();
            co_await m_socket.ensureJoined();
            if (!self)
                co_return false;
            QCoro::Task<> attach = attachWatchPartySync(player);
            co_await std::move(attach);
            if (!self)
                co_return false;
            if (QPointer<WatchPartySyncController> sync = findWatchPartySyncController()) {
                co_await sync->alignOnPlayerOpened();
                if (!self)
                    co_return false;
                markPlaybackReady();
                m_inlineAttached = true;
                co_return true;
            }
        }
        co_await Clock::instance().delay(60);
    }
    co_return false;
}

void WatchPartyController::retryInlinePlayback()
{
    // Relies on the guards in ensureInlinePlayback, so a retry during a run that is still going
    // does nothing more.
    startDetached(ensureInlinePlayback(), QStringLiteral("party inline playback"));
}
