#pragma once

#include "toolkit/clock_timer.h"
#include "platform/platform_player_wake_lock_bridge.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <vector>

class PlayerWakeLockSession;

// The sessions of every player page alive in the run and the one platform
// wake lock they share. One instance lives in the service registry; each
// player page opens a session on it.
//
// The newest session that wants the screen awake owns the lock; a session
// never takes the lock from an owner that still wants it, and the lock is
// released only when no live session wants it.
class PlayerWakeLockRegistry : public std::enable_shared_from_this<PlayerWakeLockRegistry>
{
public:
    using BridgeMaker = std::function<std::shared_ptr<PlatformPlayerWakeLockBridge>()>;

    // `makeBridge` gives each new session its bridge.
    explicit PlayerWakeLockRegistry(BridgeMaker makeBridge);
    // Bridges over the session bus's screen saver, sharing one inhibition.
    static std::shared_ptr<PlayerWakeLockRegistry> onSessionBus();

    // A new session: the next id, live, and the owner.
    std::shared_ptr<PlayerWakeLockSession> open();

    bool anySessionWantsAwake() const;
    // The live session with the largest id among those that want the
    // screen awake.
    std::shared_ptr<PlayerWakeLockSession> newestAwakeSession() const;
    // The live, not disposed session whose id is the owner id.
    std::shared_ptr<PlayerWakeLockSession> ownerSession() const;
    // The owner when it wants the screen awake, else the newest wanting one.
    std::shared_ptr<PlayerWakeLockSession> currentAwakeSession() const;
    // `session` becomes the owner when the owner id is not its own and there
    // is no owner or the owner no longer wants the screen awake.
    void claimOwnership(PlayerWakeLockSession &session);

    int ownerId() const { return m_ownerId; }
    std::shared_ptr<PlatformPlayerWakeLockBridge> activeBridge() const { return m_activeBridge; }
    int liveCount() const { return int(_live.size()); }

private:
    friend class PlayerWakeLockSession;

    BridgeMaker m_makeBridge;
    // Live sessions in the order they opened.
    std::vector<PlayerWakeLockSession *> _live;
    int m_lastId = 0;
    int m_ownerId = 0;
    // The bridge that last turned the lock on.
    std::shared_ptr<PlatformPlayerWakeLockBridge> m_activeBridge;
};

// One player page's claim on the screen staying awake: while the page is in
// front, or its video is in picture-in-picture, it wants the screen awake.
// Every 8 s (on the app clock) the session asserts the lock again, since the
// platform may drop it. After every awaited platform call a step checks
// again that its session is live and still wants the screen awake, so a
// pause or a close that arrives meanwhile wins.
class PlayerWakeLockSession : public std::enable_shared_from_this<PlayerWakeLockSession>
{
public:
    static constexpr qint64 reassertIntervalMs = 8000;

    ~PlayerWakeLockSession();
    PlayerWakeLockSession(const PlayerWakeLockSession &) = delete;
    PlayerWakeLockSession &operator=(const PlayerWakeLockSession &) = delete;

    int id() const { return _id; }
    bool isDisposed() const { return m_disposed; }
    bool inForeground() const { return m_foreground; }
    bool inPictureInPicture() const { return m_pictureInPicture; }
    bool wantsAwake() const { return !m_disposed && (m_foreground || m_pictureInPicture); }
    std::shared_ptr<PlatformPlayerWakeLockBridge> bridge() const { return m_bridge; }

    // Turns the lock on through the effective session, when this session
    // wants the screen awake.
    QCoro::Task<> ensureAwake();
    QCoro::Task<> enable();
    // Turns the lock off, only when no live session wants it.
    QCoro::Task<> disable();
    QCoro::Task<> markForeground();
    QCoro::Task<> markBackground(bool pipActive);
    // The end of the session, waiting for the platform.
    QCoro::Task<> disposeAsync();
    // The end of the session without waiting; later calls do nothing.
    void releaseSync();

private:
    friend class PlayerWakeLockRegistry;
    PlayerWakeLockSession(std::shared_ptr<PlayerWakeLockRegistry> registry, int id,
                          std::shared_ptr<PlatformPlayerWakeLockBridge> bridge);

    void scheduleReassert();
    // Leaves the live sessions and stops the timer.
    void end();
    // Releases through `bridge`, then hands the lock to the newest page that
    // wants it meanwhile, else forgets the holder; a failure is logged under
    // `caller`.
    QCoro::Task<> finishRelease(std::shared_ptr<PlatformPlayerWakeLockBridge> bridge, QString caller);
    // The bridge a release goes through: the owner's, else the one holding
    // the lock, else this session's own.
    std::shared_ptr<PlatformPlayerWakeLockBridge> releasingBridge() const;

    std::shared_ptr<PlayerWakeLockRegistry> m_registry;
    int _id = 0;
    std::shared_ptr<PlatformPlayerWakeLockBridge> m_bridge;
    ClockTimer m_reassertTimer;
    bool m_disposed = false;
    bool m_foreground = true;
    bool m_pictureInPicture = false;
};
