/*
 * Tests the app's startup run against fakes for its steps, its warm-ups and the clock. Two tests
 * look at the sharing around AppStartup::ensure(), whose callers join one run and see its outcome,
 * and at startAfter(), which holds the body back until another task ends. Two more drive
 * AppStartup::run() to its end and compare the recorded call order, the warnings and the error
 * that escapes, and the last checks how useV2Api() picks a server generation. The doubles reach
 * the code through the global locator(), environment and key-value store, so init() and cleanup()
 * have to clear these between rows.
 */
#include "app/core/services/app_startup.h"
#include "app/core/config/api_mode.h"
#include "platform/dotenv.h"
#include "tests/support/fake_clock.h"
#include "platform/key_value_store.h"
#include "tests/support/log_capture.h"
#include "tests/support/run_task.h"
#include "tests/support/test_services.h"

#include <QTest>

namespace {
// Outcome of a watched task. `done` turns true on success and on failure alike, so a test must
// read `error` as well to tell them apart.
struct Observed
{
    bool done = false;
    QString error;
};

std::shared_ptr<Observed> observe(QCoro::Task<> task)
{
    auto o = std::make_shared<Observed>();
    // The task and the result go in as parameters, not captures: the closure is a temporary that
    // dies with this statement, while parameters live in the coroutine frame until the task ends.
    [](QCoro::Task<> t, std::shared_ptr<Observed> out) -> QCoro::Task<> {
        try {
            co_await std::move(t);
        } catch (...) {
            out->error = describeException(std::current_exception());
        }
        out->done = true;
    }(std::move(task), o);
    return o;
}

// Suspends on the clock first, so a failure surfaces only once the test has advanced time by `ms`,
// not at the call.
QCoro::Task<> waitThen(qint64 ms, bool fail)
{
    co_await Clock::instance().delay(ms);
    if (fail)
        throw std::runtime_error("body failed");
}

// Globals because the fakes are created inside the locator and have no other way to report back.
// installRecordingSteps() must reset both, or calls from an earlier row would stay in the list.
QStringList g_calls;
QStringList g_failing;

void call(const QString &name)
{
    // Recorded before the throw, so a step that fails still shows up in the expected order: with
    // "legacy" failing, the list gains "legacy" and the error reads "legacy broke".
    g_calls << name;
    if (g_failing.contains(name))
        throw std::runtime_error(name.toStdString() + " broke");
}

// Being a coroutine, this keeps the exception in the task and hands it over at co_await, as a real
// asynchronous step would. The name is taken by value so that the frame owns it.
QCoro::Task<> step(QString name)
{
    call(name);
    co_return;
}

// The body's own steps, recording their calls.
class RecordingSteps : public StartupBodySteps
{
public:
    QCoro::Task<> setupLocator() override { return step(QStringLiteral("locator")); }
    QCoro::Task<> applyAppChannel() override { return step(QStringLiteral("channel")); }
    void ensureGlobalControllers() override
    {
        // Appended before the count below is taken, so the first call sees 1 and may throw, while
        // the closing call sees 2.
        g_calls << QStringLiteral("globals");
        // Only the first call breaks, so the closing call can run.
        if (g_failing.contains(QStringLiteral("globals")) && g_calls.count(QStringLiteral("globals")) == 1)
            throw std::runtime_error("globals broke");
    }
    QCoro::Task<> initLegacyClient() override { return step(QStringLiteral("legacy")); }
    QCoro::Task<> initApiClient() override { return step(QStringLiteral("v2client")); }
    QString apiRootUrl() const override { return QStringLiteral("https://api.example.test/api"); }
    QCoro::Task<> runMigration() override { return step(QStringLiteral("migration")); }
};

// A warm-up that records its start under `name`.
template<typename WarmUp>
class RecordingWarmUp : public WarmUp
{
public:
    explicit RecordingWarmUp(QString name) : m_name(std::move(name)) {}
    // Not a coroutine, so a failing name throws straight into the code that starts the warm-ups.
    void start() override { call(m_name); }

private:
    QString m_name;
};

template<typename WarmUp>
void putWarmUp(const char *name)
{
    // Stored under the base type, since that is the type the startup code looks up; the recording
    // subclass would not be found under its own.
    locator().put<WarmUp>(std::make_shared<RecordingWarmUp<WarmUp>>(QString::fromLatin1(name)));
}

// Registers steps and warm-ups that record their calls; names in `failing`
// throw.
QStringList *installRecordingSteps(const QStringList &failing)
{
    g_calls.clear();
    g_failing = failing;
    locator().reset();
    locator().put<StartupBodySteps>(std::make_shared<RecordingSteps>());
    putWarmUp<ReviewPromptStart>("review");
    putWarmUp<SearchBootstrap>("search");
    putWarmUp<AppOpenedTracking>("opened");
    putWarmUp<SubtitleFilterSync>("subtitles");
    putWarmUp<PremiumAdsSync>("ads");
    putWarmUp<HomeLayoutPrefetch>("prefetch");
    putWarmUp<NotificationBootstrap>("notifications");
    // A pointer to the live list, not a copy: the caller takes it before the run and reads it
    // afterwards.
    return &g_calls;
}
} // namespace

class TestAppStartup : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before each data row, not just once per test function, so a USE_V2_API
    // value or a stored switch from one row cannot decide the next.
    void init()
    {
        KeyValueStore::instance().resetForTest();
        KeyValueStore::instance().initInMemory();
        DotEnv::instance().clear();
    }
    void cleanup() { locator().reset(); }

    void ensureSharesOneRun_data()
    {
        QTest::addColumn<bool>("bodyFails");
        QTest::newRow("body succeeds") << false;
        QTest::newRow("body fails") << true;
    }
    void ensureSharesOneRun()
    {
        QFETCH(bool, bodyFails);
        FakeClock clock;
        int runs = 0;
        installRunState();
        AppStartup &startup = locator().get<AppStartup>();
        auto steps = useScriptedStartup();
        steps->onSetup = [&runs]() {
            ++runs;
            return waitThen(100, false);
        };
        // A failure that escapes the body's own steps ends the run with it.
        int controllerCalls = 0;
        // Throws on the first call only, because the body calls this step again on its way out and
        // that closing call has to get through.
        steps->onGlobalControllers = [&controllerCalls, bodyFails]() {
            if (bodyFails && ++controllerCalls == 1)
                throw std::runtime_error("body failed");
        };
        // Both calls come before the clock moves, so the run is still held by the 100 ms wait in
        // onSetup and the second call has to join it.
        auto first = observe(startup.ensure());
        auto second = observe(startup.ensure());
        QVERIFY(startup.isRunning());
        QCOMPARE(runs, 1);
        clock.advance(100);
        QTRY_VERIFY(first->done && second->done);
        const QString expected = bodyFails ? QStringLiteral("body failed") : QString();
        QCOMPARE(first->error, expected);
        QCOMPARE(second->error, expected);
        QVERIFY(startup.isDone());
        QVERIFY(!startup.isRunning());

        // Once finished, even after a failure: a completed future, no second run.
        auto later = observe(startup.ensure());
        // Checked without spinning the event loop: the future must already be complete when
        // ensure() returns.
        QVERIFY(later->done);
        QCOMPARE(later->error, QString());
        QCOMPARE(runs, 1);
    }

    // The body waits for the environment step, and runs even when that step
    // failed.
    void bodyWaitsForItsPrerequisite()
    {
        FakeClock clock;
        installRunState();
        AppStartup &startup = locator().get<AppStartup>();
        int runs = 0;
        useScriptedStartup()->onSetup = [&runs]() {
            ++runs;
            return waitThen(0, false);
        };
        // The prerequisite throws after 50 ms. At 49 ms the body has not begun, yet isRunning() is
        // already true; at 50 ms it starts, and the empty run->error shows that the prerequisite's
        // failure is not passed on.
        startup.startAfter(SharedTask<>::start(waitThen(50, true)));
        auto run = observe(startup.ensure());
        clock.advance(49);
        QCOMPARE(runs, 0);
        QVERIFY(startup.isRunning());
        clock.advance(1);
        QTRY_VERIFY(run->done);
        QCOMPARE(runs, 1);
        QCOMPARE(run->error, QString());
    }

    void bodyRunsItsSteps_data()
    {
        QTest::addColumn<bool>("v2");
        QTest::addColumn<QStringList>("failing");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QStringList>("warnings");
        QTest::addColumn<QString>("bodyError");
        // The full order of a v2 run. "globals" stands in it twice, once before the clients and
        // once near the end, where it is followed by "notifications".
        const QStringList all{"review", "locator", "channel", "globals", "legacy", "v2client", "migration",
                              "search", "opened", "subtitles", "ads", "prefetch", "globals", "notifications"};
        QTest::newRow("v2, all well") << true << QStringList{} << all << QStringList{} << QString();
        // "review" stays in the list although it is registered like the warm-ups: it starts before
        // the locator step and does not depend on the server generation.
        QTest::newRow("legacy skips the v2 client, migration and warm-ups")
            << false << QStringList{}
            << QStringList{"review", "locator", "channel", "globals", "legacy", "globals", "notifications"}
            << QStringList{} << QString();
        QTest::newRow("failed registry skips the channel step")
            << true << QStringList{"locator"}
            << QStringList{"review", "locator", "globals", "legacy", "v2client", "migration", "search", "opened",
                           "subtitles", "ads", "prefetch", "globals", "notifications"}
            << QStringList{"⚠️ Setup failed: locator broke"} << QString();
        // The two clients fail independently: each gives its own warning, and neither stops the
        // steps that follow.
        QTest::newRow("failed v2 client still migrates and warms up")
            << true << QStringList{"legacy", "v2client"}
            << all << QStringList{"⚠️ SecureApiService init failed: legacy broke", "⚠️ LunaveoApiClient init failed: v2client broke"}
            << QString();
        QTest::newRow("failed migration skips the warm-ups")
            << true << QStringList{"migration"}
            << QStringList{"review", "locator", "channel", "globals", "legacy", "v2client", "migration", "globals",
                           "notifications"}
            << QStringList{"⚠️ v2 bootstrap failed: migration broke"} << QString();
        // "opened" is listed because it is recorded before it throws; "subtitles", "ads" and
        // "prefetch" come after it and are lost.
        QTest::newRow("a warm-up that throws skips the rest")
            << true << QStringList{"opened"}
            << QStringList{"review", "locator", "channel", "globals", "legacy", "v2client", "migration", "search",
                           "opened", "globals", "notifications"}
            << QStringList{"⚠️ v2 bootstrap failed: opened broke"} << QString();
        // This error is not turned into a warning but reaches the caller of run(). The clients are
        // skipped, while the closing "globals" and "notifications" still happen.
        QTest::newRow("an escaped error still ends with controllers and notifications")
            << true << QStringList{"globals"}
            << QStringList{"review", "locator", "channel", "globals", "globals", "notifications"} << QStringList{}
            << QStringLiteral("globals broke");
    }
    void bodyRunsItsSteps()
    {
        QFETCH(bool, v2);
        QFETCH(QStringList, failing);
        QFETCH(QStringList, calls);
        QFETCH(QStringList, warnings);
        QFETCH(QString, bodyError);
        DotEnv::instance().set(QStringLiteral("USE_V2_API"), v2 ? QStringLiteral("true") : QStringLiteral("false"));
        QStringList *recorded = installRecordingSteps(failing);
        LogCapture log;
        QString error;
        try {
            runTask(AppStartup::run());
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
        }
        QCOMPARE(*recorded, calls);
        QCOMPARE(error, bodyError);
        QStringList warned = log.matching(QStringLiteral("⚠️"));
        // A warning may carry more text on further lines, so only its first line is compared.
        for (QString &line : warned)
            line = line.section(QLatin1Char('\n'), 0, 0);
        QCOMPARE(warned, warnings);
        // The success line can be expected only if the run got as far as the v2 client and that
        // step worked; an escaped error ends the body before it.
        if (v2 && !failing.contains("v2client") && bodyError.isEmpty())
            QCOMPARE(log.matching(QStringLiteral("✅ LunaveoApiClient → https://api.example.test/api")).size(), 1);
    }

    void missingStepsAreSkippedWithTheirWarning()
    {
        // With an empty locator no step can be found. The run must still finish without throwing,
        // leaving one warning for each guarded part.
        locator().reset();
        DotEnv::instance().set(QStringLiteral("USE_V2_API"), QStringLiteral("1"));
        LogCapture log;
        runTask(AppStartup::run());
        QCOMPARE(log.matching(QStringLiteral("⚠️ Setup failed: setupLocator is not available")).size(), 1);
        QCOMPARE(log.matching(QStringLiteral("⚠️ SecureApiService init failed:")).size(), 1);
        QCOMPARE(log.matching(QStringLiteral("⚠️ LunaveoApiClient init failed:")).size(), 1);
        QCOMPARE(log.matching(QStringLiteral("⚠️ v2 bootstrap failed:")).size(), 1);
    }

    // A set environment value decides alone: "true" in any case or "1" is on, other text such as
    // "yes" is off. Without one, a stored true or the text "true" is on, but a stored 1 is not;
    // with neither, v2 is on.
    void serverGenerationSwitch_data()
    {
        QTest::addColumn<QVariant>("env");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("on");
        QTest::newRow("neither") << QVariant() << QVariant() << true;
        QTest::newRow("env TRUE") << QVariant("TRUE") << QVariant(false) << true;
        QTest::newRow("env 1") << QVariant("1") << QVariant() << true;
        QTest::newRow("env yes") << QVariant("yes") << QVariant(true) << false;
        QTest::newRow("env false wins over stored") << QVariant("false") << QVariant(true) << false;
        QTest::newRow("stored true") << QVariant() << QVariant(true) << true;
        QTest::newRow("stored text true") << QVariant() << QVariant("true") << true;
        QTest::newRow("stored text 1") << QVariant() << QVariant("1") << false;
        QTest::newRow("stored number 1") << QVariant() << QVariant(1) << false;
        QTest::newRow("stored false") << QVariant() << QVariant(false) << false;
    }
    void serverGenerationSwitch()
    {
        QFETCH(QVariant, env);
        QFETCH(QVariant, stored);
        QFETCH(bool, on);
        // An invalid QVariant in a row means that source stays unset, which is a different case
        // from a stored false.
        if (env.isValid())
            DotEnv::instance().set(QStringLiteral("USE_V2_API"), env.toString());
        if (stored.isValid())
            KeyValueStore::instance().write(QStringLiteral("use_v2_api"), stored);
        QCOMPARE(useV2Api(), on);
    }
};

QTEST_GUILESS_MAIN(TestAppStartup)
#include "tst_app_startup.moc"
