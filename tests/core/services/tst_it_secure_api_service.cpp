/*
 * Drives the form-based API client over HTTPS against local sandbox servers, called A, B and C
 * here for indexes 0 to 2, and checks what each server logged. Each test starts from a fresh
 * store, fresh services and a configured list of bases; the tests then script a server to drop
 * connections, replace the list or mark bases unhealthy. The outcome is read from several sides:
 * the response, the sandbox request log, the domain directory and the base kept in the key-value
 * store. The last test sends its request through the separate plain failover client instead.
 */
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
#include <QJsonDocument>
#include <QTcpServer>
#include <QTest>

namespace {
const QString kHome = QStringLiteral("/v10/orvanta/home.php");
}

// The legacy form-based client in legacy mode against the sandbox bases.
class TestItSecureApiService : public QObject
{
    Q_OBJECT

    const Sandbox &sandbox = Sandbox::instance();
    std::unique_ptr<TempKeyValueStore> m_store;

    QString base(int index) const { return sandbox.httpsUrl(index); }
    // Looked up on each call because cleanup() resets the locator and init() installs the services
    // anew; a reference kept across tests would dangle.
    SecureApiService &service() { return locator().get<SecureApiService>(); }
    DomainDirectory &directory() { return locator().get<DomainDirectory>(); }

    // The candidate order is the fallback list; the primary and default
    // bases repeat its first entry.
    void useBases(const QStringList &bases)
    {
        // The list must hold at least one entry, as first() needs an element. With A, B and C,
        // API_BASE_URL and CONST_URL are both A and API_FALLBACK_URLS is "A,B,C".
        DotEnv::instance().setValues({
            {"USE_V2_API", "false"},
            {"API_BASE_URL", bases.first()},
            {"CONST_URL", bases.first()},
            {"API_FALLBACK_URLS", bases.join(QLatin1Char(','))},
        });
    }

    int homeRequests(int index) { return int(sandbox.requests(index, kHome).size()); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(sandbox.isRunning(), qPrintable(sandbox.error()));
    }
    void init()
    {
        // Clearing the sandbox first drops earlier scripted answers and logged requests, so the
        // exact request counts in the tests start from zero. The store and the environment are
        // ready before the services are installed and initialised. The TLS setup comes last
        // because it is applied to the HTTP client of the running service, which then trusts the
        // sandbox's own CA.
        sandbox.reset();
        m_store = std::make_unique<TempKeyValueStore>();
        useBases({base(0), base(1), base(2)});
        installCoreServices();
        runTask(service().init());
        service().httpClient().setTls(HttpTlsConfig::anchorsOnly(sandbox.caCertificates()));
    }
    void cleanup()
    {
        // The services go before the store, so none of them outlives the store it was set up with.
        locator().reset();
        m_store.reset();
    }

    void scriptPathFormsReachTheSameUrl()
    {
        // One call passes the full server path and the other the bare script name. Both must
        // resolve to the same path on A, which is why both requests turn up under kHome in the
        // log.
        const HttpResponse first = runTask(service().get(kHome, {{"version", "7"}}));
        const HttpResponse second = runTask(service().get(QStringLiteral("home.php")));
        QCOMPARE(first.data.toMap().value(QStringLiteral("status")).toString(), QStringLiteral("success"));
        // The first URL still carries version=7, so the query is cut off before comparing; the
        // second had no query and is compared whole.
        QCOMPARE(first.url.adjusted(QUrl::RemoveQuery), QUrl(base(0) + kHome));
        QCOMPARE(second.url, QUrl(base(0) + kHome));
        const QJsonArray requests = sandbox.requests(0, kHome);
        QCOMPARE(requests.size(), 2);
        const QJsonObject headers = requests[0][QStringLiteral("headers")].toObject();
        QCOMPARE(headers[QStringLiteral("x-platform")].toString(), QStringLiteral("macOS"));
        QCOMPARE(headers[QStringLiteral("x-app-channel")].toString(), QStringLiteral("full"));
        QCOMPARE(requests[0][QStringLiteral("query")][QStringLiteral("version")].toString(), QStringLiteral("7"));
        // A complete URL is refused with an exception even when it points at a configured base;
        // callers pass paths or script names.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, runTask(service().get(base(0) + kHome)));
    }

    // Form fields and query values reach the server as typed, whatever they
    // hold: the form encoder escapes every delimiter.
    void formAndQueryValuesArriveAsTyped_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("ampersand") << "a&b=c";
        QTest::newRow("equals") << "x=1";
        QTest::newRow("hash") << "#top";
        // A raw plus sign in form encoding is read as a blank, so this value survives only if the
        // plus itself is escaped.
        QTest::newRow("plus and blanks") << "1+1 = 2";
        // Shows that the value is escaped once and decoded once: a second decoding would turn
        // "100%25" into "100%".
        QTest::newRow("percent") << "100%25";
        QTest::newRow("persian") << QStringLiteral("سلام، دنیا؟");
    }
    void formAndQueryValuesArriveAsTyped()
    {
        QFETCH(QString, value);
        // The same value travels once as a form field and once as a query value. Both requests
        // reach kHome, so the log holds the POST at 0 and the GET at 1. Comparing whole objects
        // also catches stray fields: an unescaped "a&b=c" would arrive as text=a plus a second
        // field b=c.
        runTask(service().post(QStringLiteral("home.php"), RequestBody::form(QVariantMap{{"text", value}})));
        runTask(service().get(kHome, {{"q", value}}));
        const QJsonArray seen = sandbox.requests(0, kHome);
        QCOMPARE(seen.size(), 2);
        QCOMPARE(seen[0][QStringLiteral("body")][QStringLiteral("form")].toObject(), (QJsonObject{{"text", value}}));
        QCOMPARE(seen[1][QStringLiteral("query")].toObject(), (QJsonObject{{"q", value}}));
    }

    void getMovesTheAppToTheBaseThatAnswered()
    {
        // A drops the connection, so the GET is repeated at B, and the caller sees a plain 200
        // with no sign of the first failure.
        sandbox.setAnswer(0, dropped(kHome));
        const HttpResponse response = runTask(service().get(QStringLiteral("home.php")));
        QCOMPARE(response.statusCode, 200);
        QCOMPARE(response.headers.value(QStringLiteral("X-Sandbox-Base")), QStringLiteral("B"));
        QVERIFY(directory().isUnhealthy(base(0)));
        // The move has to show in three places that must agree: the stored active base, the
        // baseUrl inside the stored config document, and the base of the live HTTP client.
        QCOMPARE(m_store->store().read(QStringLiteral("active_api_base_url")).toString(), base(1));
        const QJsonObject config =
            QJsonDocument::fromJson(m_store->store().read(QStringLiteral("config")).toString().toUtf8()).object();
        QCOMPARE(config[QStringLiteral("config")][QStringLiteral("baseUrl")].toString(), base(1));
        QCOMPARE(service().httpClient().baseUrl(), base(1));
    }

    void postIsSentOnceAndMovesLaterRequests()
    {
        // After a dropped connection the client can't know whether the server already handled the
        // POST, and a repeat could create the comment twice. The error therefore goes back to the
        // caller.
        sandbox.setAnswer(0, dropped(QStringLiteral("/v10/orvanta/comment.php")));
        const auto error = failureOf(service().post(QStringLiteral("comment.php"),
                                                    RequestBody::form(QVariantMap{{"text", "salam"}})));
        QVERIFY(error);
        QCOMPARE(error->kind(), HttpErrorKind::connectionError);
        // B got no copy of the comment, yet the store and the client already point to B, so the
        // next request starts there.
        QCOMPARE(sandbox.requests(1, QStringLiteral("/v10/orvanta/comment.php")).size(), 0);
        QCOMPARE(m_store->store().read(QStringLiteral("active_api_base_url")).toString(), base(1));
        QCOMPARE(service().httpClient().baseUrl(), base(1));
    }

    void getStopsAfterThreeFailedBases()
    {
        // Nothing listens on these two ports, so the first two candidates fail at connecting. A is
        // the third and drops the request, which uses up the attempts; B and C would have answered
        // but are not asked.
        const QString closed1 = QStringLiteral("https://127.0.0.1:%1").arg(closedPort());
        const QString closed2 = QStringLiteral("https://127.0.0.1:%1").arg(closedPort());
        // The list is replaced after init() has run the service's own setup, so the request has to
        // pick up the new candidates when it is made.
        useBases({closed1, closed2, base(0), base(1), base(2)});
        sandbox.setAnswer(0, dropped(kHome));
        const auto error = failureOf(service().get(QStringLiteral("home.php")));
        QVERIFY(error);
        // Checks that A was tried at all, without fixing how often its connection was attempted.
        QVERIFY(homeRequests(0) > 0);
        QCOMPARE(homeRequests(1), 0);
        QCOMPARE(homeRequests(2), 0);
        QVERIFY(directory().isUnhealthy(closed1) && directory().isUnhealthy(closed2));
    }

    void markedBasesAreSkippedUnlessLast()
    {
        useBases({base(0), base(1)});
        // A is healthy in fact but marked, so the request goes straight to B and A's log stays
        // empty.
        directory().markUnhealthy(base(0));
        runTask(service().get(QStringLiteral("home.php")));
        QCOMPARE(homeRequests(0), 0);
        QCOMPARE(homeRequests(1), 1);

        // Now both bases are marked. With the stored choices removed, the candidates come from the
        // configured list again, A then B. B is asked despite its mark because it is the last one
        // left, which takes its count from 1 to 2.
        directory().markUnhealthy(base(1));
        m_store->store().remove(QStringLiteral("active_api_base_url"));
        m_store->store().remove(QStringLiteral("config"));
        runTask(service().get(QStringLiteral("home.php")));
        QCOMPARE(homeRequests(1), 2);
    }

    void basesOutsideTheAllowListAreSkipped()
    {
        // Unsigned configuration names a foreign host and a plain-HTTP base.
        const QJsonObject document{
            {"config", QJsonObject{{"baseUrl", "https://mirror.example"},
                                   {"apiFallbackUrls", QJsonArray{sandbox.url(2)}}}}};
        m_store->store().write(QStringLiteral("config"),
                               QString::fromUtf8(QJsonDocument(document).toJson(QJsonDocument::Compact)));
        // The resolver itself does not filter: the foreign host really is the first candidate. The
        // request has to pass over it and reach A.
        QCOMPARE(ApiBaseUrlResolver::candidateBases(false).first(), QStringLiteral("https://mirror.example"));
        const HttpResponse response = runTask(service().get(QStringLiteral("home.php")));
        QCOMPARE(response.headers.value(QStringLiteral("X-Sandbox-Base")), QStringLiteral("A"));
        QCOMPARE(homeRequests(2), 0);
        // Being skipped is not a failure, so the foreign host gets no unhealthy mark.
        QVERIFY(!directory().isUnhealthy(QStringLiteral("https://mirror.example")));
        // The base that answered is stored; the foreign one never is.
        QCOMPARE(m_store->store().read(QStringLiteral("active_api_base_url")).toString(), base(0));
    }

    void plainFailoverClientServesTheLegacyDataSources()
    {
        // The channel is applied before the plain client is taken, and the request below must
        // carry it as x-app-channel. This client is a separate object from the one set up in
        // init(), so it needs the sandbox CA of its own.
        runTask(locator().get<ApiFailoverService>().applyAppChannel());
        HttpClient plain = locator().get<ApiFailoverService>().plainFailoverClient();
        plain.setTls(HttpTlsConfig::anchorsOnly(sandbox.caCertificates()));
        const HttpResponse response = runTask(requestWithDomainFailover(
            QStringLiteral("POST"), QStringLiteral("update.php"), plain, RequestBody(), std::nullopt,
            {{"type", "get"}, {"version", "0"}, {"platform", "macos"}}));
        QCOMPARE(response.data.toMap().value(QStringLiteral("need_update")).toBool(), true);
        const QJsonArray requests = sandbox.requests(0, QStringLiteral("/v10/orvanta/update.php"));
        QCOMPARE(requests.size(), 1);
        const QJsonObject headers = requests[0][QStringLiteral("headers")].toObject();
        QCOMPARE(headers[QStringLiteral("x-app-channel")].toString(), QStringLiteral("full"));
        // The secure service's client does send x-platform, as scriptPathFormsReachTheSameUrl()
        // shows; the plain client must not.
        QVERIFY(!headers.contains(QStringLiteral("x-platform")));
    }
};

QTEST_GUILESS_MAIN(TestItSecureApiService)
#include "tst_it_secure_api_service.moc"
