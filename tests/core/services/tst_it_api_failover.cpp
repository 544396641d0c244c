/*
 * Scripts failures on three sandbox bases, sends a request through the real clients and checks
 * where it ended up. Setup fills the environment and key-value store, installs the services,
 * initialises both clients and then gives them the sandbox's certificates, in that order. A test
 * then sets answers per base, makes a call and compares three records: the sandbox's request log,
 * the directory's unhealthy marks and the stored base. Together they separate a request that was
 * repeated elsewhere from an app that merely moved its base.
 */
#include "app/core/api/lunaveo_api_client.h"
#include "app/core/api/v2_session.h"
#include "app/core/config/api_base_url_resolver.h"
#include "app/core/services/api_failover_service.h"
#include "app/core/services/domain_directory.h"
#include "app/core/services/secure_api_service.h"
#include "app/core/services/secure_storage_service.h"
#include "platform/dotenv.h"
#include "tests/support/fake_keychain.h"
#include "tests/support/http_failures.h"
#include "tests/support/run_task.h"
#include "tests/support/sandbox.h"
#include "tests/support/temp_key_value_store.h"
#include "tests/support/test_services.h"

#include <QJsonArray>
#include <QTest>

namespace {
// Scripts one path on one base. The "from" field carries the base's letter back in the body, so a
// test can tell which base produced the response it received.
QJsonObject answered(const QString &path, const QString &base, int status = 200)
{
    return QJsonObject{{"path", path}, {"status", status}, {"json", QJsonObject{{"from", base}}}};
}

}

// The v2 client and the legacy client wired as at start-up, against three
// sandbox bases over HTTPS.
class TestItApiFailover : public QObject
{
    Q_OBJECT

    const Sandbox &sandbox = Sandbox::instance();
    // Created before the services are installed and freed after the locator is reset, so it
    // outlives the services that are set up on it.
    std::unique_ptr<TempKeyValueStore> m_store;

    QString base(int index) const { return sandbox.httpsUrl(index); }
    LunaveoApiClient &client() { return locator().get<LunaveoApiClient>(); }
    SecureApiService &legacy() { return locator().get<SecureApiService>(); }
    DomainDirectory &directory() { return locator().get<DomainDirectory>(); }

    QString stored(const QString &key) { return m_store->store().read(key).toString(); }

    // Checks both directions: the listed bases must be marked and the others must not, so an empty
    // list asserts that nothing was marked. A failed check returns from this helper, not from the
    // calling test.
    void expectMarked(const QList<int> &bases)
    {
        const QDateTime now = QDateTime::currentDateTime();
        for (int index = 0; index < 3; ++index) {
            const bool marked = directory().isUnhealthy(base(index));
            QCOMPARE(marked, bases.contains(index));
            if (marked) {
                // A missing expiry becomes now, giving 0 ms left, which fails the range below. A
                // mark made a moment ago has just under 30000 ms left; the lower bound of 25000
                // leaves five seconds for the test itself to run.
                const qint64 left = now.msecsTo(directory().unhealthyUntil(base(index)).value_or(now));
                QVERIFY2(left > 25000 && left <= 30000, qPrintable(QString::number(left)));
            }
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A failure here keeps Qt Test from running the test functions, so a missing sandbox shows
        // up as one clear error.
        QVERIFY2(sandbox.isRunning(), qPrintable(sandbox.error()));
    }
    void init()
    {
        sandbox.reset();
        m_store = std::make_unique<TempKeyValueStore>();
        // Set before the services are installed and initialised, because the base checked at the
        // end of this function comes from these values.
        DotEnv::instance().setValues({
            {"USE_V2_API", "true"},
            {"API_BASE_URL", base(0)},
            {"API_FALLBACK_URLS", base(1) + "," + base(2)},
        });
        installCoreServices();
        runTask(client().init());
        runTask(legacy().init());
        // The sandbox's own certificates are the sole trust anchors. Both HTTP clients need them
        // before the first request, or the HTTPS handshake with the sandbox would be refused.
        const HttpTlsConfig tls = HttpTlsConfig::anchorsOnly(sandbox.caCertificates());
        client().httpClient().setTls(tls);
        legacy().httpClient().setTls(tls);
        // The v2 client appends "/api" to the base while the legacy client uses it bare, which is
        // why later checks compare the two differently.
        QCOMPARE(client().baseUrl(), base(0) + QStringLiteral("/api"));
    }
    void cleanup()
    {
        // Services go first, while the store they were set up on still exists.
        locator().reset();
        m_store.reset();
    }

    void getFailsOverAcrossEveryBase()
    {
        // A answers 503 and B 502, so the GET moves twice and C's 200 is what the caller sees.
        sandbox.setAnswer(0, answered(QStringLiteral("/api/movies"), QStringLiteral("A"), 503));
        sandbox.setAnswer(1, answered(QStringLiteral("/api/movies"), QStringLiteral("B"), 502));
        sandbox.setAnswer(2, answered(QStringLiteral("/api/movies"), QStringLiteral("C")));

        const HttpResponse response = runTask(client().get(QStringLiteral("/movies")));
        QCOMPARE(response.data.toMap().value(QStringLiteral("from")).toString(), QStringLiteral("C"));
        // The count of moves travels with the request itself: A to B is 1, B to C is 2.
        QCOMPARE(response.request.extra(QStringLiteral("domainRetries")).toInt(), 2);
        for (int index : {0, 1, 2})
            QCOMPARE(sandbox.requests(index, QStringLiteral("/api/movies")).size(), 1);
        // C answered, so it must stay unmarked.
        expectMarked({0, 1});
        // The whole app moved: stored base, both clients.
        QCOMPARE(stored(QStringLiteral("active_api_base_url")), base(2));
        QCOMPARE(stored(QStringLiteral("api_base_url")), base(2));
        QCOMPARE(client().baseUrl(), base(2) + QStringLiteral("/api"));
        QCOMPARE(legacy().httpClient().baseUrl(), base(2));
    }

    void thirdFailureReachesTheCaller()
    {
        // Mixes a 504, a dropped connection and a 503, so both a gateway status and a transport
        // failure have to trigger the move.
        sandbox.setAnswer(0, answered(QStringLiteral("/api/movies"), QStringLiteral("A"), 504));
        sandbox.setAnswer(1, dropped(QStringLiteral("/api/movies")));
        sandbox.setAnswer(2, answered(QStringLiteral("/api/movies"), QStringLiteral("C"), 503));
        const auto error = failureOf(client().get(QStringLiteral("/movies")));
        QVERIFY(error);
        // The caller gets the last base's error, C's 503, not the 504 that started the chain.
        QCOMPARE(error->statusCode(), std::optional<int>(503));
        QCOMPARE(error->request().extra(QStringLiteral("domainRetries")).toInt(), 2);
        // The last base is marked too, although there is no further base to try.
        expectMarked({0, 1, 2});
        for (int index : {0, 1, 2})
            QVERIFY(!sandbox.requests(index, QStringLiteral("/api/movies")).isEmpty());
    }

    // A POST may already have taken effect on the server, so repeating it elsewhere could apply it
    // twice. The caller gets the 503, while the base still moves for later calls.
    void postMovesTheBaseWithoutResending()
    {
        sandbox.setAnswer(0, answered(QStringLiteral("/api/watchlist"), QStringLiteral("A"), 503));
        const auto error = failureOf(client().post(QStringLiteral("/watchlist"), QJsonObject{{"id", "1"}}));
        QVERIFY(error);
        QCOMPARE(error->statusCode(), std::optional<int>(503));
        QCOMPARE(sandbox.requests(0, QStringLiteral("/api/watchlist")).size(), 1);
        QCOMPARE(sandbox.requests(1, QStringLiteral("/api/watchlist")).size(), 0);
        expectMarked({0});
        QCOMPARE(stored(QStringLiteral("active_api_base_url")), base(1));
        // Later requests already use the new base.
        sandbox.setAnswer(1, answered(QStringLiteral("/api/movies"), QStringLiteral("B")));
        // B answers at the first attempt, which shows that the move made by the failed POST is
        // already in force.
        const HttpResponse later = runTask(client().get(QStringLiteral("/movies")));
        QCOMPARE(later.data.toMap().value(QStringLiteral("from")).toString(), QStringLiteral("B"));
    }

    // A 500 comes from the application rather than from an unreachable base, so unlike 502, 503
    // and 504 it neither marks the base nor moves away from it.
    void serverErrorsStayOnTheBase()
    {
        sandbox.setAnswer(0, answered(QStringLiteral("/api/movies"), QStringLiteral("A"), 500));
        const auto error = failureOf(client().get(QStringLiteral("/movies")));
        QCOMPARE(error->statusCode(), std::optional<int>(500));
        expectMarked({});
        // The key is absent rather than equal to A: with no move, nothing is written.
        QVERIFY(!m_store->store().contains(QStringLiteral("active_api_base_url")));
        QCOMPARE(sandbox.requests(1, QStringLiteral("/api/movies")).size(), 0);
    }

    void skipSwitchKeepsTheBase()
    {
        // Set after the clients were initialised, so the switch has to take effect without a
        // restart. The dropped connection used here would otherwise cause a move, as in the test
        // of three failures.
        DotEnv::instance().set(QStringLiteral("SKIP_DOMAIN_FAILOVER"), QStringLiteral("true"));
        sandbox.setAnswer(0, dropped(QStringLiteral("/api/movies")));
        QVERIFY(failureOf(client().get(QStringLiteral("/movies"))));
        expectMarked({});
        QCOMPARE(sandbox.requests(1, QStringLiteral("/api/movies")).size(), 0);
    }
};

// The tests need an event loop but no GUI. The moc file is included below because the Q_OBJECT
// class is defined in this source file.
QTEST_GUILESS_MAIN(TestItApiFailover)
#include "tst_it_api_failover.moc"
