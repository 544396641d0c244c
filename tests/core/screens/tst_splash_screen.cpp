/*
 * Runs the splash controller through its start-up sequence and checks which route it opens, when,
 * and which services it called on the way. A shared Script tells the fakes how to answer and
 * collects the names of their calls, so a case fills it in, starts the splash, moves the fake
 * clock and then compares navigations and calls. init() must build the store, clock and script
 * before the fakes and the controller that use them, and cleanup() deletes the controller before
 * it takes them away. One test also runs the domain addressing screen over the same cases and
 * expects the same outcome.
 */
#include "app/core/screens/splash_screen_controller.h"

#include "app/core/screens/domain_addressing_screen_controller.h"

#include "app/core/routes/app_routes.h"
#include "app/core/services/app_startup.h"
#include "app/core/services/host_window_channel.h"
#include "app/core/services/local_store.h"
#include "app/core/services/seams_notifications.h"
#include "platform/dotenv.h"
#include "tests/support/fake_clock.h"
#include "tests/support/log_capture.h"
#include "platform/named_channels.h"
#include "platform/package_info.h"
#include "toolkit/router.h"
#include "tests/support/run_task.h"
#include "tests/support/temp_key_value_store.h"
#include "tests/support/test_metatypes.h"
#include "tests/support/test_services.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {
// What the fakes do and what they saw.
struct Script
{
    qint64 resolveDelayMs = 0;
    bool resolved = true;
    int failApplyOnCall = 0;          // 1: the apply after resolution, 2: the one before the decision
    int session = -1;                 // -1 none stored, 0 expired, 1 live, 2 restore throws
    // Kept apart from session because the controller can ask two questions: restoreSession()
    // answers from session, hasSession() from this flag. A case has to set both so that they
    // agree.
    bool hasSession = false;
    int gate = 0;                     // 0 open, 1 blocks (dialog shown), 2 blocks but no dialog, 3 throws
    qint64 setupDelayMs = -1;         // -1: no profile set-up needed
    bool setupNeeded = false;
    QVariantList profiles;
    bool profilesFail = false;
    qint64 profilesDelayMs = 0;

    // One log for the fakes together, so the order of calls across different services can be
    // compared. The set-up check adds no entry of its own; only its follow-up, "resume", shows
    // here.
    QStringList calls;
    int applyCalls = 0;
    // The handle passed to resolve(), kept so that a test can see whether the splash has given up
    // the search.
    Abandonment abandonment;
};

// The script is taken by value: the coroutine frame then owns a share of it and can go on after a
// delay even if the fake or the test's own pointer is gone. Both progress reports are made before
// the wait, so they arrive even when the resolution is too slow.
QCoro::Task<bool> fakeResolve(std::shared_ptr<Script> s, ApiBaseBootstrap::Progress progress)
{
    s->calls << QStringLiteral("resolve");
    if (progress) {
        progress(1, 6);
        progress(2, 6);
    }
    if (s->resolveDelayMs > 0)
        co_await Clock::instance().delay(s->resolveDelayMs);
    co_return s->resolved;
}

QCoro::Task<> fakeApply(std::shared_ptr<Script> s)
{
    s->calls << QStringLiteral("apply");
    // The counter is raised before the comparison, so the first call is 1 and the default of 0
    // never matches. With failApplyOnCall at 2, the first call succeeds and the second throws.
    if (++s->applyCalls == s->failApplyOnCall)
        throw std::runtime_error("re-pointing the clients failed");
    co_return;
}

// Stands in for services whose result does not matter to a test. The name is a copy because a
// reference could outlive its argument in a coroutine.
QCoro::Task<> record(std::shared_ptr<Script> s, QString name)
{
    s->calls << name;
    co_return;
}

QCoro::Task<std::optional<bool>> fakeRestore(std::shared_ptr<Script> s)
{
    s->calls << QStringLiteral("restore");
    if (s->session == 2)
        throw std::runtime_error("refresh call broke");
    // An empty optional means that nothing is stored, which is different from false, a stored
    // session that has expired. For example -1 gives nullopt, 0 gives false and 1 gives true.
    if (s->session < 0)
        co_return std::nullopt;
    co_return s->session == 1;
}

QCoro::Task<StartupUpdateGate> fakeGate(std::shared_ptr<Script> s)
{
    s->calls << QStringLiteral("gate");
    if (s->gate == 3)
        throw std::runtime_error("update check broke");
    // Values 1 and 2 both block here. They differ in fakeDialog(), which reports a shown dialog
    // for 1 and none for 2, so a case can tell a real block from one the user would never see.
    co_return StartupUpdateGate{s->gate == 1 || s->gate == 2, QVariantMap{{QStringLiteral("status"), QStringLiteral("required")}}};
}

QCoro::Task<bool> fakeDialog(std::shared_ptr<Script> s)
{
    s->calls << QStringLiteral("dialog");
    co_return s->gate == 1;
}

QCoro::Task<bool> fakeNeedsSetup(std::shared_ptr<Script> s)
{
    // Both -1 and 0 skip the wait and answer at once; a positive value suspends on the fake clock.
    if (s->setupDelayMs > 0)
        co_await Clock::instance().delay(s->setupDelayMs);
    co_return s->setupNeeded;
}

QCoro::Task<QVariantList> fakeProfiles(std::shared_ptr<Script> s)
{
    // Logged before the wait and before the failure, so a request that times out or throws still
    // leaves "profiles" in the call list.
    s->calls << QStringLiteral("profiles");
    if (s->profilesDelayMs > 0)
        co_await Clock::instance().delay(s->profilesDelayMs);
    if (s->profilesFail)
        throw std::runtime_error("profiles request failed");
    co_return s->profiles;
}

QCoro::Task<> startupTaking(qint64 ms)
{
    co_await Clock::instance().delay(ms);
}

// Builds a profile with isLocked as a real boolean. The case with a textual lock flag has to build
// its map by hand.
QVariantMap profile(const QString &id, bool locked)
{
    return {{QStringLiteral("id"), id}, {QStringLiteral("isLocked"), locked}};
}

// The parts of the app the splash calls, as fakes over one script.
class FakeBases : public ApiBaseBootstrap
{
public:
    explicit FakeBases(std::shared_ptr<Script> s) : s(std::move(s)) {}
    QCoro::Task<bool> resolve(bool, Progress progress, Abandonment abandonment) override
    {
        // This method is not a coroutine, so the handle is stored at once, before the resolution
        // can suspend. The fakes pass their work to free functions that take the script by value,
        // so a suspended task does not depend on the fake object itself.
        s->abandonment = abandonment;
        return fakeResolve(s, std::move(progress));
    }
    QCoro::Task<> applyActiveApiBase() override { return fakeApply(s); }
    // The refresh flag becomes part of the logged name, so comparing two call lists also compares
    // this argument.
    QCoro::Task<> applyAppChannel(bool refresh) override { return record(s, refresh ? "channel+refresh" : "channel"); }
    std::shared_ptr<Script> s;
};

class FakeAuthorization : public LegacyDeviceAuthorization
{
public:
    explicit FakeAuthorization(std::shared_ptr<Script> s) : s(std::move(s)) {}
    QCoro::Task<> ensureUserAuthorized() override { return record(s, QStringLiteral("authorize")); }
    std::shared_ptr<Script> s;
};

class FakeSession : public SessionRestore
{
public:
    explicit FakeSession(std::shared_ptr<Script> s) : s(std::move(s)) {}
    QCoro::Task<std::optional<bool>> restoreSession() override { return fakeRestore(s); }
    bool hasSession() const override { return s->hasSession; }
    QCoro::Task<> clearProfilePin() override { return record(s, QStringLiteral("clearPin")); }
    std::shared_ptr<Script> s;
};

class FakePush : public PushChannelRefresh
{
public:
    explicit FakePush(std::shared_ptr<Script> s) : s(std::move(s)) {}
    void refreshForUser() override { s->calls << QStringLiteral("push"); }
    void refreshForGuest() override { s->calls << QStringLiteral("guest push"); }
    std::shared_ptr<Script> s;
};

class FakeUpdates : public UpdateGate
{
public:
    explicit FakeUpdates(std::shared_ptr<Script> s) : s(std::move(s)) {}
    QCoro::Task<StartupUpdateGate> startupGate() override { return fakeGate(s); }
    // The update details are ignored: the answer depends on the script's gate value alone.
    QCoro::Task<bool> showForceUpdateDialog(QVariant) override { return fakeDialog(s); }
    std::shared_ptr<Script> s;
};

class FakeSetup : public ProfileSetupResume
{
public:
    explicit FakeSetup(std::shared_ptr<Script> s) : s(std::move(s)) {}
    QCoro::Task<bool> needsSetup() override { return fakeNeedsSetup(s); }
    QCoro::Task<> resume() override { return record(s, QStringLiteral("resume")); }
    std::shared_ptr<Script> s;
};

class FakeProfiles : public ProfileCheck
{
public:
    explicit FakeProfiles(std::shared_ptr<Script> s) : s(std::move(s)) {}
    QCoro::Task<QVariantList> fetchProfiles() override { return fakeProfiles(s); }
    std::shared_ptr<Script> s;
};

class FakePin : public ProfilePinPage
{
public:
    explicit FakePin(std::shared_ptr<Script> s) : s(std::move(s)) {}
    // The id goes into the log, as in "pin:p1", to show which profile the page was opened for. No
    // route is opened, so the router's stack stays as it was.
    void open(QVariantMap p) override { s->calls << QStringLiteral("pin:") + p.value(QStringLiteral("id")).toString(); }
    std::shared_ptr<Script> s;
};
} // namespace

// The splash sequence and the first-screen decision, with every service it
// calls replaced by a fake and time moved by hand.
class TestSplashScreen : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TempKeyValueStore> m_store;
    std::unique_ptr<FakeClock> m_clock;
    std::shared_ptr<Script> m_script;
    std::unique_ptr<QSignalSpy> m_navigations;
    // A QPointer becomes null when the controller is deleted. A test may thus delete the splash
    // itself, and the delete in cleanup() then acts on null, which does nothing.
    QPointer<SplashScreenController> m_controller;

    // Sets the environment and the stored onboarding flag for a case. An invalid notFirstTime
    // writes nothing, which leaves the key absent as on a first run. It must be called before the
    // splash starts, and after init(), which clears the environment.
    void configure(bool v2, bool skip, const QVariant &notFirstTime)
    {
        DotEnv::instance().setValues({{QStringLiteral("USE_V2_API"), v2 ? QStringLiteral("true") : QStringLiteral("false")},
                                      {QStringLiteral("SKIP_DOMAIN_FAILOVER"), skip ? QStringLiteral("true") : QString()}});
        if (notFirstTime.isValid())
            runTask(localStoreWrite(QStringLiteral("isNotFirestTime"), notFirstTime));
    }

    void installFakes()
    {
        installRunState();
        // The fakes share this one script, so m_script has to exist before they are installed.
        // Replacing m_script later would leave them writing to the old one.
        auto s = m_script;
        putSeam<ApiBaseBootstrap>(std::make_shared<FakeBases>(s));
        putSeam<LegacyDeviceAuthorization>(std::make_shared<FakeAuthorization>(s));
        putSeam<SessionRestore>(std::make_shared<FakeSession>(s));
        putSeam<PushChannelRefresh>(std::make_shared<FakePush>(s));
        putSeam<UpdateGate>(std::make_shared<FakeUpdates>(s));
        putSeam<ProfileSetupResume>(std::make_shared<FakeSetup>(s));
        putSeam<ProfileCheck>(std::make_shared<FakeProfiles>(s));
        putSeam<ProfilePinPage>(std::make_shared<FakePin>(s));
    }

    // Starts the controller without moving the clock. Steps that wait for fake time stay pending
    // until the test calls advance().
    void startSplash()
    {
        m_controller = new SplashScreenController(this);
        m_controller->start();
    }

    // The navigations since the splash started, as "verb route".
    QStringList navigations() const
    {
        // Indexed by the numeric value of Router::Verb, so the order here must match that enum,
        // and a verb added there needs its text here. An offAll to the home route reads as "offAll
        // /home".
        static const char *verbs[] = {"toNamed", "off", "offAll", "push", "back"};
        QStringList out;
        for (const auto &args : *m_navigations)
            out << QLatin1String(verbs[int(args.at(0).value<Router::Verb>())]) + QLatin1Char(' ') + args.at(1).toString();
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The signal spy stores the verb as a QVariant, and navigations() reads it back by type;
        // registering the type makes that possible.
        qRegisterMetaType<Router::Verb>();
        registerAppRoutes(Router::instance());
    }

    void init()
    {
        m_store = std::make_unique<TempKeyValueStore>();
        m_clock = std::make_unique<FakeClock>();
        m_script = std::make_shared<Script>();
        DotEnv::instance().clear();
        installFakes();
        useScriptedStartup();
        Router::instance().resetForTest();
        // Puts the splash on the stack as its only page. The spy is created after this, so this
        // navigation is not counted among those a test compares.
        Router::instance().offAll(AppRoutes::splash);
        m_navigations = std::make_unique<QSignalSpy>(&Router::instance(), &Router::navigated);
    }

    void cleanup()
    {
        // The controller goes first, while the services, the clock and the store it may still use
        // exist. The spy and the service locator follow, and the clock and store are released
        // last.
        delete m_controller;
        m_navigations.reset();
        locator().reset();
        ChannelRegistry::instance().removeHandler(HostChannels::window);
        ChannelRegistry::instance().removeHandler(HostChannels::splash);
        // Undoes the version that one of the tests overrides, so the next case starts from the
        // usual package details.
        PackageInfo::resetForTest();
        DotEnv::instance().clear();
        m_clock.reset();
        m_store.reset();
    }

    void firstScreenDecision_data()
    {
        QTest::addColumn<bool>("v2");
        QTest::addColumn<bool>("skip");
        QTest::addColumn<QVariant>("notFirstTime");
        QTest::addColumn<bool>("resolved");
        QTest::addColumn<int>("session");
        QTest::addColumn<bool>("hasSession");
        QTest::addColumn<QString>("profileId");
        QTest::addColumn<QString>("landing");
        QTest::addColumn<bool>("gateRuns");

        // An invalid variant stands for a key that was never stored.
        const QVariant absent;
        QTest::newRow("first run") << true << false << absent << true << -1 << false << "" << "off /onboard" << true;
        // The flag reads against its name: true still leads to onboarding, as an absent value
        // does, and only a stored false counts as onboarded.
        QTest::newRow("onboarding stored unfinished") << true << false << QVariant(true) << true << -1 << false << ""
                                                      << "off /onboard" << true;
        QTest::newRow("onboarded, no session") << true << false << QVariant(false) << true << -1 << false << ""
                                               << "off /home" << true;
        QTest::newRow("legacy mode") << false << false << QVariant(false) << true << -1 << false << "" << "off /home"
                                     << false;
        // Without a base the road ends at the addressing screen, before the update check, hence
        // the false in the last column.
        QTest::newRow("no base on a first run") << true << false << absent << false << -1 << false << ""
                                                << "offAll /domain-addressing" << false;
        // Skip mode goes home even without a base, but the update check is still left out.
        QTest::newRow("no base, skip mode") << true << true << QVariant(false) << false << -1 << false << ""
                                            << "off /home" << false;
        // The profile is stored and the session flag is true, so it is the expired answer alone
        // that sends the user to the login screen.
        QTest::newRow("session expired") << true << false << QVariant(false) << true << 0 << true << "p1"
                                         << "offAll /login_screen" << false;
        // A restore that throws must not sign the user out: the row expects the same home route
        // and update check as a live session.
        QTest::newRow("session restore error counts as live") << true << false << QVariant(false) << true << 2 << true
                                                              << "p1" << "off /home" << true;
        QTest::newRow("signed in, no profile chosen") << true << false << QVariant(false) << true << 1 << true << ""
                                                      << "offAll /profile-choose" << true;
        // The counterpart of the earlier skip row: here the base is found, so the update check
        // does run.
        QTest::newRow("skip mode, reachable") << true << true << QVariant(false) << true << 1 << true
                                                               << "p1" << "off /home" << true;
    }
    void firstScreenDecision()
    {
        QFETCH(bool, v2);
        QFETCH(bool, skip);
        QFETCH(QVariant, notFirstTime);
        QFETCH(bool, resolved);
        QFETCH(int, session);
        QFETCH(bool, hasSession);
        QFETCH(QString, profileId);
        QFETCH(QString, landing);
        QFETCH(bool, gateRuns);
        configure(v2, skip, notFirstTime);
        if (!profileId.isEmpty())
            runTask(localStoreWrite(QStringLiteral("v2_profile_id"), profileId));
        m_script->resolved = resolved;
        m_script->session = session;
        m_script->hasSession = hasSession;
        m_script->profiles = {profile(QStringLiteral("p1"), false)};

        startSplash();
        // With no delays in the script, the minimum display time is the last thing the splash
        // waits for, so this one step is enough to reach the landing.
        m_clock->advance(SplashScreenController::minimumDisplayMs);
        QCOMPARE(navigations(), QStringList{landing});
        QCOMPARE(m_script->calls.contains(QStringLiteral("gate")), gateRuns);
        // Device authorisation belongs to legacy mode and needs a base. For the legacy row this
        // gives true; for the v2 rows it gives false.
        QCOMPARE(m_script->calls.contains(QStringLiteral("authorize")), !v2 && resolved);
        // Just the row with no base on a first run gets here. Its flag is absent, so isFirstLaunch
        // is expected to be true.
        if (landing.endsWith(QLatin1String("/domain-addressing")))
            QCOMPARE(Router::instance().current()->screenArguments,
                     QVariantMap({{QStringLiteral("isFirstLaunch"), !notFirstTime.isValid() || notFirstTime.toBool()}}));
        // Nothing else happens later.
        m_clock->advance(60000);
        // A count of one after another minute shows that no late timer or task opens a second
        // screen.
        QCOMPARE(navigations().size(), 1);
    }

    void splashStaysAtLeastItsMinimum()
    {
        configure(true, false, false);
        startSplash();
        // One millisecond short of the minimum nothing may open; the next millisecond completes
        // it. Together the two checks fix the exact moment.
        m_clock->advance(SplashScreenController::minimumDisplayMs - 1);
        QVERIFY(navigations().isEmpty());
        m_clock->advance(1);
        QCOMPARE(navigations(), QStringList{"off /home"});
    }

    void slowResolutionGivesUpAtItsCap_data()
    {
        QTest::addColumn<bool>("skip");
        QTest::addColumn<QString>("landing");
        QTest::newRow("addressing screen") << false << "offAll /domain-addressing";
        QTest::newRow("skip mode goes on") << true << "off /home";
    }
    void slowResolutionGivesUpAtItsCap()
    {
        QFETCH(bool, skip);
        QFETCH(QString, landing);
        configure(true, skip, false);
        // Has to be longer than resolutionCapMs, or the answer would arrive before the cap and the
        // case would test an ordinary resolution.
        m_script->resolveDelayMs = 25000;
        LogCapture logs;
        startSplash();
        m_clock->advance(SplashScreenController::resolutionCapMs - 1);
        QVERIFY(navigations().isEmpty());
        // The handle must stay live until the cap itself, or a search that could still succeed
        // would be dropped too early.
        QVERIFY(!m_script->abandonment.isAbandoned());
        m_clock->advance(1);
        QCOMPARE(navigations(), QStringList{landing});
        // The search is told it was given up, so it stores nothing later.
        QVERIFY(m_script->abandonment.isAbandoned());
        QCOMPARE(logs.matching(QStringLiteral("[Splash] bootstrap timed out — continuing")).size(), 1);
        // The resolution ends later in the background and changes nothing.
        m_clock->advance(10000);
        QCOMPARE(navigations().size(), 1);
    }

    void slowStartupBodyIsCapped()
    {
        configure(true, false, false);
        // The start-up body takes a minute, well past its cap, so the splash can only go on by
        // giving up on it.
        useScriptedStartup()->onSetup = [] { return startupTaking(60000); };
        LogCapture logs;
        startSplash();
        m_clock->advance(SplashScreenController::startupCapMs - 1);
        // Resolution may not begin while the start-up body still has time left: the two run one
        // after the other.
        QVERIFY(!m_script->calls.contains(QStringLiteral("resolve")));
        m_clock->advance(1);
        // The landing comes at the cap itself, with no further wait. The minimum display time
        // therefore runs alongside the start-up and is not added after it.
        QCOMPARE(navigations(), QStringList{"off /home"});
        QCOMPARE(logs.matching(QStringLiteral("[Splash] AppStartup timed out — continuing")).size(), 1);
    }

    // A base that cannot be applied leads to the addressing screen; the
    // splash never stays without a next screen.
    void applyFailureIsTreatedAsNoBase_data()
    {
        QTest::addColumn<int>("failingCall");
        QTest::addColumn<bool>("skip");
        QTest::addColumn<QString>("landing");
        // The number picks which apply throws. With 1 it is the one right after the resolution;
        // with 2 that one succeeds and the one before the decision fails.
        QTest::newRow("after resolution") << 1 << false << "offAll /domain-addressing";
        QTest::newRow("before the decision") << 2 << false << "offAll /domain-addressing";
        QTest::newRow("before the decision, skip mode") << 2 << true << "off /home";
    }
    void applyFailureIsTreatedAsNoBase()
    {
        QFETCH(int, failingCall);
        QFETCH(bool, skip);
        QFETCH(QString, landing);
        configure(true, skip, false);
        m_script->failApplyOnCall = failingCall;
        startSplash();
        m_clock->advance(SplashScreenController::minimumDisplayMs);
        QCOMPARE(navigations(), QStringList{landing});
        // Takes the route out of the expected text: "off /home" split at the space gives "/home".
        // The router must really be there, not just have announced it.
        QCOMPARE(Router::instance().currentRoute(), landing.section(QLatin1Char(' '), 1));
    }

    void updateGate_data()
    {
        QTest::addColumn<int>("gate");
        QTest::addColumn<QString>("skipCheck");
        QTest::addColumn<QStringList>("landing");
        // An empty list means that the splash stays: a shown dialog blocks the way to any other
        // screen.
        QTest::newRow("blocking dialog shown") << 1 << "" << QStringList{};
        // If the dialog could not be shown, staying would leave the user with nothing to act on,
        // so the splash goes on.
        QTest::newRow("blocking without a dialog") << 2 << "" << QStringList{"off /home"};
        QTest::newRow("check fails open") << 3 << "" << QStringList{"off /home"};
        // The gate would block here, but it is never asked. The capitals show that the setting is
        // read without regard to case.
        QTest::newRow("check switched off") << 1 << "TRUE" << QStringList{"off /home"};
    }
    void updateGate()
    {
        QFETCH(int, gate);
        QFETCH(QString, skipCheck);
        QFETCH(QStringList, landing);
        configure(true, false, false);
        DotEnv::instance().set(QStringLiteral("SKIP_FORCE_UPDATE_CHECK"), skipCheck);
        m_script->gate = gate;
        startSplash();
        m_clock->advance(60000);
        QCOMPARE(navigations(), landing);
        // An empty setting leaves the check on, so the call is expected exactly when skipCheck is
        // empty.
        QCOMPARE(m_script->calls.contains(QStringLiteral("gate")), skipCheck.isEmpty());
    }

    void profileSetupCheckIsCapped_data()
    {
        QTest::addColumn<qint64>("delay");
        QTest::addColumn<bool>("needed");
        QTest::addColumn<QStringList>("landing");
        QTest::addColumn<bool>("resumed");
        // The answer would be "needed", but it comes after 10 s, past the cap. It is ignored, so
        // home opens and the set-up is not resumed.
        QTest::newRow("no answer within 8 s") << qint64(10000) << true << QStringList{"off /home"} << false;
        QTest::newRow("set-up needed") << qint64(0) << true << QStringList{} << true;
    }
    void profileSetupCheckIsCapped()
    {
        QFETCH(qint64, delay);
        QFETCH(bool, needed);
        QFETCH(QStringList, landing);
        QFETCH(bool, resumed);
        configure(true, false, false);
        runTask(localStoreWrite(QStringLiteral("v2_profile_id"), QStringLiteral("p1")));
        m_script->session = 1;
        m_script->hasSession = true;
        m_script->setupDelayMs = delay;
        m_script->setupNeeded = needed;
        m_script->profiles = {profile(QStringLiteral("p1"), false)};
        startSplash();
        // The set-up check starts after the minimum display time, so its cap is counted from
        // there. This stops one millisecond before both have passed.
        m_clock->advance(SplashScreenController::minimumDisplayMs + SplashScreenController::profileSetupCapMs - 1);
        // The condition matters for the slow row, which must still be waiting. The fast row has
        // already resumed the set-up by now and is judged below.
        QVERIFY(delay == 0 || navigations().isEmpty());
        m_clock->advance(1);
        QCOMPARE(navigations(), landing);
        QCOMPARE(m_script->calls.contains(QStringLiteral("resume")), resumed);
    }

    // The stored profile is checked before home opens: a locked or vanished
    // profile never shows home first.
    void activeProfileIsCheckedBeforeHome_data()
    {
        QTest::addColumn<QVariantList>("profiles");
        QTest::addColumn<bool>("fail");
        QTest::addColumn<qint64>("delay");
        QTest::addColumn<int>("installed"); // 0 check and PIN page, 1 no PIN page, 2 no check
        QTest::addColumn<QStringList>("landing");
        QTest::addColumn<QStringList>("tail");
        // The other profile is locked on purpose: its lock must not matter, since the stored id is
        // p1.
        const QVariantList listed{profile("p0", true), profile("p1", false)};
        QTest::newRow("still listed") << listed << false << qint64(0) << 0 << QStringList{"off /home"}
                                      << QStringList{"profiles"};
        QTest::newRow("gone") << QVariantList{profile("p0", false)} << false << qint64(0) << 0
                              << QStringList{"offAll /profile-choose"} << QStringList{"profiles"};
        // The id is listed twice, first locked and then open. The first match decides, so the PIN
        // is cleared and the PIN page opens for p1.
        QTest::newRow("locked") << QVariantList{profile("p1", true), profile("p1", false)} << false << qint64(0) << 0
                                << QStringList{} << QStringList{"profiles", "clearPin", "pin:p1"};
        // The stored PIN is cleared even when there is no page to ask for it, and the user lands
        // on the profile choice instead.
        QTest::newRow("locked, no PIN page yet") << QVariantList{profile("p1", true)} << false << qint64(0) << 1
                                                 << QStringList{"offAll /profile-choose"}
                                                 << QStringList{"profiles", "clearPin"};
        QTest::newRow("request fails") << QVariantList{} << true << qint64(0) << 0
                                       << QStringList{"offAll /profile-choose"} << QStringList{"profiles"};
        // The list is a good one and would lead home, so it is the 9 s delay alone, past the cap,
        // that sends the user to the profile choice.
        QTest::newRow("no answer within 8 s") << listed << false << qint64(9000) << 0
                                              << QStringList{"offAll /profile-choose"} << QStringList{"profiles"};
        // Without a check to ask, the stored profile is accepted as it is and no "profiles" call
        // is logged.
        QTest::newRow("no profile check in the app") << listed << false << qint64(0) << 2 << QStringList{"off /home"}
                                                     << QStringList{};
        // A lock flag counts only as a boolean: the text "true" does not lock the profile.
        QTest::newRow("locked as text is open")
            << QVariantList{QVariantMap{{"id", "p1"}, {"isLocked", "true"}}} << false << qint64(0) << 0
            << QStringList{"off /home"} << QStringList{"profiles"};
    }
    void activeProfileIsCheckedBeforeHome()
    {
        QFETCH(QVariantList, profiles);
        QFETCH(bool, fail);
        QFETCH(qint64, delay);
        QFETCH(int, installed);
        QFETCH(QStringList, landing);
        QFETCH(QStringList, tail);
        configure(true, false, false);
        runTask(localStoreWrite(QStringLiteral("v2_profile_id"), QStringLiteral("p1")));
        m_script->session = 1;
        m_script->hasSession = true;
        m_script->profiles = profiles;
        m_script->profilesFail = fail;
        m_script->profilesDelayMs = delay;
        // The levels build on each other: 1 removes the PIN page, 2 removes the PIN page and the
        // profile check.
        if (installed >= 1)
            locator().remove<ProfilePinPage>();
        if (installed == 2)
            locator().remove<ProfileCheck>();
        startSplash();
        m_clock->advance(SplashScreenController::minimumDisplayMs);
        if (delay > 0) {
            // Nothing opens while the check runs.
            QVERIFY(navigations().isEmpty());
            // Passes the whole cap after the minimum display time, so a request of 9 s is given up
            // before its answer arrives.
            m_clock->advance(SplashScreenController::profileCheckCapMs);
        }
        QCOMPARE(navigations(), landing);
        const int from = m_script->calls.indexOf(QStringLiteral("profiles"));
        // Compares what follows from the profile request onwards, leaving out the earlier steps.
        // With no request, indexOf gives -1, and an empty list is used because mid() would
        // otherwise start from the beginning.
        QCOMPARE(from < 0 ? QStringList() : m_script->calls.mid(from), tail);
        // The push channel is refreshed for a signed-in user in each row, whatever the profile
        // check then decides.
        QVERIFY(m_script->calls.contains(QStringLiteral("push")));
        // Nothing changes later.
        m_clock->advance(60000);
        QCOMPARE(navigations(), landing);
    }

    // Once a base is found, the addressing screen takes the splash's own
    // road: every case of the splash's decision ends on the same stack.
    void addressingScreenEndsLikeTheSplash_data()
    {
        QTest::addColumn<bool>("v2");
        QTest::addColumn<QVariant>("notFirstTime");
        QTest::addColumn<int>("session");
        QTest::addColumn<QString>("profileId");
        QTest::addColumn<QVariantList>("profiles");
        QTest::addColumn<bool>("setupNeeded");
        QTest::addColumn<int>("gate");
        // Compares the final stack instead of the navigations, because the two screens begin on
        // different routes.
        QTest::addColumn<QStringList>("stack");
        const QVariant absent;
        const QVariantList listed{profile("p1", false)};
        const QVariantList locked{profile("p1", true)};
        QTest::newRow("first run") << true << absent << -1 << "" << listed << false << 0 << QStringList{"/onboard"};
        QTest::newRow("onboarded, no session") << true << QVariant(false) << -1 << "" << listed << false << 0
                                               << QStringList{"/home"};
        QTest::newRow("legacy mode") << false << QVariant(false) << -1 << "" << listed << false << 0
                                     << QStringList{"/home"};
        QTest::newRow("session expired") << true << QVariant(false) << 0 << "p1" << listed << false << 0
                                         << QStringList{"/login_screen"};
        QTest::newRow("restore error counts as live") << true << QVariant(false) << 2 << "p1" << listed << false << 0
                                                      << QStringList{"/home"};
        QTest::newRow("no profile chosen") << true << QVariant(false) << 1 << "" << listed << false << 0
                                           << QStringList{"/profile-choose"};
        QTest::newRow("profile listed") << true << QVariant(false) << 1 << "p1" << listed << false << 0
                                        << QStringList{"/home"};
        QTest::newRow("profile gone") << true << QVariant(false) << 1 << "p1" << QVariantList{} << false << 0
                                      << QStringList{"/profile-choose"};
        // The fake PIN page, the resumed set-up and the update dialog open no route, so these
        // cases leave the starting screen in place.
        QTest::newRow("profile locked") << true << QVariant(false) << 1 << "p1" << locked << false << 0
                                        << QStringList{"STAY"};
        QTest::newRow("profile set-up resumed") << true << QVariant(false) << 1 << "p1" << listed << true << 0
                                                << QStringList{"STAY"};
        QTest::newRow("update gate blocks") << true << QVariant(false) << 1 << "p1" << listed << false << 1
                                            << QStringList{"STAY"};
        QTest::newRow("update check fails open") << true << QVariant(false) << 1 << "p1" << listed << false << 3
                                                  << QStringList{"/home"};
    }
    void addressingScreenEndsLikeTheSplash()
    {
        QFETCH(bool, v2);
        QFETCH(QVariant, notFirstTime);
        QFETCH(int, session);
        QFETCH(QString, profileId);
        QFETCH(QVariantList, profiles);
        QFETCH(bool, setupNeeded);
        QFETCH(int, gate);
        QFETCH(QStringList, stack);
        // Runs once for each screen. It reaches the script through the member, so after init() has
        // made a new one, the second run fills that one and not the old.
        const auto prepare = [&] {
            configure(v2, false, notFirstTime);
            if (!profileId.isEmpty())
                runTask(localStoreWrite(QStringLiteral("v2_profile_id"), profileId));
            m_script->session = session;
            // Derived from the session value: -1 gives false, while 0, 1 and 2 give true, since an
            // expired or failing session is still a stored one.
            m_script->hasSession = session >= 0;
            m_script->profiles = profiles;
            m_script->setupNeeded = setupNeeded;
            m_script->gate = gate;
        };
        // "STAY": the screen the road ran on is still the only page.
        const auto expected = [&](const QString &screen) {
            return stack == QStringList{"STAY"} ? QStringList{screen} : stack;
        };
        const auto names = [] {
            QStringList out;
            for (const RouteEntry &entry : Router::instance().stack())
                out << entry.name;
            return out;
        };

        prepare();
        startSplash();
        m_clock->advance(60000);
        QCOMPARE(names(), expected(QStringLiteral("/")));
        // A copy, because the cleanup() and init() below replace the script and its log.
        const QStringList splashCalls = m_script->calls;

        // The same case, found by the addressing screen.
        cleanup();
        // Called by hand to give the second screen a fresh store, clock, script and router.
        // Without this, values stored by the splash run could change the decision.
        init();
        prepare();
        // The same rule as for the splash: an absent or true flag means a first launch, a stored
        // false does not.
        const bool firstLaunch = !notFirstTime.isValid() || notFirstTime.toBool();
        // Makes the addressing screen the only page, with the argument the splash would pass,
        // before its controller is given the entry.
        Router::instance().offAll(AppRoutes::domainAddressing,
                                  QVariantMap{{QStringLiteral("isFirstLaunch"), firstLaunch}});
        QPointer<DomainAddressingScreenController> addressing = new DomainAddressingScreenController(this);
        addressing->setPage(Router::instance().currentEntry());
        addressing->start();
        m_clock->advance(60000);
        QCOMPARE(names(), expected(QStringLiteral("/domain-addressing")));
        // The same steps ran, in the same order, after the search (the splash
        // applies the base once more after its minimum display time).
        const auto steps = [](QStringList calls) {
            calls.removeAll(QStringLiteral("apply"));
            return calls;
        };
        // Dropping "apply" removes the one expected difference. For example resolve, apply,
        // restore, apply and resolve, apply, restore both become resolve, restore.
        QCOMPARE(steps(m_script->calls), steps(splashCalls));
        // The filter above would hide a missing apply, so this checks on its own that the found
        // base is applied right after the search.
        QCOMPARE(m_script->calls.mid(0, 2), (QStringList{"resolve", "apply"}));
        // cleanup() deletes just the splash controller, so this one has to go here, while the
        // services it uses are still installed.
        delete addressing;
    }

    void statusLineFollowsTheSequence_data()
    {
        QTest::addColumn<bool>("v2");
        QTest::addColumn<bool>("skip");
        QTest::addColumn<QStringList>("statuses");
        // The two domain lines come from the progress reports of fakeResolve(), 1 and 2 of 6.
        // Legacy mode ends on the region step, which v2 does not have.
        QTest::newRow("legacy") << false << false
                                << QStringList{"در حال آماده‌سازی برنامه...", "در حال بررسی اتصال...",
                                               "در حال بررسی دامنه 1", "در حال بررسی دامنه 2", "در حال تشخیص منطقه…"};
        // The fake reports progress in skip mode too, but no domain line may appear; a single
        // connection text takes their place.
        QTest::newRow("v2, skip mode") << true << true
                                       << QStringList{"در حال آماده‌سازی برنامه...", "در حال اتصال به سرور...",
                                                      "در حال بررسی نسخه برنامه..."};
        QTest::newRow("v2") << true << false
                            << QStringList{"در حال آماده‌سازی برنامه...", "در حال بررسی اتصال...",
                                           "در حال بررسی دامنه 1", "در حال بررسی دامنه 2",
                                           "در حال بررسی نسخه برنامه..."};
    }
    void statusLineFollowsTheSequence()
    {
        QFETCH(bool, v2);
        QFETCH(bool, skip);
        QFETCH(QStringList, statuses);
        configure(v2, skip, false);
        // Built here and not by startSplash(), because the first status change comes during
        // start() and the connection has to be in place before it.
        m_controller = new SplashScreenController(this);
        // The text before the start is checked apart: it is never announced by a change, so it is
        // not part of the collected list.
        QCOMPARE(m_controller->statusText(), QStringLiteral("در حال آماده‌سازی..."));
        QStringList seen;
        connect(m_controller, &SplashScreenController::statusTextChanged, this,
                [&seen, this] { seen << m_controller->statusText(); });
        m_controller->start();
        m_clock->advance(SplashScreenController::minimumDisplayMs);
        QCOMPARE(seen, statuses);
    }

    void versionLabelInPersianDigits()
    {
        // Never started, so it shows the label that stands before the package details are read.
        SplashScreenController fresh;
        QCOMPARE(fresh.versionLabel(), QStringLiteral("نسخه ۱.۰.۰"));
        // Starts from the current details and changes the version alone. The digits are then
        // mapped one by one and the dots stay, so 2.10.3 keeps its two-digit middle part.
        PackageInfo info = PackageInfo::current();
        info.version = QStringLiteral("2.10.3");
        PackageInfo::overrideForTest(info);
        configure(true, false, false);
        startSplash();
        // Read without moving the clock: the label must be right as soon as start() returns.
        QCOMPARE(m_controller->versionLabel(), QStringLiteral("نسخه ۲.۱۰.۳"));
    }

    // The frame is asked for three times without waiting for the host; the
    // overlay is removed and the first frame released even by a host that
    // does not implement the frame call.
    void hostWindowCalls()
    {
        // Shared with the handlers by value, because they stay registered after this function
        // returns, until cleanup() removes them.
        auto calls = std::make_shared<QStringList>();
        ChannelRegistry::instance().setHandler(HostChannels::window, [calls](const QString &method, const QVariant &) {
            *calls << QStringLiteral("window.") + method;
            // The frame call is refused each time, yet the later attempts and the removal of the
            // overlay must still happen.
            return ChannelReply::notImplemented();
        });
        ChannelRegistry::instance().setHandler(HostChannels::splash, [calls](const QString &method, const QVariant &) {
            *calls << QStringLiteral("splash.") + method;
            return ChannelReply::ofValue();
        });
        // The frame has to be held first, or the check for its release below would pass without
        // proving anything.
        FirstFrameGate::instance().hold();
        configure(true, false, false);
        startSplash();
        m_clock->advance(0);
        QCOMPARE(calls->count(QStringLiteral("window.applyDesktopFrame")), 1);
        // The three requests fall at 0, 80 and 200 ms. At 79 ms there is still one, the next
        // millisecond brings the second, and 120 ms more the third.
        m_clock->advance(79);
        QCOMPARE(calls->count(QStringLiteral("window.applyDesktopFrame")), 1);
        m_clock->advance(1);
        QCOMPARE(calls->count(QStringLiteral("window.applyDesktopFrame")), 2);
        m_clock->advance(120);
        QCOMPARE(calls->count(QStringLiteral("window.applyDesktopFrame")), 3);

        removeNativeSplashAfterFirstFrame(nullptr);
        // The release and the overlay call come through the event loop, so they are waited for in
        // real time and not by the fake clock.
        QTRY_VERIFY(FirstFrameGate::instance().released());
        QTRY_COMPARE(calls->count(QStringLiteral("splash.remove")), 1);
    }

    void goneSplashNavigatesNowhere()
    {
        configure(true, false, false);
        m_script->resolveDelayMs = 1000;
        startSplash();
        // Stops halfway through the resolution of 1000 ms, so the controller is deleted while it
        // is waiting for an answer.
        m_clock->advance(500);
        delete m_controller;
        m_clock->advance(60000);
        QVERIFY(navigations().isEmpty());
        // The fake still finishes at 1000 ms, as it holds its own share of the script. The absent
        // "apply" shows that nothing of the splash's sequence continued after it.
        QVERIFY(!m_script->calls.contains(QStringLiteral("apply")));
    }
};

// A main without a GUI is enough, since the tests work on controllers and the router and draw
// nothing. The moc include is needed because the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(TestSplashScreen)
#include "tst_splash_screen.moc"
