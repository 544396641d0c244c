/*
 * Checks how the home getter settles on a configuration when three URLs are asked at once, with
 * scripted answers and stepped time in place of a network. The race tests give ScriptedCandidates
 * a delay and a result per URL; startRace() then starts the coroutine, advances the fake clock and
 * hands back a RaceRun to compare. The URLs come from DotEnv, the time from Clock::instance() and
 * the stored fallback from KeyValueStore::instance(), so init() sets up this shared state before
 * each test and cleanup() takes it down again.
 */
#include "app/core/config/orvanta_config.h"
#include "app/features/feature_home/data/home_data_getter.h"
#include "platform/clock.h"
#include "platform/dotenv.h"
#include "platform/http_exception.h"
#include "platform/key_value_store.h"
#include "tests/support/fake_clock.h"
#include "tests/support/run_task.h"
#include "tests/support/temp_key_value_store.h"
#include "toolkit/async.h"

#include <QTest>

#include <memory>

namespace {
const QString usableDocument = QStringLiteral("{\"config\":{\"baseUrl\":\"https://api.orvanta.test\",\"fileUrl\":\"\"}}");

// Candidates that answer after a scripted time: a usable document, or nothing.
class ScriptedCandidates : public HomeDataGetter
{
public:
    struct Outcome
    {
        // The defaults also serve a URL that was never scripted: QMap::value() returns this
        // struct, so such a URL fails after 0 ms instead of hanging.
        qint64 afterMs = 0;
        bool usable = false;
    };
    QMap<QString, Outcome> outcomes;
    QStringList answered;

    ScriptedCandidates() : HomeDataGetter(HttpClient()) {}

    // The URL is taken by value, so the coroutine still has its own copy when it resumes after the
    // delay.
    QCoro::Task<std::optional<HttpResponse>> fetchConfigCandidate(QString url) override
    {
        const Outcome outcome = outcomes.value(url);
        co_await Clock::instance().delay(outcome.afterMs);
        answered << url;
        if (!outcome.usable)
            co_return std::nullopt;
        HttpResponse response;
        response.statusCode = 200;
        response.data = usableDocument;
        // race() recognises the winner by this path, since usable answers are otherwise alike.
        response.request.path = url;
        co_return response;
    }
};

// Runs the race on the fake clock: advances in steps of 1 s until it ends.
struct RaceRun
{
    bool done = false;
    std::optional<HttpResponse> answer;
    QString failure;
    QString failurePath;
    // Stays -1 until the race has ended, so an unfinished run can't pass for one that ended at 0
    // ms.
    qint64 endedAfterMs = -1;
};

// The record is shared by the caller and the coroutine, so it lives as long as either of them
// holds it.
std::shared_ptr<RaceRun> startRace(HomeDataGetter &getter, FakeClock &clock, bool withFallback)
{
    auto run = std::make_shared<RaceRun>();
    const qint64 start = clock.nowMs();
    // Everything comes in as a parameter because parameters are kept in the coroutine frame,
    // whereas captures would die with this temporary lambda while the race is still suspended.
    [](HomeDataGetter *g, std::shared_ptr<RaceRun> out, bool fallback, FakeClock *c, qint64 t0) -> QCoro::Task<> {
        try {
            if (fallback)
                out->answer = co_await g->fetchConfig();
            else
                out->answer = co_await g->raceConfig(configBootstrapUrls());
        } catch (const HttpException &error) {
            out->failure = error.message();
            out->failurePath = error.request().path;
        }
        // Reached after an answer and after an HttpException alike. Another kind of exception
        // skips it and leaves done false, which the tests check first.
        out->endedAfterMs = c->nowMs() - t0;
        out->done = true;
    }(&getter, run, withFallback, &clock, start);
    // At most 40 s pass, well beyond the 22 s limit, so a race that never ends gives done == false
    // rather than an endless loop.
    for (int i = 0; i < 40 && !run->done; ++i)
        clock.advance(1000);
    return run;
}
} // namespace

class TestHomeConfigRace : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempKeyValueStore> m_store;
    std::unique_ptr<FakeClock> m_clock;

private Q_SLOTS:
    void init()
    {
        DotEnv::instance().clear();
        // The outcomes in the race tests are keyed by these same three URLs; a change here has to
        // be made there too.
        DotEnv::instance().set(QStringLiteral("CONFIG_URL"), QStringLiteral("https://a.test/c.json"));
        DotEnv::instance().set(QStringLiteral("CONFIG_BOOTSTRAP_URLS"), QStringLiteral("https://b.test/c.json"));
        DotEnv::instance().set(QStringLiteral("CONFIG_CDN_URL"), QStringLiteral("https://c.test/c.json"));
        m_store = std::make_unique<TempKeyValueStore>();
        m_clock = std::make_unique<FakeClock>();
    }
    void cleanup()
    {
        m_clock.reset();
        m_store.reset();
        DotEnv::instance().clear();
    }

    // The list positions stand for a.test, b.test and c.test. With {5000, 2000, 1000} and {true,
    // true, false}, c fails at 1 s, b wins at 2 s and a's usable answer at 5 s comes too late. In
    // the last row a fails at 1 s and the others would answer at 30 s, so the limit ends the race
    // at 22 s.
    void race_data()
    {
        QTest::addColumn<QList<qint64>>("after");
        QTest::addColumn<QList<bool>>("usable");
        QTest::addColumn<QString>("winner");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<qint64>("endedAfterMs");
        QTest::newRow("three failures end it early")
            << QList<qint64>{1000, 2000, 3000} << QList<bool>{false, false, false} << QString()
            << HomeDataGetter::allConfigSourcesFailedMessage() << qint64(3000);
        QTest::newRow("a usable answer after two failures wins")
            << QList<qint64>{1000, 2000, 3000} << QList<bool>{false, false, true} << QStringLiteral("https://c.test/c.json")
            << QString() << qint64(3000);
        QTest::newRow("the first usable answer wins, later ones change nothing")
            << QList<qint64>{5000, 2000, 1000} << QList<bool>{true, true, false} << QStringLiteral("https://b.test/c.json")
            << QString() << qint64(2000);
        QTest::newRow("22 s limit")
            << QList<qint64>{1000, 30000, 30000} << QList<bool>{false, true, true} << QString()
            << HomeDataGetter::configTimeoutMessage() << qint64(22000);
    }
    void race()
    {
        QFETCH(QList<qint64>, after);
        QFETCH(QList<bool>, usable);
        QFETCH(QString, winner);
        QFETCH(QString, failure);
        QFETCH(qint64, endedAfterMs);
        ScriptedCandidates getter;
        const QStringList urls{"https://a.test/c.json", "https://b.test/c.json", "https://c.test/c.json"};
        for (int i = 0; i < 3; ++i)
            getter.outcomes.insert(urls.at(i), {after.at(i), usable.at(i)});
        const auto run = startRace(getter, *m_clock, false);
        QVERIFY(run->done);
        QCOMPARE(run->endedAfterMs, endedAfterMs);
        QCOMPARE(run->failure, failure);
        // A failed race still names one request: the first URL, whichever source failed last.
        if (!failure.isEmpty())
            QCOMPARE(run->failurePath, urls.first());
        QCOMPARE(run->answer ? run->answer->request.path : QString(), winner);
        // Late outcomes arrive and change nothing.
        m_clock->advance(40000);
        // The extra 40 s lets even the 30 s candidates finish, and the getter they write to is
        // still in scope.
        QCOMPARE(run->answer ? run->answer->request.path : QString(), winner);
    }

    // A usable stored configuration stands in for both failures.
    void storedConfigReplacesAFailedRace_data()
    {
        QTest::addColumn<qint64>("after");
        QTest::newRow("every source failed") << qint64(1000);
        QTest::newRow("every source too slow") << qint64(30000);
    }
    void storedConfigReplacesAFailedRace()
    {
        QFETCH(qint64, after);
        ScriptedCandidates getter;
        // No candidate is usable here, so an answer can only come from the store.
        for (const char *url : {"https://a.test/c.json", "https://b.test/c.json", "https://c.test/c.json"})
            getter.outcomes.insert(QString::fromLatin1(url), {after, false});
        KeyValueStore::instance().write(QStringLiteral("config"), usableDocument);
        const auto run = startRace(getter, *m_clock, true);
        QVERIFY(run->done);
        QVERIFY(run->answer);
        QCOMPARE(run->answer->statusCode, 200);
        // The scripted responses set no status message, so this text tells the stored document
        // from a fetched one.
        QCOMPARE(run->answer->statusMessage, QStringLiteral("OK (cache)"));
    }

    // Without any URL there is nothing to race and no stored fallback.
    void noUrlAtAll()
    {
        ScriptedCandidates getter;
        // A usable document is stored, so the error below shows that the fallback does not rescue
        // an empty URL list.
        KeyValueStore::instance().write(QStringLiteral("config"), usableDocument);
        QString message;
        try {
            runTask(getter.fetchConfigFrom({}));
        } catch (const HttpException &error) {
            message = error.message();
        }
        QCOMPARE(message, HomeDataGetter::noConfigUrlMessage());
    }
};

// The test class is declared in a .cpp file, so its moc output has to be included after it.
QTEST_GUILESS_MAIN(TestHomeConfigRace)
#include "tst_home_config_race.moc"
