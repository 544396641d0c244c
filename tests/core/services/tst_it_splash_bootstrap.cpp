/*
 * Tests the start-up search for a reachable API base, using sandbox servers whose answers are
 * scripted per path. The tests build up from a single probe, through batches of bases probed
 * together, to the full resolve() run, which falls back to a configuration object when the known
 * bases are down. Results are checked against the returned base, the number of probes each server
 * logged and, for the full run, the values left in the local store.
 */
#include "app/core/services/splash_bootstrap_service.h"

#include "app/core/services/local_store.h"
#include "platform/dotenv.h"
#include "tests/support/run_task.h"
#include "tests/support/sandbox.h"
#include "tests/support/temp_key_value_store.h"
#include "tests/support/test_services.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <memory>

namespace {
const QString kProbePath = QStringLiteral("/v10/orvanta/home.php");

// Builds a scripted sandbox answer whose JSON body repeats the HTTP status. The delay key is added
// only for a positive delay, so by default the answer carries none.
QJsonObject answer(const QString &path, int status, int delayMs = 0)
{
    QJsonObject a{{QStringLiteral("path"), path}, {QStringLiteral("status"), status},
                  {QStringLiteral("json"), QJsonObject{{QStringLiteral("status"), status}}}};
    if (delayMs > 0)
        a.insert(QStringLiteral("delay_ms"), delayMs);
    return a;
}
} // namespace

// The legacy base search against the sandbox's bases A, B and C, with the
// probe path of each base answering as scripted.
class TestItSplashBootstrap : public QObject
{
    Q_OBJECT

    const Sandbox &sandbox = Sandbox::instance();
    std::unique_ptr<TempKeyValueStore> m_store;

    // Counts requests for one exact path, so a base served under a prefix on the same server is
    // counted apart from the server's own probe path.
    int probesOf(int base, const QString &path = kProbePath) const { return int(sandbox.requests(base, path).size()); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(sandbox.isRunning(), qPrintable(sandbox.error()));
        // The tests index bases 0 to 2 directly, so fewer than three would make them meaningless.
        QVERIFY(sandbox.baseCount() >= 3);
    }
    void init()
    {
        sandbox.reset();
        m_store = std::make_unique<TempKeyValueStore>();
        // Legacy mode against plain-HTTP loopback bases.
        DotEnv::instance().setValues({{QStringLiteral("USE_V2_API"), QStringLiteral("false")},
                                      {QStringLiteral("USE_LOCAL_API"), QStringLiteral("true")}});
        installRunState();
    }
    void cleanup()
    {
        locator().reset();
        // Some tests add their own base and configuration URLs to the environment; clearing it
        // keeps them out of the next test.
        DotEnv::instance().clear();
        m_store.reset();
    }

    void probeStatuses_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("reachable");
        QTest::newRow("200") << 200 << true;
        // A 400 counts as reachable, unlike 404 and 500: the server refused the request, but the
        // script is there and answered.
        QTest::newRow("400") << 400 << true;
        QTest::newRow("404") << 404 << false;
        QTest::newRow("500") << 500 << false;
    }
    void probeStatuses()
    {
        QFETCH(int, status);
        QFETCH(bool, reachable);
        sandbox.setAnswer(0, answer(kProbePath, status));
        // The base is passed with a trailing slash, yet the request must be logged under
        // kProbePath, so joining base and path may not double the slash. The count of 1 also shows
        // that a failed probe is not repeated.
        QCOMPARE(runTask(SplashBootstrapService::_probeBase(sandbox.url(0) + QStringLiteral("/"))), reachable);
        QCOMPARE(probesOf(0), 1);
    }

    // A, B, C are asked together; B answers, so D (a fourth base, served on
    // A under its own path) is never asked.
    void secondBaseOfTheFirstBatchWins()
    {
        const QString d = sandbox.url(0) + QStringLiteral("/d");
        sandbox.setAnswer(0, answer(kProbePath, 500));
        sandbox.setAnswer(2, answer(kProbePath, 404));
        // Scripted under its own path, this 200 stands beside A's 500. D would be a good base if
        // it were asked, so the zero count below comes from the search stopping early.
        sandbox.setAnswer(0, answer(QStringLiteral("/d") + kProbePath, 200));
        const QStringList bases{sandbox.url(0), sandbox.url(1), sandbox.url(2), d};
        QCOMPARE(runTask(SplashBootstrapService::_probeInBatches(bases, {}, 0, 0)), std::optional<QString>(sandbox.url(1)));
        // A, B and C have one probe each, although B alone would have been enough: the batch goes
        // out as a whole.
        QCOMPARE(probesOf(0), 1);
        QCOMPARE(probesOf(1), 1);
        QCOMPARE(probesOf(2), 1);
        QCOMPARE(probesOf(0, QStringLiteral("/d") + kProbePath), 0);
    }

    void slowerEarlierBaseStillWins()
    {
        // A needs 400 ms, B fails, and C has no script and answers at once. A must still win,
        // because the position in the list decides and not the speed. The search therefore has to
        // wait for A even when C's success is already in.
        sandbox.setAnswer(0, answer(kProbePath, 200, 400));
        sandbox.setAnswer(1, answer(kProbePath, 500));
        const QStringList bases{sandbox.url(0), sandbox.url(1), sandbox.url(2)};
        QCOMPARE(runTask(SplashBootstrapService::_probeInBatches(bases, {}, 0, 0)), std::optional<QString>(sandbox.url(0)));
        // C was asked in the same batch and its success was passed over.
        QCOMPARE(probesOf(2), 1);
    }

    // The known bases are down; the configuration object served by C names C
    // itself, which answers and is stored with the configuration.
    void baseNamedByTheConfigurationObject()
    {
        // The environment names only A and B as bases. C appears just as the host of the
        // configuration object, so the search can learn of it as a base only by reading that
        // object.
        DotEnv::instance().set(QStringLiteral("API_BASE_URL"), sandbox.url(0));
        DotEnv::instance().set(QStringLiteral("API_FALLBACK_URLS"), sandbox.url(1));
        DotEnv::instance().set(QStringLiteral("CONFIG_OBJECT_STORE_URL"),
                               sandbox.url(2) + QStringLiteral("/objects/config.v2.txt?versionId="));
        DotEnv::instance().set(QStringLiteral("CONFIG_OBJECT_VERSION_ID"), QStringLiteral("7"));
        sandbox.setAnswer(0, answer(kProbePath, 500));
        sandbox.setAnswer(1, answer(kProbePath, 404));
        const QJsonObject config{{QStringLiteral("config"),
                                  QJsonObject{{QStringLiteral("baseUrl"), sandbox.url(2)}, {QStringLiteral("fileUrl"), QString()}}}};
        // The path is scripted without its query, since the versionId is logged separately and
        // checked below.
        sandbox.setAnswer(2, QJsonObject{{QStringLiteral("path"), QStringLiteral("/objects/config.v2.txt")},
                                         {QStringLiteral("body"), QString::fromUtf8(QJsonDocument(config).toJson(QJsonDocument::Compact))}});

        // The callback holds its own shared reference, so the list stays valid for as long as the
        // callback exists.
        auto progress = std::make_shared<QList<int>>();
        QVERIFY(runTask(SplashBootstrapService::resolve(true, [progress](int index, int) { *progress << index; })));
        QCOMPARE(localStoreRead(QStringLiteral("active_api_base_url")).toString(), sandbox.url(2));
        const QJsonObject stored = QJsonDocument::fromJson(localStoreRead(QStringLiteral("config")).toString().toUtf8()).object();
        QCOMPARE(stored.value(QStringLiteral("config")).toObject().value(QStringLiteral("baseUrl")).toString(), sandbox.url(2));
        // The built-in object keeps its own (empty) version id.
        const QJsonArray fetches = sandbox.requests(2, QStringLiteral("/objects/config.v2.txt"));
        QCOMPARE(fetches.size(), 1);
        // Version id "7" is set in the environment above, but the request for this object must not
        // pick it up.
        QCOMPARE(fetches.first().toObject().value(QStringLiteral("query")).toObject().value(QStringLiteral("versionId")).toString(),
                 QString());
        QCOMPARE(probesOf(2), 1);
        // The reported index starts at 1 and rises by one with each report: no gap, no repeat.
        for (int i = 0; i < progress->size(); ++i)
            QCOMPARE(progress->at(i), i + 1);
    }
};

QTEST_GUILESS_MAIN(TestItSplashBootstrap)
#include "tst_it_splash_bootstrap.moc"
