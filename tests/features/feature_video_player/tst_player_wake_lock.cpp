/*
 * Checks who holds the screen-awake lock, when it is taken, asserted again and given up, and how
 * pages and the desktop window drive it. Sessions opened from one registry compete for a single
 * fake platform lock, reached through counting bridges, so tests can tell both the lock's state
 * and which bridge changed it. A fake clock moves the reassertion interval and the background
 * check without real waiting. Work started by synchronous calls needs the event loop to run before
 * its result can be compared. The last group uses a real window and compares the lifecycle states
 * reported for it.
 */
#include "app/features/feature_video_player/presentation/feature_new_video_player.h"
#include "app/features/feature_video_player/presentation/player_platform_service.h"
#include "app/features/feature_video_player/presentation/player_wake_lock_session.h"
#include "app/channel_names.h"
#include "platform/named_channels.h"
#include "tests/support/fake_clock.h"
#include "tests/support/log_capture.h"
#include "tests/support/player_test_doubles.h"
#include "tests/support/run_task.h"
#include "toolkit/service_registry.h"

#include <QTest>
#include <QWindow>

namespace {
// The one platform lock the fake bridges share, with what was asked of it.
struct FakePlatformLock
{
    // Tests also write this flag directly, to imitate a platform that lost the lock without
    // telling the session.
    bool on = false;
    int enables = 0;
    int disables = 0;
    int queries = 0;
    // The platform answers "off" to this many state queries (it dropped the
    // lock behind our back).
    int reportOff = 0;
    // Which bridge (1-based, in creation order) turned it off last.
    int lastDisabledBy = 0;
    // A failing platform: every call throws.
    bool broken = false;
};

// Stands in for the platform side of the lock. Several bridges change one shared state, so a
// handover between sessions shows up as a different bridge number rather than as a separate lock.
class CountingBridge : public PlatformPlayerWakeLockBridge
{
public:
    CountingBridge(std::shared_ptr<FakePlatformLock> lock, int number) : m_lock(std::move(lock)), m_number(number) {}

    QCoro::Task<> enable() override
    {
        // Counted before the failure check, so an attempt that throws still shows up in the
        // totals.
        ++m_lock->enables;
        if (m_lock->broken)
            throw std::runtime_error("no screen saver");
        m_lock->on = true;
        co_return;
    }
    QCoro::Task<> disable() override
    {
        ++m_lock->disables;
        if (m_lock->broken)
            throw std::runtime_error("no screen saver");
        m_lock->on = false;
        // Recorded only after a successful disable, so a failed attempt does not change which
        // bridge is credited.
        m_lock->lastDisabledBy = m_number;
        co_return;
    }
    QCoro::Task<bool> isEnabled() override
    {
        ++m_lock->queries;
        // Each false answer uses up one unit and leaves the real flag alone. With reportOff at 1,
        // the first query says off and the second tells the actual state again.
        if (m_lock->reportOff > 0) {
            --m_lock->reportOff;
            co_return false;
        }
        co_return m_lock->on;
    }

private:
    std::shared_ptr<FakePlatformLock> m_lock;
    int m_number;
};

// Builds a registry whose bridges are numbered from 1 in the order they are made. The counter is
// held by the factory lambda through a shared pointer, so it outlives this function and goes on
// counting for as long as the registry keeps the factory.
std::shared_ptr<PlayerWakeLockRegistry> countingRegistry(const std::shared_ptr<FakePlatformLock> &lock)
{
    auto made = std::make_shared<int>(0);
    return std::make_shared<PlayerWakeLockRegistry>(
        [lock, made] { return std::make_shared<CountingBridge>(lock, ++*made); });
}
} // namespace

class TestPlayerWakeLock : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeClock> m_clock;

private Q_SLOTS:
    void init()
    {
        startPlayerTestWorld();
        m_clock = std::make_unique<FakeClock>();
    }
    void cleanup()
    {
        // The window channel handler lives in a process-wide registry, so it must be removed here
        // or a later test would still get this test's picture-in-picture answers. The clock goes
        // last, after the controllers.
        ChannelRegistry::instance().removeHandler(HostChannels::window);
        ControllerRegistry::instance().clear();
        m_clock.reset();
    }

    // The election between the sessions of several pages. Each step names a
    // session by its id: "open" (a page starts and asks for the lock),
    // "front:N", "back:N" (background without picture-in-picture), "pip:N"
    // (background in picture-in-picture), "claim:N", "release:N" (page
    // closed), "dispose:N" (application quit).
    void election_data()
    {
        QTest::addColumn<QStringList>("steps");
        // An owner of 0 means that no session holds the lock, and a disabledBy of 0 that no bridge
        // has turned it off yet. Session ids start at 1.
        QTest::addColumn<int>("owner");
        QTest::addColumn<bool>("lockOn");
        QTest::addColumn<int>("disables");
        QTest::addColumn<int>("disabledBy");

        QTest::newRow("the newer page owns the lock from its start")
            << QStringList{"open", "open"} << 2 << true << 0 << 0;
        QTest::newRow("closing the older page leaves the lock on")
            << QStringList{"open", "open", "release:1"} << 2 << true << 0 << 0;
        // The disable count stays 0 in the handover rows: ownership moves while the lock remains
        // on, so the screen gets no chance to sleep between two pages.
        QTest::newRow("closing the newer page hands the lock back to the older")
            << QStringList{"open", "open", "release:2"} << 1 << true << 0 << 0;
        QTest::newRow("an owner that still wants the lock keeps it")
            << QStringList{"open", "open", "claim:1"} << 2 << true << 0 << 0;
        QTest::newRow("an owner that stopped wanting loses it to a claim")
            << QStringList{"open", "open", "back:2", "claim:1"} << 1 << true << 0 << 0;
        QTest::newRow("background alone releases the lock")
            << QStringList{"open", "back:1"} << 0 << false << 1 << 1;
        QTest::newRow("background in picture-in-picture keeps it")
            << QStringList{"open", "pip:1"} << 1 << true << 0 << 0;
        QTest::newRow("one page in the background, another in front")
            << QStringList{"open", "open", "back:1"} << 2 << true << 0 << 0;
        // The one disable comes from going to the background. Returning turns the lock on again
        // but leaves that count and the bridge number as they were.
        QTest::newRow("back in front takes the lock again")
            << QStringList{"open", "back:1", "front:1"} << 1 << true << 1 << 1;
        // Releasing 2 passes ownership to 1 without a disable. Releasing 1 then leaves nobody who
        // wants the lock, so the single disable goes through bridge 1.
        QTest::newRow("the last page closing turns the lock off")
            << QStringList{"open", "open", "release:2", "release:1"} << 0 << false << 1 << 1;
        // Session 1 no longer wants the lock when session 2 closes, so there is no heir. The
        // disable goes through bridge 2, although session 1 is still open.
        QTest::newRow("the lock goes off through the bridge that turned it on")
            << QStringList{"open", "open", "back:1", "release:2"} << 0 << false << 1 << 2;
        QTest::newRow("quitting ends the session and waits for the platform")
            << QStringList{"open", "dispose:1"} << 0 << false << 1 << 1;
        // Ending is idempotent, and also across the two ways of ending: disposing after a release
        // adds no second disable.
        QTest::newRow("a second release does nothing")
            << QStringList{"open", "release:1", "release:1", "dispose:1"} << 0 << false << 1 << 1;
        QTest::newRow("an ended session never claims or comes to the front")
            << QStringList{"open", "release:1", "claim:1", "front:1"} << 0 << false << 1 << 1;
        // The new session gets id 2, so the id of a closed session is not reused. The count and
        // bridge number of 1 are left over from the first release.
        QTest::newRow("a page opening after a release owns the lock")
            << QStringList{"open", "release:1", "open"} << 2 << true << 1 << 1;
    }
    void election()
    {
        QFETCH(QStringList, steps);
        QFETCH(int, owner);
        QFETCH(bool, lockOn);
        QFETCH(int, disables);
        QFETCH(int, disabledBy);

        auto lock = std::make_shared<FakePlatformLock>();
        const auto registry = countingRegistry(lock);
        // Keeps ended sessions alive, so that later steps can still address them, as the rows that
        // release, claim or dispose after a release do.
        std::vector<std::shared_ptr<PlayerWakeLockSession>> sessions;
        for (const QString &step : steps) {
            const QString verb = step.section(QLatin1Char(':'), 0, 0);
            if (verb == QLatin1String("open")) {
                sessions.push_back(registry->open());
                runTask(sessions.back()->ensureAwake());
                continue;
            }
            // Ids start at 1 and follow the order of the "open" steps, so "back:2" picks index 1.
            // A step naming a session that was not opened makes at() throw instead of touching
            // stray memory.
            PlayerWakeLockSession &session = *sessions.at(step.section(QLatin1Char(':'), 1).toInt() - 1);
            if (verb == QLatin1String("front"))
                runTask(session.markForeground());
            else if (verb == QLatin1String("back"))
                runTask(session.markBackground(false));
            else if (verb == QLatin1String("pip"))
                runTask(session.markBackground(true));
            else if (verb == QLatin1String("claim"))
                registry->claimOwnership(session);
            else if (verb == QLatin1String("release"))
                session.releaseSync();
            else if (verb == QLatin1String("dispose"))
                runTask(session.disposeAsync());
            else
                QFAIL(qPrintable(step));
        }
        // releaseSync returns before the platform call need be finished, so pending work is run
        // before the lock is examined.
        QCoreApplication::processEvents();
        QCOMPARE(registry->ownerId(), owner);
        QCOMPARE(lock->on, lockOn);
        QCOMPARE(lock->disables, disables);
        QCOMPARE(lock->lastDisabledBy, disabledBy);
        // The registry has an active bridge exactly when the lock is expected to be on, so a
        // bridge left over after the last release would fail here.
        QCOMPARE(bool(registry->activeBridge()), lockOn);
    }

    // The platform drops the lock: the enable that finds it off turns it on
    // once more, and every 8 s the session asserts it again; a session that
    // ended asserts nothing.
    void reassertsWhenThePlatformDropsTheLock()
    {
        auto lock = std::make_shared<FakePlatformLock>();
        const auto registry = countingRegistry(lock);
        const auto session = registry->open();
        // One false answer gives the sequence enable, query (off), enable: two enables and one
        // query. The second enable is not followed by another query.
        lock->reportOff = 1;
        runTask(session->ensureAwake());
        QCOMPARE(lock->enables, 2);
        QCOMPARE(lock->queries, 1);

        // The drop goes unnoticed until the interval is over. One millisecond short of it the
        // count is still 2, and the next millisecond brings the third enable.
        lock->on = false;
        m_clock->advance(PlayerWakeLockSession::reassertIntervalMs - 1);
        QCOMPARE(lock->enables, 2);
        m_clock->advance(1);
        QCOMPARE(lock->enables, 3);
        QVERIFY(lock->on);
        // The fourth enable comes although the lock is already on, so the periodic assertion does
        // not depend on noticing a loss.
        m_clock->advance(PlayerWakeLockSession::reassertIntervalMs);
        QCOMPARE(lock->enables, 4);

        // In the background without picture-in-picture nothing is asserted.
        runTask(session->markBackground(false));
        QVERIFY(!lock->on);
        // Three whole intervals pass, so a timer that was merely postponed by going to the
        // background would show up as well.
        m_clock->advance(3 * PlayerWakeLockSession::reassertIntervalMs);
        QCOMPARE(lock->enables, 4);

        runTask(session->markForeground());
        QCOMPARE(lock->enables, 5);
        session->releaseSync();
        QCoreApplication::processEvents();
        m_clock->advance(3 * PlayerWakeLockSession::reassertIntervalMs);
        QCOMPARE(lock->enables, 5);
        // The ended session must also leave no delay waiting on the clock. Unchanged counts alone
        // would not reveal a timer that keeps waking up for nothing.
        QCOMPARE(m_clock->pendingDelays(), 0);
    }

    // A platform that fails is logged and never reaches the caller; the
    // registry keeps its owner, and the next assertion tries again.
    void platformFailuresAreLoggedAndSwallowed()
    {
        LogCapture log;
        auto lock = std::make_shared<FakePlatformLock>();
        lock->broken = true;
        const auto registry = countingRegistry(lock);
        const auto session = registry->open();
        runTask(session->ensureAwake());
        // The platform error must be logged once and must not come out of ensureAwake, where it
        // would end the test through runTask.
        QCOMPARE(log.matching(QStringLiteral("PlayerWakeLockSession.enable failed: no screen saver")).size(), 1);
        runTask(session->markBackground(false));
        QCOMPARE(log.matching(QStringLiteral("PlayerWakeLockSession.disable failed: no screen saver")).size(), 1);
        // A failed disable leaves the session as owner, unlike a successful one, after which the
        // owner is 0. The registry thus does not claim that the lock is off when the platform
        // never confirmed it.
        QCOMPARE(registry->ownerId(), 1);

        // Once the platform works again, the same session recovers without being reopened, and its
        // release then clears both the lock and the owner.
        lock->broken = false;
        runTask(session->markForeground());
        QVERIFY(lock->on);
        session->releaseSync();
        QCoreApplication::processEvents();
        QVERIFY(!lock->on);
        QCOMPARE(registry->ownerId(), 0);
    }

    // The page's bindings over the application lifecycle, on the app clock.
    // Steps: a lifecycle change ("inactive", "hidden", "paused", "resumed",
    // "detached"), "pip" / "nopip" (the host's picture-in-picture answer),
    // "wait:MS", "close" (the page is disposed).
    void pageLifecycle_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<bool>("lockOn");
        QTest::addColumn<bool>("inForeground");

        // This row and the next fix the boundary: at 1500 ms the check has run and released the
        // lock, at 1499 ms it has not. The page counts as in the background in both, since that
        // flag does not wait for the check.
        QTest::newRow("background without picture-in-picture releases after 1500 ms")
            << QStringList{"inactive", "hidden", "paused", "wait:1500"} << false << false;
        QTest::newRow("the background check has not run at 1499 ms")
            << QStringList{"inactive", "hidden", "paused", "wait:1499"} << true << false;
        QTest::newRow("background in picture-in-picture stays awake")
            << QStringList{"pip", "inactive", "hidden", "paused", "wait:1500"} << true << false;
        // In total 2000 ms pass after "paused", more than the delay. The lock stays on because
        // "resumed" at 1000 ms cancelled the check, so it does not fire at 1500 ms.
        QTest::newRow("a return within 1500 ms cancels the check")
            << QStringList{"inactive", "hidden", "paused", "wait:1000", "resumed", "wait:1000"} << true << true;
        QTest::newRow("losing the focus alone keeps the screen awake")
            << QStringList{"inactive", "wait:20000"} << true << true;
        QTest::newRow("back in front after the release takes the lock again")
            << QStringList{"paused", "wait:1500", "resumed"} << true << true;
        // The check at 1500 ms finds picture-in-picture active and keeps the lock. Leaving
        // picture-in-picture afterwards must therefore cause the release itself, as no further
        // wait follows.
        QTest::newRow("leaving picture-in-picture in the background releases")
            << QStringList{"pip", "paused", "wait:1500", "nopip"} << false << false;
        QTest::newRow("leaving picture-in-picture in front changes nothing")
            << QStringList{"pip", "nopip", "wait:20000"} << true << true;
        // "resumed" still sets the foreground flag, but it cannot revive a session that "detached"
        // has ended, so the lock stays off.
        QTest::newRow("quitting ends the session")
            << QStringList{"detached", "resumed"} << false << true;
        // The foreground flag stays true because the closed page ignores "paused". The lock is off
        // through closing, not through the background check.
        QTest::newRow("a closing page ignores lifecycle changes")
            << QStringList{"close", "paused", "wait:1500", "resumed"} << false << true;
    }
    void pageLifecycle()
    {
        QFETCH(QStringList, steps);
        QFETCH(bool, lockOn);
        QFETCH(bool, inForeground);

        // Shared with the channel handler, so a "pip" step can change the host's answer after the
        // handler is installed. The initial false means that picture-in-picture is refused until
        // then.
        auto hostPip = std::make_shared<bool>(false);
        ChannelRegistry::instance().setHandler(HostChannels::window, [hostPip](const QString &method, const QVariant &) {
            return ChannelReply::ofValue(method == QLatin1String("enterPip") ? QVariant(*hostPip) : QVariant());
        });
        // The fake engine factory and the counting registry are put in the locator before the page
        // is created, so that the page picks up the doubles when it starts.
        locator().put<PlayerEngineFactory>(std::make_shared<FakeEngineFactory>());
        auto lock = std::make_shared<FakePlatformLock>();
        locator().put<PlayerWakeLockRegistry>(countingRegistry(lock));
        auto &pip = locator().get<PlayerPipService>();

        FeatureNewVideoPlayerState page;
        page.start(QVariantMap());
        QVERIFY(page.wakeLockSession());
        // Starting the page only begins the request for the lock. The event loop completes it, and
        // the steps then start from a lock known to be on.
        QCoreApplication::processEvents();
        QVERIFY(lock->on);

        for (const QString &step : steps) {
            if (step == QLatin1String("inactive"))
                page.onLifecycleChanged(AppLifecycleState::inactive);
            else if (step == QLatin1String("hidden"))
                page.onLifecycleChanged(AppLifecycleState::hidden);
            else if (step == QLatin1String("paused"))
                page.onLifecycleChanged(AppLifecycleState::paused);
            else if (step == QLatin1String("resumed"))
                page.onLifecycleChanged(AppLifecycleState::resumed);
            else if (step == QLatin1String("detached"))
                page.onLifecycleChanged(AppLifecycleState::detached);
            else if (step == QLatin1String("pip")) {
                *hostPip = true;
                // Entering succeeds only because the host answer was set to true just before.
                // Checking the result keeps a refused request from passing as a picture-in-picture
                // row.
                QVERIFY(runTask(pip.enter()));
            } else if (step == QLatin1String("nopip"))
                runTask(pip.exit());
            else if (step.startsWith(QLatin1String("wait:")))
                m_clock->advance(step.mid(5).toLongLong());
            else if (step == QLatin1String("close"))
                page.dispose();
            else
                QFAIL(qPrintable(step));
            // Each step's follow-up work finishes before the next begins. Without this a wait
            // could advance the clock before the delay it is meant to expire has been set up.
            QCoreApplication::processEvents();
        }
        QCOMPARE(lock->on, lockOn);
        QCOMPARE(page.isInForeground(), inForeground);
    }

    // Playing events assert the lock again (a lock the platform dropped
    // comes back at the next one).
    void playingEventsAssertTheLock()
    {
        locator().put<PlayerEngineFactory>(std::make_shared<FakeEngineFactory>());
        auto lock = std::make_shared<FakePlatformLock>();
        locator().put<PlayerWakeLockRegistry>(countingRegistry(lock));
        FeatureNewVideoPlayerState page;
        page.start(QVariantMap());
        auto *engine = qobject_cast<FakePlayerEngine *>(page.engine());
        QVERIFY(engine);
        QCoreApplication::processEvents();
        // Clears the lock behind the page's back, with no clock movement, so the playing event
        // alone can bring it back.
        lock->on = false;
        engine->reportPlayingState(true);
        QCoreApplication::processEvents();
        QVERIFY(lock->on);
        // Taken as a baseline because start-up has already added enables of its own. The event
        // that playback has stopped must add exactly one more: both values of the playing state
        // assert the lock.
        const int enables = lock->enables;
        engine->reportPlayingState(false);
        QCoreApplication::processEvents();
        QCOMPARE(lock->enables, enables + 1);
        QVERIFY(lock->on);
    }

    // The desktop window told as the lifecycle: minimising sends the page to
    // the background, restoring brings it back; other window changes say
    // nothing.
    void desktopWindowLifecycle_data()
    {
        QTest::addColumn<QStringList>("moves");
        QTest::addColumn<QStringList>("told");

        // Minimising is told as two states in this order, "hidden" before "paused", and hiding the
        // window gives the same pair.
        QTest::newRow("minimised") << QStringList{"minimise"} << QStringList{"hidden", "paused"};
        QTest::newRow("minimised and restored")
            << QStringList{"minimise", "restore"} << QStringList{"hidden", "paused", "resumed"};
        QTest::newRow("hidden") << QStringList{"hide"} << QStringList{"hidden", "paused"};
        // Restoring is reported as "resumed" only after the window was out of sight. Here it
        // follows full screen, so nothing is told.
        QTest::newRow("maximised and full screen") << QStringList{"maximise", "fullscreen", "restore"} << QStringList{};
        QTest::newRow("minimised twice") << QStringList{"minimise", "minimise"} << QStringList{"hidden", "paused"};
    }
    void desktopWindowLifecycle()
    {
        QFETCH(QStringList, moves);
        QFETCH(QStringList, told);
        QWindow window;
        window.resize(320, 200);
        window.show();
        // Waits until the window is really on screen before the observer is attached, so the first
        // showing is not mistaken for a lifecycle change.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        DesktopLifecycleObserver observer;
        observer.setWindow(&window);
        QStringList seen;
        connect(&observer, &DesktopLifecycleObserver::changed, this, [&seen](AppLifecycleState state) {
            // Indexed by the state's numeric value, so the names must stand in the same order as
            // the AppLifecycleState enumerators. A reordered enum would make correct signals look
            // wrong.
            static const QStringList names{"detached", "resumed", "inactive", "hidden", "paused"};
            seen << names.at(int(state));
        });
        for (const QString &move : moves) {
            if (move == QLatin1String("minimise"))
                window.showMinimized();
            else if (move == QLatin1String("restore"))
                window.showNormal();
            else if (move == QLatin1String("hide"))
                window.hide();
            else if (move == QLatin1String("maximise"))
                window.showMaximized();
            else if (move == QLatin1String("fullscreen"))
                window.showFullScreen();
            QCoreApplication::processEvents();
        }
        // Window state changes can arrive from the window system after the loop has ended, so the
        // list is polled rather than compared once.
        QTRY_COMPARE(seen, told);
    }
};

QTEST_MAIN(TestPlayerWakeLock)
#include "tst_player_wake_lock.moc"
