/*
 * Shares one platform wake lock among the open player sessions. The registry keeps raw pointers to
 * the live sessions and an owner id, while each session keeps the registry alive through a
 * shared_ptr and removes itself from the list when it ends or is destroyed. Moving to the front or
 * back claims ownership where allowed, then either enables through the effective session's bridge
 * or releases. Other sessions can change state while a platform call is awaited, so enable() and
 * finishRelease() look at the sessions again before going on.
 */
#include "app/features/feature_video_player/presentation/player_wake_lock_session.h"

#include "platform/debug_log.h"
#include "toolkit/async.h"

#include <algorithm>

PlayerWakeLockRegistry::PlayerWakeLockRegistry(BridgeMaker makeBridge) : m_makeBridge(std::move(makeBridge)) {}

std::shared_ptr<PlayerWakeLockRegistry> PlayerWakeLockRegistry::onSessionBus()
{
    std::shared_ptr<ScreenSaverInhibition> inhibition = ScreenSaverInhibition::onSessionBus();
    return std::make_shared<PlayerWakeLockRegistry>(
        [inhibition] { return std::make_shared<PlatformPlayerWakeLockBridge>(inhibition); });
}

std::shared_ptr<PlayerWakeLockSession> PlayerWakeLockRegistry::open()
{
    // Ids start at 1, so an owner id of 0 matches no session.
    const int id = ++m_lastId;
    // The constructor is private, so make_shared could not call it. The shared_ptr must exist
    // before scheduleReassert() runs, because that takes weak_from_this().
    std::shared_ptr<PlayerWakeLockSession> session(
        new PlayerWakeLockSession(shared_from_this(), id, m_makeBridge()));
    _live.push_back(session.get());
    // A new session starts with m_foreground true, so it already wants the screen awake and
    // becomes the owner outright, without the test in claimOwnership().
    m_ownerId = id;
    session->scheduleReassert();
    return session;
}

bool PlayerWakeLockRegistry::anySessionWantsAwake() const
{
    return std::any_of(_live.begin(), _live.end(), [](const PlayerWakeLockSession *s) { return s->wantsAwake(); });
}

std::shared_ptr<PlayerWakeLockSession> PlayerWakeLockRegistry::newestAwakeSession() const
{
    PlayerWakeLockSession *newest = nullptr;
    // With ids 1, 2 and 3 live and 3 in the background without picture-in-picture, the result is
    // session 2.
    for (PlayerWakeLockSession *session : _live)
        if (session->wantsAwake() && (!newest || session->_id > newest->_id))
            newest = session;
    return newest ? newest->shared_from_this() : nullptr;
}

std::shared_ptr<PlayerWakeLockSession> PlayerWakeLockRegistry::ownerSession() const
{
    for (PlayerWakeLockSession *session : _live)
        if (session->_id == m_ownerId && !session->m_disposed)
            return session->shared_from_this();
    return nullptr;
}

std::shared_ptr<PlayerWakeLockSession> PlayerWakeLockRegistry::currentAwakeSession() const
{
    std::shared_ptr<PlayerWakeLockSession> owner = ownerSession();
    if (owner && owner->wantsAwake())
        return owner;
    return newestAwakeSession();
}

void PlayerWakeLockRegistry::claimOwnership(PlayerWakeLockSession &session)
{
    // An ended session never takes the lock back.
    if (session.m_disposed || m_ownerId == session._id)
        return;
    // If session 3 owns the lock and still wants it, session 2 coming to the front leaves the
    // owner id at 3; once 3 no longer wants it, the same call sets the id to 2.
    const std::shared_ptr<PlayerWakeLockSession> owner = ownerSession();
    if (!owner || !owner->wantsAwake())
        m_ownerId = session._id;
}

PlayerWakeLockSession::PlayerWakeLockSession(std::shared_ptr<PlayerWakeLockRegistry> registry, int id,
                                             std::shared_ptr<PlatformPlayerWakeLockBridge> bridge)
    : m_registry(std::move(registry)), _id(id), m_bridge(std::move(bridge))
{
}

PlayerWakeLockSession::~PlayerWakeLockSession()
{
    // A session dropped without an ending still leaves the live set: the
    // registry never points at a session that is gone.
    auto &live = m_registry->_live;
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

void PlayerWakeLockSession::scheduleReassert()
{
    // The session owns this timer, so a strong pointer in the callback would let the session keep
    // itself alive.
    std::weak_ptr<PlayerWakeLockSession> weak = weak_from_this();
    m_reassertTimer.start(reassertIntervalMs, [weak] {
        const std::shared_ptr<PlayerWakeLockSession> self = weak.lock();
        if (!self || self->m_disposed)
            return;
        // Armed again before wantsAwake() is tested, so a session in the background keeps ticking
        // and resumes asserting the lock when it wants it again.
        self->scheduleReassert();
        if (self->wantsAwake())
            startDetached(self->ensureAwake(), QStringLiteral("PlayerWakeLockSession.ensureAwake"));
    });
}

QCoro::Task<> PlayerWakeLockSession::ensureAwake()
{
    if (!wantsAwake())
        co_return;
    // This may be another session: when the owner still wants the screen awake, its bridge is used
    // instead of the caller's.
    const std::shared_ptr<PlayerWakeLockSession> effective = m_registry->currentAwakeSession();
    if (effective)
        co_await effective->enable();
}

QCoro::Task<> PlayerWakeLockSession::enable()
{
    if (!wantsAwake())
        co_return;
    // Kept alive through the platform calls, whatever its page does.
    const std::shared_ptr<PlayerWakeLockSession> self = shared_from_this();
    try {
        const std::shared_ptr<PlatformPlayerWakeLockBridge> bridge = self->m_bridge;
        co_await bridge->enable();
        // Recorded before the state is tested again, so a later release can find the bridge that
        // turned the lock on even if this session lost interest during the await.
        self->m_registry->m_activeBridge = bridge;
        if (!self->wantsAwake())
            co_return;
        const bool on = co_await bridge->isEnabled();
        if (!self->wantsAwake())
            co_return;
        // One retry only, and its outcome is not read back; the reassert timer makes the next
        // attempt.
        if (!on)
            co_await bridge->enable();
    } catch (...) {
        // The failure stops here, so callers awaiting enable() go on as if it had finished.
        debugLog(QStringLiteral("PlayerWakeLockSession.enable failed: ") + describeException(std::current_exception()));
    }
}

std::shared_ptr<PlatformPlayerWakeLockBridge> PlayerWakeLockSession::releasingBridge() const
{
    // After end() a sole session is no longer found as owner, so the release goes to the bridge
    // that enabled last, or to the session's own if none is recorded.
    if (const std::shared_ptr<PlayerWakeLockSession> owner = m_registry->ownerSession())
        if (owner->m_bridge)
            return owner->m_bridge;
    if (m_registry->m_activeBridge)
        return m_registry->m_activeBridge;
    return m_bridge;
}

QCoro::Task<> PlayerWakeLockSession::disable()
{
    const std::shared_ptr<PlayerWakeLockSession> self = shared_from_this();
    if (m_registry->anySessionWantsAwake())
        co_return;
    co_await finishRelease(releasingBridge(), QStringLiteral("PlayerWakeLockSession.disable"));
}

QCoro::Task<> PlayerWakeLockSession::markForeground()
{
    if (m_disposed)
        co_return;
    m_foreground = true;
    m_pictureInPicture = false;
    m_registry->claimOwnership(*this);
    co_await ensureAwake();
}

QCoro::Task<> PlayerWakeLockSession::markBackground(bool pipActive)
{
    if (m_disposed)
        co_return;
    m_foreground = false;
    m_pictureInPicture = pipActive;
    // With pipActive true this session counts itself, so the lock stays on. With false the lock is
    // released only if no other session wants it.
    if (m_registry->anySessionWantsAwake()) {
        m_registry->claimOwnership(*this);
        co_await ensureAwake();
    } else {
        co_await disable();
    }
}

void PlayerWakeLockSession::end()
{
    // Setting the flag and leaving the list take the session out of both the owner and the
    // newest-awake lookups, which is why callers run end() before choosing a successor.
    m_disposed = true;
    m_reassertTimer.stop();
    auto &live = m_registry->_live;
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

QCoro::Task<> PlayerWakeLockSession::disposeAsync()
{
    if (m_disposed)
        co_return;
    const std::shared_ptr<PlayerWakeLockSession> self = shared_from_this();
    end();
    if (const std::shared_ptr<PlayerWakeLockSession> newest = m_registry->newestAwakeSession()) {
        m_registry->m_ownerId = newest->_id;
        co_await newest->enable();
    } else {
        // disable() does not test m_disposed, so it still works for a session that has just ended.
        co_await self->disable();
    }
}

void PlayerWakeLockSession::releaseSync()
{
    if (m_disposed)
        return;
    end();
    if (const std::shared_ptr<PlayerWakeLockSession> newest = m_registry->newestAwakeSession()) {
        m_registry->m_ownerId = newest->_id;
        startDetached(newest->enable(), QStringLiteral("PlayerWakeLockSession.enable"));
        return;
    }
    // finishRelease() holds its own shared_ptr to the session, so the caller may drop the session
    // as soon as this returns.
    startDetached(finishRelease(releasingBridge(), QStringLiteral("PlayerWakeLockSession.releaseSync")),
                  QStringLiteral("PlayerWakeLockSession.releaseSync"));
}

QCoro::Task<> PlayerWakeLockSession::finishRelease(std::shared_ptr<PlatformPlayerWakeLockBridge> bridge,
                                                  QString caller)
{
    const std::shared_ptr<PlayerWakeLockSession> self = shared_from_this();
    const std::shared_ptr<PlayerWakeLockRegistry> registry = m_registry;
    try {
        co_await bridge->disable();
        // A page came to the front meanwhile: the lock is its again.
        if (const std::shared_ptr<PlayerWakeLockSession> newest = registry->newestAwakeSession()) {
            registry->m_ownerId = newest->_id;
            co_await newest->enable();
            co_return;
        }
        // Owner id 0 lets the next claimOwnership() by a live session succeed. When the bridge's
        // disable() throws, these two lines are skipped and both values stay as they were.
        registry->m_activeBridge.reset();
        registry->m_ownerId = 0;
    } catch (...) {
        debugLog(caller + QStringLiteral(" failed: ") + describeException(std::current_exception()));
    }
}
