/*
 * Tests how the app picks an API base address and what it does when none answers. The early tests
 * cover the parts on their own: accepting an address, building the ordered candidate list, naming
 * a probe's failure and telling an offline device from unreachable domains. The later ones run the
 * directory itself, checking its back-off, shared and abandoned runs, and the skipping of
 * unhealthy bases. Settings come from DotEnv, saved state from a temporary store, and a fake clock
 * is created where times are compared. Settings are put in place before the directory is used,
 * because candidates are derived from them.
 */
#include "app/core/config/api_base_url_resolver.h"
#include "app/core/security/network_security_policy.h"
#include "app/core/services/domain_directory.h"
#include "app/core/services/domain_manifest.h"
#include "platform/dotenv.h"
#include "tests/support/fake_clock.h"
#include "tests/support/http_failures.h"
#include "tests/support/run_task.h"
#include "tests/support/temp_key_value_store.h"
#include "tests/support/test_services.h"
#include "test_paths.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTest>

namespace {
// A status of 0 stands for "no response at all" and leaves the optional empty; any other value
// builds a response that carries just that status.
HttpException failure(HttpErrorKind kind, const QString &message, const QString &cause = QString(), int status = 0)
{
    std::optional<HttpResponse> response;
    if (status) {
        response = HttpResponse();
        response->statusCode = status;
    }
    return HttpException(kind, message, RequestOptions(), response, cause);
}

// The reason decides the health flag: "ok" makes the outcome healthy, and any other text is a
// failure with that reason.
ProbeOutcome probe(const QString &reason)
{
    ProbeOutcome result;
    result.baseUrl = QStringLiteral("https://a.test");
    result.ok = reason == QLatin1String("ok");
    result.reason = reason;
    return result;
}

// A loopback port with nothing listening on it.
}

class TestDomainDirectory : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempKeyValueStore> m_store;

    // Looked up on each use, because cleanup() empties the locator and a stored reference would
    // not outlive its test.
    DomainDirectory &directory() { return locator().get<DomainDirectory>(); }

    // The key file and the probe target are inserted after the caller's values, so they win over
    // the same keys in a test's own map.
    void setEnv(QHash<QString, QString> values)
    {
        // The directory macro expands to a string literal, which the compiler joins with the path
        // that follows.
        values.insert(QStringLiteral("DOMAIN_MANIFEST_PUBLIC_KEY_FILE"),
                      QStringLiteral(LUNAVEO_FIXTURES_DIR "/domain_manifest/test_public_key.pem"));
        values.insert(QStringLiteral("REACHABILITY_PROBE_HOST"), QStringLiteral("127.0.0.1"));
        // Nothing listens on this port, so the reachability check is refused locally and reports
        // offline without touching a real network.
        values.insert(QStringLiteral("REACHABILITY_PROBE_PORT"), QString::number(closedPort()));
        DotEnv::instance().setValues(values);
    }

private Q_SLOTS:
    void init()
    {
        m_store = std::make_unique<TempKeyValueStore>();
        // The default settings are in place before the run state is installed.
        setEnv({});
        installRunState();
    }
    void cleanup()
    {
        locator().reset();
        m_store.reset();
    }

    void acceptCandidateUrl_data()
    {
        QTest::addColumn<QString>("env");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("accepted");
        // Surrounding blanks and the trailing slash are removed, so that equal bases compare equal
        // as text.
        QTest::newRow("https base") << "" << " https://eu.orvanta.test/ " << "https://eu.orvanta.test";
        QTest::newRow("bare host") << "" << "eu.orvanta.test" << "https://eu.orvanta.test";
        QTest::newRow("plain http") << "" << "http://eu.orvanta.test" << "";
        // Loopback over plain http is refused here and accepted in the next row; the local mode
        // setting is the sole difference.
        QTest::newRow("loopback http outside local mode") << "" << "http://127.0.0.1:3000" << "";
        QTest::newRow("loopback http in local mode") << "1" << "http://127.0.0.1:3000" << "http://127.0.0.1:3000";
        QTest::newRow("foreign http in local mode") << "1" << "http://eu.orvanta.test" << "";
        // Read as a URL, the text before the colon is a scheme and 8443 its path. The row expects
        // a refusal, although the bare host above is completed with https.
        QTest::newRow("host and port without scheme") << "" << "eu.orvanta.test:8443" << "";
        QTest::newRow("user info") << "" << "https://user@eu.orvanta.test" << "";
        QTest::newRow("empty") << "" << "  " << "";
    }
    void acceptCandidateUrl()
    {
        QFETCH(QString, env);
        QFETCH(QString, url);
        QFETCH(QString, accepted);
        // An empty column keeps the settings that init() made.
        if (!env.isEmpty())
            setEnv({{QStringLiteral("USE_LOCAL_API"), env}});
        // The leading "::" reaches the free function, which the test slot of the same name would
        // otherwise hide. A refusal becomes an empty string, so "" in the data means "not
        // accepted".
        QCOMPARE(::acceptCandidateUrl(url).value_or(QString()), accepted);
    }

    void configuredCandidatesInOrder()
    {
        setEnv({{"API_BASE_URL", "https://primary.orvanta.test"},
                {"CONST_URL", "https://const.orvanta.test"},
                {"API_FALLBACK_URLS", "http://plain.orvanta.test,https://f1.example, https://primary.orvanta.test"}});
        m_store->store().write(QStringLiteral("active_api_base_url"), QStringLiteral("https://eu.orvanta.test"));
        // The plain http fallback and the repeated primary are dropped and take no number, so f1
        // follows as 3 and the stored base as 4. The blank before an address in the list does no
        // harm. The flag is true for the primary alone.
        QCOMPARE(DomainDirectory::configuredCandidates(),
                 (QList<DomainCandidate>{{"https://primary.orvanta.test", 1, true},
                                         {"https://const.orvanta.test", 2, false},
                                         {"https://f1.example", 3, false},
                                         {"https://eu.orvanta.test", 4, false}}));

        // A stored base the allow-list does not admit brings no candidate.
        m_store->store().write(QStringLiteral("active_api_base_url"), QStringLiteral("https://mirror.example"));
        // The primary, the constant and f1 remain; the foreign stored base would have been the
        // fourth.
        QCOMPARE(DomainDirectory::configuredCandidates().size(), 3);

        // Local mode: the local API alone.
        setEnv({{"USE_LOCAL_API", "true"}, {"DEBUG_API_BASE_URL", "http://127.0.0.1:4000/"}});
        // The local base takes the first place and the primary flag, and loses its trailing slash.
        QCOMPARE(DomainDirectory::configuredCandidates(),
                 (QList<DomainCandidate>{{"http://127.0.0.1:4000", 1, true}}));
    }

    void candidatesAdmitSettingsHostsOnly()
    {
        setEnv({{"API_BASE_URL", "https://primary.orvanta.test"},
                {"API_FALLBACK_URLS", "https://f1.example"}});
        // An unsigned configuration names a foreign base: it is no candidate
        // and its host is not admitted.
        m_store->store().write(QStringLiteral("config"),
                               QStringLiteral("{\"config\":{\"baseUrl\":\"https://mirror.example\"}}"));
        const auto list = runTask(DomainDirectory::candidates());
        QCOMPARE(list.size(), 3);
        QCOMPARE(list.first().baseUrl, QStringLiteral("https://primary.orvanta.test"));
        // The hosts are checked after candidates() has run with the foreign base in the store, so
        // this also shows that the run did not admit it.
        QVERIFY(NetworkSecurityPolicy::isAllowedHost(QStringLiteral("f1.example")));
        QVERIFY(!NetworkSecurityPolicy::isAllowedHost(QStringLiteral("mirror.example")));
    }

    void failureReason_data()
    {
        // The kind travels as an int and is cast back to the enum in the test body.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("cause");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("reason");
        QTest::newRow("bad certificate") << int(HttpErrorKind::badCertificate) << "x" << "" << 0 << "tls";
        // The kind says just "connection error"; the text of the cause makes it a TLS failure, so
        // texts are looked at before falling back to the kind.
        QTest::newRow("handshake text") << int(HttpErrorKind::connectionError) << "x" << "TLS Handshake failed" << 0
                                        << "tls";
        QTest::newRow("receive time-out") << int(HttpErrorKind::receiveTimeout) << "x" << "" << 0 << "timeout";
        // Here the kind is no help at all, and the message alone leads to "timeout".
        QTest::newRow("timed out text") << int(HttpErrorKind::unknown) << "Operation timed out" << "" << 0
                                        << "timeout";
        QTest::newRow("host lookup") << int(HttpErrorKind::connectionError) << "Failed host lookup: a.test"
                                     << "Host a.test not found" << 0 << "dns";
        // With no telling text and no response, the name of the kind is the reason.
        QTest::newRow("no response") << int(HttpErrorKind::connectionError) << "Connection refused" << "" << 0
                                     << "connectionError";
        QTest::newRow("cancelled") << int(HttpErrorKind::cancel) << "startup winner selected" << "" << 0 << "cancel";
        // The number is appended to the prefix: 503 gives "http_503". classifyOutage_data() uses
        // such a reason to show that a server was reached.
        QTest::newRow("status") << int(HttpErrorKind::badResponse) << "x" << "" << 503 << "http_503";
    }
    void failureReason()
    {
        QFETCH(int, kind);
        QFETCH(QString, message);
        QFETCH(QString, cause);
        QFETCH(int, status);
        QFETCH(QString, reason);
        QCOMPARE(::failureReason(failure(HttpErrorKind(kind), message, cause, status)), reason);
    }

    void classifyOutage_data()
    {
        QTest::addColumn<QStringList>("reasons");
        QTest::addColumn<bool>("online");
        QTest::addColumn<int>("kind");
        // One healthy base is enough for "no outage", even with the online flag false.
        QTest::newRow("one healthy") << QStringList{"timeout", "ok"} << false << int(DomainOutageKind::none);
        QTest::newRow("all dns, offline") << QStringList{"dns", "dns"} << false << int(DomainOutageKind::offline);
        QTest::newRow("all time-outs, offline") << QStringList{"timeout", "dns"} << false
                                                << int(DomainOutageKind::offline);
        // An empty list has no failure to judge by, so the online flag decides.
        QTest::newRow("nothing probed, offline") << QStringList{} << false << int(DomainOutageKind::offline);
        // Time-outs with a working network put the blame on the domains; the same reason while
        // offline gives "offline".
        QTest::newRow("online") << QStringList{"timeout"} << true << int(DomainOutageKind::domainsUnreachable);
        // An HTTP status, even an error, proves that the network carried a reply, so it outweighs
        // the false online flag.
        QTest::newRow("a server answered") << QStringList{"http_503", "timeout"} << false
                                           << int(DomainOutageKind::domainsUnreachable);
    }
    void classifyOutage()
    {
        QFETCH(QStringList, reasons);
        QFETCH(bool, online);
        QFETCH(int, kind);
        QList<ProbeOutcome> outcomes;
        for (const QString &reason : reasons)
            outcomes.append(probe(reason));
        QCOMPARE(int(::classifyOutage(outcomes, online)), kind);
        QCOMPARE(domainOutageKindText(DomainOutageKind::domainsUnreachable),
                 QStringLiteral("DomainOutageKind.domainsUnreachable"));
    }

    void reachabilityNeedsTheResolverOnlyAfterLookupsAndTimeouts()
    {
        // A server answered: online without a connection.
        QVERIFY(runTask(isNetworkReachable({probe("timeout"), probe("http_503")})));
        // Neither a failed lookup nor a time-out proves anything, so the resolver is tried; it is
        // still the closed port from setEnv(), hence false.
        QVERIFY(!runTask(isNetworkReachable({probe("dns"), probe("timeout")})));
        // Listening is enough: the system completes the connection from the backlog, and nothing
        // has to accept it.
        QTcpServer resolver;
        QVERIFY(resolver.listen(QHostAddress::LocalHost));
        DotEnv::instance().set(QStringLiteral("REACHABILITY_PROBE_PORT"), QString::number(resolver.serverPort()));
        QVERIFY(runTask(isNetworkReachable({probe("dns")})));
    }

    void backoffAdvancesOnAutomaticFailuresAndResetsOnManualRetry()
    {
        // No usable candidate at all: every run fails at once.
        setEnv({{"API_BASE_URL", "http://127.0.0.1:1"}, {"USE_V2_API", "true"}});
        // The clock stands still unless advanced, which allows the exact comparison of retry times
        // below.
        FakeClock clock;
        // The last step repeats: after the fourth failure the delay stays at 30 s.
        const QList<qint64> expected{2000, 5000, 15000, 30000, 30000};
        for (qint64 delay : expected) {
            QVERIFY(!runTask(directory().ensureStarted()));
            QCOMPARE(int(directory().lastOutage()), int(DomainOutageKind::offline));
            QCOMPARE(directory().nextRetryAt(), std::optional<QDateTime>(clock.now().addMSecs(delay)));
        }
        // Without this the sixth failure would wait 30 s again; after it the schedule starts over
        // at 2 s.
        directory().resetBackoff();
        QVERIFY(!runTask(directory().ensureStarted()));
        QCOMPARE(directory().nextRetryAt(), std::optional<QDateTime>(clock.now().addMSecs(2000)));
    }

    void overlappingCallersShareOneRun()
    {
        setEnv({{"API_BASE_URL", "http://127.0.0.1:1"}, {"USE_V2_API", "true"}});
        // A QCoro task starts running when it is called, so the first run is already under way
        // when the second caller arrives. Awaiting the first before the second call would give two
        // separate runs.
        auto first = directory().ensureStarted();
        auto second = directory().ensureStarted();
        // Tasks can be moved but not copied, so each is handed over to runTask().
        QVERIFY(!runTask(std::move(first)));
        QVERIFY(!runTask(std::move(second)));
        // One failed run: the back-off moved one step.
        QCOMPARE(directory().backoffStep(), 1);
    }

    // A run its caller gave up on changes no state, and the next caller
    // runs afresh instead of joining it.
    void abandonedRunLeavesTheStateAlone()
    {
        setEnv({{"API_BASE_URL", "http://127.0.0.1:1"}, {"USE_V2_API", "true"}});
        FakeClock clock;
        Abandonment giveUp;
        // Given up before the run even starts, so nothing the run does may reach the outage, the
        // back-off step or the retry time.
        giveUp.abandon();
        QVERIFY(!runTask(directory().ensureStarted(std::nullopt, giveUp)));
        QCOMPARE(int(directory().lastOutage()), int(DomainOutageKind::none));
        QCOMPARE(directory().backoffStep(), 0);
        QVERIFY(!directory().nextRetryAt());

        QVERIFY(!runTask(directory().ensureStarted()));
        // One and not two: the abandoned run left no step behind.
        QCOMPARE(directory().backoffStep(), 1);
    }

    void nextHealthyBaseSkipsMarkedBases()
    {
        setEnv({{"API_BASE_URL", "https://a.orvanta.test"},
                {"USE_V2_API", "true"},
                {"API_FALLBACK_URLS", "https://b.orvanta.test,https://c.orvanta.test"}});
        FakeClock clock;
        QCOMPARE(runTask(directory().nextHealthyBase(QStringLiteral("https://a.orvanta.test/api"))),
                 std::optional<QString>(QStringLiteral("https://b.orvanta.test")));
        directory().markUnhealthy(QStringLiteral("https://b.orvanta.test"));
        QCOMPARE(runTask(directory().nextHealthyBase(QStringLiteral("https://a.orvanta.test/api"))),
                 std::optional<QString>(QStringLiteral("https://c.orvanta.test")));
        directory().markUnhealthy(QStringLiteral("https://c.orvanta.test"));
        // The failing base is excluded and both others are marked, so no base is left to offer.
        QCOMPARE(runTask(directory().nextHealthyBase(QStringLiteral("https://a.orvanta.test/api"))),
                 std::nullopt);
        // Just over 30 s later both marks have lapsed, and b is offered again because it comes
        // before c in the settings.
        clock.advance(30001);
        QCOMPARE(runTask(directory().nextHealthyBase(QStringLiteral("https://a.orvanta.test/api"))),
                 std::optional<QString>(QStringLiteral("https://b.orvanta.test")));
    }

    void emptyRaceEndsAtOnce()
    {
        // With no candidates there is no probe whose end could finish the race, so an empty list
        // has to complete by itself, without a winner.
        const RaceResult result = runTask(DomainDirectory::race(HttpClient(), {}, false), 1000);
        QVERIFY(result.outcomes.isEmpty());
        QVERIFY(!result.winner);
    }
};

QTEST_GUILESS_MAIN(TestDomainDirectory)
#include "tst_domain_directory.moc"
