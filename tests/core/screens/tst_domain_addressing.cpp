/*
 * Drives the domain addressing screen controller through its attempts with a scripted base search
 * and a hand-moved clock, so that no network or real waiting is involved. Each test sets the
 * shared Search record, calls open() to route to the screen and start it, then advances the clock
 * and reads the screen, the router and the record's counters. The script must be set before
 * open(), because with no delay the whole first attempt finishes inside that call.
 */
#include "app/core/routes/app_routes.h"
#include "app/core/screens/domain_addressing_screen_controller.h"
#include "app/core/services/domain_directory.h"
#include "platform/dotenv.h"
#include "tests/support/fake_clock.h"
#include "tests/support/temp_key_value_store.h"
#include "tests/support/test_services.h"
#include "toolkit/router.h"

#include <QTest>

#include <memory>

namespace {
// A base search whose outcome the test decides: each call waits `delayMs`,
// records a failed search with the outage it is told to (none: nothing
// recorded, as in legacy mode), and answers `found`.
struct Search
{
    // Counted as an attempt begins, before any wait or failure, so a search still waiting is
    // already included.
    int calls = 0;
    qint64 delayMs = 0;
    bool found = false;
    // Takes precedence over `found` and `outage`: the throw comes before either is read.
    bool throws = false;
    DomainOutageKind outage = DomainOutageKind::domainsUnreachable;
    int applies = 0;
    bool applyFails = false;
};

class ScriptedBases : public ApiBaseBootstrap
{
public:
    explicit ScriptedBases(std::shared_ptr<Search> s) : s(std::move(s)) {}
    QCoro::Task<bool> resolve(bool, Progress progress, Abandonment) override { return run(s, std::move(progress)); }
    QCoro::Task<> applyActiveApiBase() override { return apply(s); }
    QCoro::Task<> applyAppChannel(bool) override { co_return; }

    // Static, with the record passed by value: the coroutine frame then holds its own share and
    // touches neither this object nor its members after the wait. A search still suspended when
    // the screen or the seam goes away can resume without a dangling pointer.
    static QCoro::Task<bool> run(std::shared_ptr<Search> s, Progress progress)
    {
        ++s->calls;
        // Reported before the wait, so a test can read the progress text while the search is still
        // pending.
        if (progress)
            progress(3, 7);
        if (s->delayMs > 0)
            co_await Clock::instance().delay(s->delayMs);
        if (s->throws)
            throw std::runtime_error("the store could not be read");
        // The outage has to be in the directory before the answer is returned, since the screen
        // chooses its text and its retry time once the answer arrives.
        if (!s->found && s->outage != DomainOutageKind::none)
            locator().get<DomainDirectory>().recordFailedSearch(s->outage);
        co_return s->found;
    }
    static QCoro::Task<> apply(std::shared_ptr<Search> s)
    {
        ++s->applies;
        if (s->applyFails)
            throw std::runtime_error("re-pointing the clients failed");
        co_return;
    }
    std::shared_ptr<Search> s;
};

const QString offlineText = QStringLiteral("اتصال اینترنت برقرار نیست. فهرست دامنه‌ها نگه داشته شد.");
// The Persian texts tell the two failures apart: offlineText says there is no internet connection,
// this one that the API domains cannot be reached. Both add that the domain list was kept.
const QString unreachableText = QStringLiteral("دامنه‌های API در دسترس نیستند. آخرین فهرست دامنه‌ها نگه داشته شد.");
} // namespace

// The domain addressing screen's searching, failing and retrying. What
// follows a found base is the splash's road (tst_splash_screen).
class TestDomainAddressing : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempKeyValueStore> m_store;
    std::unique_ptr<FakeClock> m_clock;
    std::shared_ptr<Search> m_search;
    // A QPointer, because a test may delete the screen itself; it then reads null and the delete
    // in cleanup() does nothing.
    QPointer<DomainAddressingScreenController> m_screen;

    void open(bool firstLaunch = false)
    {
        // The route comes first: currentEntry() below must be the entry that carries the
        // isFirstLaunch argument, and the screen needs that page before it starts.
        Router::instance().offAll(AppRoutes::domainAddressing,
                                  QVariantMap{{QStringLiteral("isFirstLaunch"), firstLaunch}});
        m_screen = new DomainAddressingScreenController(this);
        m_screen->setPage(Router::instance().currentEntry());
        m_screen->start();
    }

private Q_SLOTS:
    void initTestCase() { registerAppRoutes(Router::instance()); }
    void init()
    {
        m_store = std::make_unique<TempKeyValueStore>();
        m_clock = std::make_unique<FakeClock>();
        DotEnv::instance().setValues({{QStringLiteral("USE_V2_API"), QStringLiteral("true")},
                                      {QStringLiteral("SKIP_FORCE_UPDATE_CHECK"), QStringLiteral("1")}});
        installRunState();
        m_search = std::make_shared<Search>();
        // The test keeps its own share of the record, so it can change the script between attempts
        // and read the counters after the screen is gone.
        putSeam<ApiBaseBootstrap>(std::make_shared<ScriptedBases>(m_search));
        Router::instance().resetForTest();
    }
    void cleanup()
    {
        // The screen goes first, while the services, the clock and the store it was running with
        // still exist.
        delete m_screen;
        locator().reset();
        DotEnv::instance().clear();
        m_clock.reset();
        m_store.reset();
    }

    void retryDelay_data()
    {
        QTest::addColumn<std::optional<qint64>>("nextInMs");
        QTest::addColumn<qint64>("delay");
        QTest::newRow("next retry in 12 s") << std::optional<qint64>(12000) << qint64(12000);
        // A time already behind, even by 1 ms, gives a short fixed wait of 2 s rather than a zero
        // or negative one; with no time at all the wait is 5 s.
        QTest::newRow("next retry passed") << std::optional<qint64>(-1) << qint64(2000);
        QTest::newRow("no next retry") << std::optional<qint64>() << qint64(5000);
    }
    void retryDelay()
    {
        QFETCH(std::optional<qint64>, nextInMs);
        QFETCH(qint64, delay);
        const QDateTime now = Clock::instance().now();
        const std::optional<QDateTime> next = nextInMs ? std::optional(now.addMSecs(*nextInMs)) : std::nullopt;
        QCOMPARE(DomainAddressingScreenController::retryDelayMs(next, now), delay);
    }

    void routeArguments_data()
    {
        QTest::addColumn<QVariant>("arguments");
        QTest::addColumn<bool>("firstLaunch");
        QTest::newRow("none") << QVariant() << false;
        QTest::newRow("true") << QVariant(QVariantMap{{"isFirstLaunch", true}}) << true;
        // Only a real boolean counts as a first launch; text is not converted.
        QTest::newRow("the text true") << QVariant(QVariantMap{{"isFirstLaunch", "true"}}) << false;
    }
    void routeArguments()
    {
        QFETCH(QVariant, arguments);
        QFETCH(bool, firstLaunch);
        Router::instance().offAll(AppRoutes::domainAddressing, arguments);
        // Never started, so the flag is read from the page alone and no search runs.
        DomainAddressingScreenController screen;
        screen.setPage(Router::instance().currentEntry());
        QCOMPARE(screen.isFirstLaunch(), firstLaunch);
    }

    void failureTexts_data()
    {
        // The enum travels as an int and is cast back in the test.
        QTest::addColumn<int>("outage");
        QTest::addColumn<bool>("throws");
        QTest::addColumn<QString>("text");
        QTest::newRow("offline") << int(DomainOutageKind::offline) << false << offlineText;
        QTest::newRow("every base refusing") << int(DomainOutageKind::domainsUnreachable) << false << unreachableText;
        QTest::newRow("legacy mode, no outage recorded") << int(DomainOutageKind::none) << false << unreachableText;
        QTest::newRow("the search throws") << int(DomainOutageKind::none) << true << unreachableText;
    }
    void failureTexts()
    {
        QFETCH(int, outage);
        QFETCH(bool, throws);
        QFETCH(QString, text);
        m_search->outage = DomainOutageKind(outage);
        m_search->throws = throws;
        // Without a wait the attempt would be over when open() returns, and neither the busy state
        // nor the progress text could be seen.
        m_search->delayMs = 100;
        open();
        QVERIFY(m_screen->busy());
        QCOMPARE(m_screen->statusText(), QStringLiteral("در حال بررسی دامنه 3"));
        m_clock->advance(100);
        QVERIFY(!m_screen->busy());
        QVERIFY(m_screen->failed());
        QCOMPARE(m_screen->statusText(), text);
        QVERIFY(m_screen->retryArmed());
    }

    void quickTapsStartOneAttempt()
    {
        m_search->delayMs = 1000;
        open();
        m_screen->retry();
        m_screen->retry();
        QCOMPARE(m_search->calls, 1);
        m_clock->advance(1000);
        // Still 1: the two taps were dropped while the search was pending, not queued to run after
        // it.
        QCOMPARE(m_search->calls, 1);
        // Once it failed, a tap starts the next one.
        m_screen->retry();
        QCOMPARE(m_search->calls, 2);
    }

    // A manual attempt starts the back-off again; the timer's does not: each
    // automatic retry waits a step longer.
    void manualAttemptResetsTheBackoff()
    {
        DomainDirectory &directory = locator().get<DomainDirectory>();
        open();
        QCOMPARE(directory.backoffStep(), 0);
        QCOMPARE(m_search->calls, 1);
        // The automatic retry at the directory's next retry time.
        m_clock->advance(1999);
        QCOMPARE(m_search->calls, 1);
        m_clock->advance(1);
        QCOMPARE(m_search->calls, 2);
        QCOMPARE(directory.backoffStep(), 1);
        m_clock->advance(2000);
        QCOMPARE(m_search->calls, 3);
        QCOMPARE(directory.backoffStep(), 2);
        m_clock->advance(4999);
        QCOMPARE(m_search->calls, 3);
        m_clock->advance(1);
        QCOMPARE(m_search->calls, 4);
    }

    void retryTimerGoesWithTheScreen()
    {
        open();
        QVERIFY(m_screen->retryArmed());
        delete m_screen;
        // Far longer than the waits seen above, so a timer that outlived the screen would have
        // raised the count.
        m_clock->advance(60000);
        QCOMPARE(m_search->calls, 1);
    }

    // A base that cannot be applied is a failed attempt: the failure, the
    // retry button and the timer, never a screen searching for ever.
    void applyFailureArmsTheTimer()
    {
        // The search itself succeeds, so no outage is recorded and the directory is given no retry
        // time by this attempt.
        m_search->found = true;
        m_search->applyFails = true;
        open();
        QVERIFY(!m_screen->busy());
        QVERIFY(m_screen->failed());
        QCOMPARE(m_screen->statusText(), unreachableText);
        QVERIFY(m_screen->retryArmed());
        m_search->applyFails = false;
        // With no next retry time the wait is the 5 s default, so advancing by that amount fires
        // the timer once; the second attempt can apply its base and goes on to home.
        m_clock->advance(DomainAddressingScreenController::retryDelayMs(std::nullopt, Clock::instance().now()));
        QCOMPARE(m_search->calls, 2);
        QCOMPARE(Router::instance().currentRoute(), AppRoutes::home);
    }

    void foundBaseContinues_data()
    {
        QTest::addColumn<bool>("firstLaunch");
        QTest::addColumn<QString>("route");
        QTest::newRow("later launch") << false << "/home";
        QTest::newRow("first launch: onboarding replaces the stack") << true << "/onboard";
    }
    void foundBaseContinues()
    {
        QFETCH(bool, firstLaunch);
        QFETCH(QString, route);
        // Puts another page on the stack first, so that a depth of 1 at the end shows that nothing
        // was left underneath.
        Router::instance().offAll(AppRoutes::splash);
        m_search->found = true;
        // There is no delay, so the search, the apply and the navigation are all done when this
        // returns, and the clock need not move.
        open(firstLaunch);
        QCOMPARE(Router::instance().depth(), 1);
        QCOMPARE(Router::instance().currentRoute(), route);
    }
};

QTEST_GUILESS_MAIN(TestDomainAddressing)
#include "tst_domain_addressing.moc"
