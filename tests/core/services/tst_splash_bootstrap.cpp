/*
 * Tests the startup search for an API base that answers and the prefetch of the home layout, with
 * probes, HTTP requests and most waiting replaced by fakes. A test sets DotEnv values and stored
 * entries, puts its fakes into the service locator, runs a static method of the service as a task,
 * and compares the answer with what the fakes recorded. One ProbeLog is shared between the fake
 * probe and the progress callback, so a test can check which bases were asked, in which order, and
 * how far the progress counted. Fakes are registered inside the tests, after init has set up the
 * run state, and cleanup empties the locator, the environment and the store so that no test sees
 * the values of another.
 */
#include "app/core/services/splash_bootstrap_service.h"

#include "app/core/services/api_failover_service.h"
#include "app/core/services/local_store.h"
#include "platform/dotenv.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_transport.h"
#include "platform/http_client.h"
#include "tests/support/run_task.h"
#include "tests/support/temp_key_value_store.h"
#include "tests/support/test_services.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <memory>

namespace {
// How a fake base answers its probe: after `delayMs` of clock time, healthy
// or not.
struct FakeBase
{
    // The defaults describe a base that is down and answers at once. FakeProbe relies on this for
    // bases that a test did not list.
    bool healthy = false;
    qint64 delayMs = 0;
};

// Held by shared_ptr because the probe in the locator, the progress callback and the test itself
// each keep a reference, and none of them has to outlive the others.
struct ProbeLog
{
    QStringList probed;
    QList<std::pair<int, int>> progress;
};

// The base is taken by value so that the coroutine frame owns its copy; a reference could dangle
// once the probe call has returned and the wait is still running.
QCoro::Task<bool> answerLater(FakeBase base)
{
    // With no delay the clock is not touched, so tests without a FakeClock finish directly. With a
    // delay the answer comes only after the clock has moved that far.
    if (base.delayMs > 0)
        co_await Clock::instance().delay(base.delayMs);
    co_return base.healthy;
}

// Installs a probe that answers from `bases` (unknown bases are down) and
// records the order in which bases were asked.
class FakeProbe : public ApiBaseProbe
{
public:
    FakeProbe(std::shared_ptr<ProbeLog> log, QHash<QString, FakeBase> bases) : m_log(std::move(log)), m_bases(std::move(bases)) {}
    // This is a plain function that returns the task of answerLater, not a coroutine. The base is
    // therefore logged at the moment of the call, before any waiting, and the log shows the order
    // of asking rather than the order of answering.
    QCoro::Task<bool> probe(QString base) override
    {
        m_log->probed << base;
        // QHash::value gives a default FakeBase for a key that is not listed, which means down
        // with no delay.
        return answerLater(m_bases.value(base));
    }

private:
    std::shared_ptr<ProbeLog> m_log;
    QHash<QString, FakeBase> m_bases;
};

// Goes through the locator because the service methods under test take no probe as an argument. It
// has to be called before the search is started.
void installFakeProbe(std::shared_ptr<ProbeLog> log, QHash<QString, FakeBase> bases)
{
    locator().put<ApiBaseProbe>(std::make_shared<FakeProbe>(std::move(log), std::move(bases)));
}

// A layout service that answers `layout` and counts the cache writes.
class FakeLayoutSource : public HomeLayoutSource
{
public:
    // Public so that a test can swap the layout between two prefetches while the locator keeps the
    // same source object.
    HomeCatagory layout;
    int written = 0;
    QCoro::Task<HomeCatagory> fetchHome() override
    {
        // A copy: g++ 12 moves a member named in co_return.
        HomeCatagory answer = layout;
        co_return answer;
    }
    // The layout passed in is discarded; only the number of calls matters to the tests.
    QCoro::Task<> writeCache(HomeCatagory) override
    {
        ++written;
        co_return;
    }
    // The layout follows the chosen profile.
    QString layoutCacheKey() override { return localStoreAsText(QStringLiteral("v2_profile_id")); }
};

// The callback captures the shared_ptr by value, so the log stays alive for as long as a search
// holds the callback. Each call appends one (index, total) pair, in the order of reporting.
SplashBootstrapService::Progress recordProgress(std::shared_ptr<ProbeLog> log)
{
    return [log](int index, int total) { log->progress << std::make_pair(index, total); };
}
} // namespace

// The base search of the splash: batch order, the reachable statuses, the
// configuration objects and the three modes of `resolve`.
class TestSplashBootstrap : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TempKeyValueStore> m_store;
    // Kept here as well as in the clients, so that a test can script answers with on() and later
    // read the requests that were made.
    std::shared_ptr<FakeTransport> m_transport;

    // Chooses the server generation that uses the base search of this service, since v2 mode takes
    // another path. Tests call it first and add their further keys with set afterwards.
    void useLegacyMode()
    {
        DotEnv::instance().setValues({{QStringLiteral("USE_V2_API"), QStringLiteral("false")},
                                      {QStringLiteral("USE_LOCAL_API"), QStringLiteral("true")}});
    }

private Q_SLOTS:
    // The order matters: the failover service is fetched from the locator on the last line, so
    // installRunState has to come before it, and the transport has to exist before it is handed
    // out.
    void init()
    {
        m_store = std::make_unique<TempKeyValueStore>();
        m_transport = std::make_shared<FakeTransport>();
        HttpClient::setDefaultTransport(m_transport);
        DotEnv::instance().clear();
        installRunState();
        // The plain client of the failover service is given the fake transport explicitly, in
        // addition to the default set above, so that its requests are answered and recorded by the
        // same object.
        locator().get<ApiFailoverService>().plainFailoverClient().setTransport(m_transport);
    }
    // The locator is emptied first, while the transport and the store still exist, and the
    // temporary store is released last.
    void cleanup()
    {
        locator().reset();
        HttpClient::setDefaultTransport(nullptr);
        DotEnv::instance().clear();
        m_store.reset();
    }

    // The id is appended with ? or & depending on whether the URL has a query already. A versionId
    // that is present wins even when its value is empty, and an empty id leaves the URL as it was.
    void withVersionId_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no query") << "https://o.test/config.v2.txt" << "7" << "https://o.test/config.v2.txt?versionId=7";
        QTest::newRow("with a query") << "https://o.test/c.txt?a=1" << "7" << "https://o.test/c.txt?a=1&versionId=7";
        QTest::newRow("already has one") << "https://o.test/c.txt?versionId=3" << "7" << "https://o.test/c.txt?versionId=3";
        QTest::newRow("built-in empty one") << "https://o.test/config.v2.txt?versionId=" << "7"
                                            << "https://o.test/config.v2.txt?versionId=";
        QTest::newRow("no id") << "https://o.test/c.txt" << "" << "https://o.test/c.txt";
    }
    void withVersionId()
    {
        QFETCH(QString, url);
        QFETCH(QString, id);
        QFETCH(QString, expected);
        QCOMPARE(SplashBootstrapService::_withVersionId(url, id), expected);
    }

    void configObjectUrlsCarryTheVersionId()
    {
        DotEnv::instance().setValues({{QStringLiteral("CONFIG_OBJECT_VERSION_ID"), QStringLiteral("7")},
                                      {QStringLiteral("CONFIG_OBJECT_STORE_URL"), QStringLiteral("https://o.test/config.v2.txt?versionId=")},
                                      {QStringLiteral("CONFIG_OBJECT_URL"), QStringLiteral("https://o.test/extra.txt")},
                                      {QStringLiteral("CONFIG_URL"), QStringLiteral("o.test/extra.txt?versionId=7")}});
        // The third is the second once normalised: a repeat is dropped.
        QCOMPARE(SplashBootstrapService::_configObjectUrls(),
                 QStringList({"https://o.test/config.v2.txt?versionId=", "https://o.test/extra.txt?versionId=7"}));
    }

    // Reachable means any 2xx status or exactly 400. The rows 299 and 300 pin the upper edge of
    // the range, and 401 and 404 show that 400 does not open up the other client errors.
    void reachableStatuses_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("reachable");
        QTest::newRow("200") << 200 << true;
        QTest::newRow("299") << 299 << true;
        QTest::newRow("400") << 400 << true;
        QTest::newRow("300") << 300 << false;
        QTest::newRow("401") << 401 << false;
        QTest::newRow("404") << 404 << false;
        QTest::newRow("500") << 500 << false;
        QTest::newRow("none") << -1 << false;
    }
    void reachableStatuses()
    {
        QFETCH(int, status);
        QFETCH(bool, reachable);
        // A test column of type int cannot hold "no status", so -1 in the table is turned into an
        // empty optional here.
        const std::optional<int> given = status < 0 ? std::nullopt : std::optional<int>(status);
        QCOMPARE(SplashBootstrapService::_probeStatusMeansReachable(given), reachable);
    }

    // The first URL ends in a slash and the second does not, yet both expected addresses have a
    // single slash before the path. The path itself is chosen from USE_V2_API at the time of the
    // call, which is why the value can be switched between the two checks.
    void healthUrlFollowsTheServerGeneration()
    {
        DotEnv::instance().set(QStringLiteral("USE_V2_API"), QStringLiteral("true"));
        QCOMPARE(SplashBootstrapService::_healthUrl(QStringLiteral("https://a.orvanta.test/")),
                 QStringLiteral("https://a.orvanta.test/api/health"));
        DotEnv::instance().set(QStringLiteral("USE_V2_API"), QStringLiteral("false"));
        QCOMPARE(SplashBootstrapService::_healthUrl(QStringLiteral("https://a.orvanta.test")),
                 QStringLiteral("https://a.orvanta.test/v10/orvanta/home.php"));
    }

    // A, B, C are probed together; B answers, so D is never asked.
    void firstHealthyBaseOfTheFirstAnsweringBatchWins()
    {
        // Created before the search starts, because the probe delays have to be waiting on this
        // clock for advance to release them.
        FakeClock clock;
        auto log = std::make_shared<ProbeLog>();
        installFakeProbe(log, {{QStringLiteral("https://a.orvanta.test"), FakeBase{false, 30}},
                               {QStringLiteral("https://b.orvanta.test"), FakeBase{true, 20}},
                               {QStringLiteral("https://c.orvanta.test"), FakeBase{false, 10}},
                               {QStringLiteral("https://d.orvanta.test"), FakeBase{true, 0}}});
        const QStringList bases{"https://a.orvanta.test", "https://b.orvanta.test", "https://c.orvanta.test", "https://d.orvanta.test"};
        // The last two arguments are the number of steps already counted and the total to show.
        // With 0 and 10 the three probes report 1, 2 and 3 of 10.
        const auto search = startTask(SplashBootstrapService::_probeInBatches(bases, recordProgress(log), 0, 10));

        // No clock time has passed yet, so seeing three entries here proves that the batch is
        // started as a whole and not one probe after another.
        QCOMPARE(log->probed, QStringList({"https://a.orvanta.test", "https://b.orvanta.test", "https://c.orvanta.test"}));
        // At 20 ms C has answered down and B has answered healthy, but A is pending until 30 ms.
        // The search may not finish yet, since a healthy A would come before B in the list.
        clock.advance(20);
        QVERIFY2(!search->done, "the batch waits for its slowest probe");
        clock.advance(10);
        QVERIFY(search->done);
        QCOMPARE(search->take(), std::optional<QString>(QStringLiteral("https://b.orvanta.test")));
        QCOMPARE(log->probed.size(), 3);
        QCOMPARE(log->progress, (QList<std::pair<int, int>>{{1, 10}, {2, 10}, {3, 10}}));
    }

    // A search its caller gave up on may still find a base, but stores it
    // nowhere: the app has moved on.
    void givenUpSearchStoresNothing()
    {
        useLegacyMode();
        DotEnv::instance().set(QStringLiteral("SKIP_DOMAIN_FAILOVER"), QStringLiteral("true"));
        DotEnv::instance().set(QStringLiteral("DEBUG_API_BASE_URL"), QStringLiteral("http://127.0.0.1:3001"));
        FakeClock clock;
        auto log = std::make_shared<ProbeLog>();
        // The probe needs 1000 ms and the caller gives up at 500, so the healthy answer arrives
        // after the abandonment. The search still runs to its end, but resolve gives false and the
        // stored base stays unset.
        installFakeProbe(log, {{QStringLiteral("http://127.0.0.1:3001"), FakeBase{true, 1000}}});
        Abandonment giveUp;
        const auto search = startTask(SplashBootstrapService::resolve(false, {}, giveUp));
        clock.advance(500);
        giveUp.abandon();
        clock.advance(500);
        QVERIFY(search->done);
        QVERIFY(!search->take());
        QVERIFY(!localStoreRead(QStringLiteral("active_api_base_url")).isValid());
    }

    // C is healthy at once and A only after 500 ms, yet A is chosen because it stands earlier in
    // the list. B is not listed in the fake and counts as down.
    void listOrderNotFinishingOrderDecides()
    {
        FakeClock clock;
        auto log = std::make_shared<ProbeLog>();
        installFakeProbe(log, {{QStringLiteral("https://a.orvanta.test"), FakeBase{true, 500}}, {QStringLiteral("https://c.orvanta.test"), FakeBase{true, 0}}});
        const QStringList bases{"https://a.orvanta.test", "https://b.orvanta.test", "https://c.orvanta.test"};
        const auto search = startTask(SplashBootstrapService::_probeInBatches(bases, recordProgress(log), 0, 0));
        clock.advance(500);
        QVERIFY(search->done);
        QCOMPARE(search->take(), std::optional<QString>(QStringLiteral("https://a.orvanta.test")));
        // Without a total the list length is shown.
        QCOMPARE(log->progress.last(), std::make_pair(3, 3));
    }

    // Batches hold three bases. A to C are down, then D to F are asked together: D is down while E
    // and F are healthy, so E wins by list order and G is never asked, which leaves six probes.
    void laterBatchOnlyWhenNoneAnswered()
    {
        auto log = std::make_shared<ProbeLog>();
        installFakeProbe(log, {{QStringLiteral("https://e.orvanta.test"), FakeBase{true, 0}}, {QStringLiteral("https://f.orvanta.test"), FakeBase{true, 0}}});
        const QStringList bases{"https://a.orvanta.test", "https://b.orvanta.test", "https://c.orvanta.test", "https://d.orvanta.test",
                                "https://e.orvanta.test", "https://f.orvanta.test", "https://g.orvanta.test"};
        const auto winner = runTask(SplashBootstrapService::_probeInBatches(bases, recordProgress(log), 4, 20));
        QCOMPARE(winner, std::optional<QString>(QStringLiteral("https://e.orvanta.test")));
        QCOMPARE(log->probed.size(), 6);
        // Four steps were counted before this search, so its six probes report 5 to 10 of the
        // given total of 20.
        QCOMPARE(log->progress.first(), std::make_pair(5, 20));
        QCOMPARE(log->progress.last(), std::make_pair(10, 20));

        log->probed.clear();
        // An empty list ends with no winner and without a probe, and the progress callback may be
        // empty too.
        QCOMPARE(runTask(SplashBootstrapService::_probeInBatches(QStringList(), {}, 0, 0)), std::nullopt);
        QVERIFY(log->probed.isEmpty());
    }

    void basesFromConfig_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("bases");
        QTest::newRow("base and both fallback keys")
            << "{\"config\":{\"baseUrl\":\"https://a.orvanta.test\",\"apiFallbackUrls\":\"b.orvanta.test; https://c.orvanta.test\\nhttps://a.orvanta.test\",\"api_fallback_urls\":[\"https://d.orvanta.test\",\" \",null]}}"
            << QStringList{"https://a.orvanta.test", "https://b.orvanta.test", "https://c.orvanta.test", "https://d.orvanta.test"};
        QTest::newRow("no config object") << "{\"baseUrl\":\"https://a.orvanta.test\"}" << QStringList{};
        QTest::newRow("not JSON") << "baseUrl=https://a.orvanta.test" << QStringList{};
        QTest::newRow("list of texts") << "{\"config\":{\"apiFallbackUrls\":[\"https://x.orvanta.test/\",\"//y.orvanta.test\"]}}"
                                       << QStringList{"https://x.orvanta.test/", "https://y.orvanta.test"};
    }
    void basesFromConfig()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, bases);
        QCOMPARE(SplashBootstrapService::_basesFromConfig(text), bases);
    }

    void skipModeProbesTheResolvedBaseOnly_data()
    {
        QTest::addColumn<bool>("reachable");
        QTest::newRow("reachable") << true;
        QTest::newRow("unreachable") << false;
    }
    // The setting ends in a slash but the probe is asked without it, so the fake lists the trimmed
    // address. CONFIG_URL is set on purpose: if this mode went on to read configuration objects, a
    // request would show up in the transport.
    void skipModeProbesTheResolvedBaseOnly()
    {
        QFETCH(bool, reachable);
        DotEnv::instance().setValues({{QStringLiteral("SKIP_DOMAIN_FAILOVER"), QStringLiteral("true")},
                                      {QStringLiteral("USE_V2_API"), QStringLiteral("false")},
                                      {QStringLiteral("USE_LOCAL_API"), QStringLiteral("true")},
                                      {QStringLiteral("DEBUG_API_BASE_URL"), QStringLiteral("http://127.0.0.1:3999/")},
                                      {QStringLiteral("CONFIG_URL"), QStringLiteral("https://o.test/config.txt")}});
        auto log = std::make_shared<ProbeLog>();
        installFakeProbe(log, {{QStringLiteral("http://127.0.0.1:3999"), FakeBase{reachable, 0}}});

        QCOMPARE(runTask(SplashBootstrapService::resolve(false, recordProgress(log))), reachable);
        QCOMPARE(log->probed, QStringList{"http://127.0.0.1:3999"});
        QCOMPARE(log->progress, (QList<std::pair<int, int>>{{1, 1}}));
        QVERIFY2(m_transport->requests().isEmpty(), "no configuration object is read");
        // The base is stored only when its probe was healthy, so the unreachable row must leave
        // the key without a value.
        QCOMPARE(localStoreRead(QStringLiteral("active_api_base_url")).isValid(), reachable);
    }

    void legacyModeKeepsTheLastGoodBase()
    {
        useLegacyMode();
        // The stored text is padded with spaces, and the fake only knows the trimmed address. The
        // search must trim before probing, and the last check shows that the trimmed form is what
        // is stored afterwards.
        runTask(localStoreWrite(QStringLiteral("active_api_base_url"), QStringLiteral(" https://last.orvanta.test ")));
        auto log = std::make_shared<ProbeLog>();
        installFakeProbe(log, {{QStringLiteral("https://last.orvanta.test"), FakeBase{true, 0}}});
        QVERIFY(runTask(SplashBootstrapService::resolve(true, recordProgress(log))));
        QCOMPARE(log->probed, QStringList{"https://last.orvanta.test"});
        QCOMPARE(log->progress, (QList<std::pair<int, int>>{{1, 1}}));
        QCOMPARE(localStoreRead(QStringLiteral("active_api_base_url")).toString(), QStringLiteral("https://last.orvanta.test"));
    }

    // No known base answers: the configuration objects name others. One
    // whose base is not an http URL is skipped without probing its bases.
    void configurationObjectsNameFurtherBases()
    {
        useLegacyMode();
        DotEnv::instance().set(QStringLiteral("CONFIG_OBJECT_STORE_URL"), QStringLiteral("https://o.test/store.txt"));
        DotEnv::instance().set(QStringLiteral("CONFIG_URL"), QStringLiteral("https://o.test/config.txt"));
        // This object is served by the first URL read, so the search has to pass over it and go on
        // to the next one. Its fallback base is listed only to show that it is not probed.
        const QString unusable = QStringLiteral("{\"config\":{\"baseUrl\":\"ftp://x.test\",\"apiFallbackUrls\":\"https://never.orvanta.test\"}}");
        const QString usable = QStringLiteral("{\"config\":{\"baseUrl\":\"https://new.orvanta.test\",\"fileUrl\":\"https://files.test\"}}");
        m_transport->on(QStringLiteral("GET"), QStringLiteral("/store.txt"), FakeAnswer::text(200, unusable));
        m_transport->on(QStringLiteral("GET"), QStringLiteral("/config.txt"), FakeAnswer::text(200, usable));
        auto log = std::make_shared<ProbeLog>();
        installFakeProbe(log, {{QStringLiteral("https://new.orvanta.test"), FakeBase{true, 0}}});

        QVERIFY(runTask(SplashBootstrapService::resolve(false, recordProgress(log))));
        QVERIFY(!log->probed.contains(QStringLiteral("https://never.orvanta.test")));
        QCOMPARE(log->probed.last(), QStringLiteral("https://new.orvanta.test"));
        QCOMPARE(localStoreRead(QStringLiteral("active_api_base_url")).toString(), QStringLiteral("https://new.orvanta.test"));
        // The chosen configuration is stored as text under its own key along with the base.
        // Reading fileUrl back shows that the fields beside baseUrl are kept.
        const QJsonObject config = QJsonDocument::fromJson(localStoreRead(QStringLiteral("config")).toString().toUtf8())
                                       .object()
                                       .value(QStringLiteral("config"))
                                       .toObject();
        QCOMPARE(config.value(QStringLiteral("fileUrl")).toString(), QStringLiteral("https://files.test"));
        // One index per candidate, per fetch and per probed base, over one total.
        const int total = log->progress.first().second;
        // The total is fixed from the first report on, and the index rises by one with no gap or
        // repeat. The number of candidates is not written out here, so the check holds when that
        // list changes.
        for (int i = 0; i < log->progress.size(); ++i)
            QCOMPARE(log->progress[i], std::make_pair(i + 1, total));
    }

    // v2 mode hands the search to the domain directory's race, which stores
    // its own winner; the probes of this service are not used.
    void v2ModeDelegatesToTheDomainDirectory()
    {
        DotEnv::instance().set(QStringLiteral("USE_V2_API"), QStringLiteral("true"));
        m_transport->on(QStringLiteral("GET"), QStringLiteral("/api/health/edge"),
                        FakeAnswer::json(200, QJsonObject{{QStringLiteral("ok"), true},
                                                          {QStringLiteral("service"), QStringLiteral("lunaveo-api")}}));
        auto log = std::make_shared<ProbeLog>();
        // Every base counts as down for this probe, so a true result cannot have come from it.
        installFakeProbe(log, {});
        QVERIFY(runTask(SplashBootstrapService::resolve(true, recordProgress(log))));
        QVERIFY(log->probed.isEmpty());
        QVERIFY(log->progress.isEmpty());
        // Only the presence of a winner is checked, as the directory chooses among its own bases.
        QVERIFY(!localStoreRead(QStringLiteral("active_api_base_url")).toString().isEmpty());
        QVERIFY(!m_transport->requests().isEmpty());
        QCOMPARE(m_transport->requests().first().path(), QStringLiteral("/api/health/edge"));
    }

    // The prefetched layout reaches the first home paint only under the
    // cache key it was fetched for, and only once.
    void prefetchedLayoutIsTakenOnceUnderItsKey()
    {
        DotEnv::instance().set(QStringLiteral("USE_V2_API"), QStringLiteral("true"));
        HomeCatagory layout;
        layout.status = QStringLiteral("success");
        layout.data = HomeCatagoryData{};
        // One row is enough for the layout to count as having sections, which the prefetch
        // requires before it caches or parks anything.
        layout.data->rows = QList<HomeCatagoryItemModel>{HomeCatagoryItemModel({}, QStringLiteral("ردیف"), {})};
        auto source = std::make_shared<FakeLayoutSource>();
        source->layout = layout;
        locator().put<HomeLayoutSource>(source);
        // A reference to the counter inside the fake, so later checks see the current value. The
        // local source pointer keeps the object alive.
        const int &written = source->written;

        runTask(SplashBootstrapService::prefetchHomeLayout());
        QCOMPARE(written, 1);
        QCOMPARE(takePrefetchedHomeLayout(), std::optional<HomeCatagory>(layout));
        QCOMPARE(takePrefetchedHomeLayout(), std::nullopt);

        // Another profile chosen meanwhile: the parked layout is dropped.
        runTask(SplashBootstrapService::prefetchHomeLayout());
        // The fake builds its cache key from this stored entry. Changing it between the prefetch
        // and the take makes the two keys differ.
        runTask(localStoreWrite(QStringLiteral("v2_profile_id"), QStringLiteral("p2")));
        QCOMPARE(takePrefetchedHomeLayout(), std::nullopt);

        // A layout without sections is neither cached nor parked.
        layout.data->rows = QList<HomeCatagoryItemModel>{};
        source->layout = layout;
        runTask(SplashBootstrapService::prefetchHomeLayout());
        // The first two prefetches wrote once each, and the one with no rows adds nothing, so the
        // count stays at 2.
        QCOMPARE(written, 2);
        QCOMPARE(takePrefetchedHomeLayout(), std::nullopt);
    }

    // Both ways of finding a base fail: the probe reports the known ones as down, and the
    // configuration object answers 500. The stored base must stay unset instead of keeping the
    // last one tried.
    void nothingAnswersGivesFalse()
    {
        useLegacyMode();
        DotEnv::instance().set(QStringLiteral("CONFIG_OBJECT_STORE_URL"), QStringLiteral("https://o.test/store.txt"));
        m_transport->on(QString(), QStringLiteral("/store.txt"), FakeAnswer::text(500, QStringLiteral("down")));
        auto log = std::make_shared<ProbeLog>();
        installFakeProbe(log, {});
        QVERIFY(!runTask(SplashBootstrapService::resolve(false, recordProgress(log))));
        QVERIFY(!localStoreRead(QStringLiteral("active_api_base_url")).isValid());
    }
};

// Runs the tests with a core application and no GUI. The moc file is included below because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestSplashBootstrap)
#include "tst_splash_bootstrap.moc"
