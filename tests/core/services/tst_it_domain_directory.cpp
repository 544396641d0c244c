/*
 * Checks how a base is chosen at start-up: health probes race across three sandbox bases, the
 * winner is stored and its signed domain list extends the candidates and the allow-list. Some
 * tests call the race or the manifest fetch directly; the others go through ensureStarted, which
 * adds the last good base, the outage kind and the retry time. Results are read back from the
 * key-value store, the diagnostics lines and the sandbox's request log. Each test starts with a
 * fresh store and environment, since a base left over from an earlier test would change which
 * probes are sent.
 */
#include "app/core/config/addressing_settings.h"
#include "app/core/config/api_base_url_resolver.h"
#include "app/core/security/network_security_policy.h"
#include "app/core/services/domain_diagnostics.h"
#include "app/core/services/domain_directory.h"
#include "app/core/services/domain_manifest.h"
#include "platform/dotenv.h"
#include "tests/support/fake_clock.h"
#include "tests/support/http_failures.h"
#include "tests/support/run_task.h"
#include "tests/support/sandbox.h"
#include "tests/support/temp_key_value_store.h"
#include "tests/support/test_services.h"
#include "test_paths.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTest>

namespace {
const QString kEdge = QStringLiteral("/api/health/edge");

// Builds a scripted health answer. A 200 carries the "ok" body of a healthy service, any other
// status an error message. The delay is how long the sandbox holds the answer, which lets a test
// decide the order of arrival.
QJsonObject edgeAnswer(int status, int delayMs = 0)
{
    QJsonObject answer{{"path", kEdge}, {"status", status}, {"delay_ms", delayMs}};
    if (status == 200)
        answer["json"] = QJsonObject{{"ok", true}, {"service", "lunaveo-api"}};
    else
        answer["json"] = QJsonObject{{"message", "unavailable"}};
    return answer;
}
}

class TestItDomainDirectory : public QObject
{
    Q_OBJECT

    const Sandbox &sandbox = Sandbox::instance();
    std::unique_ptr<TempKeyValueStore> m_store;
    // Shared by all tests and handed to the code under test as an argument; it is replaced in
    // initTestCase once the sandbox's certificates are known.
    HttpClient m_client;

    QString base(int index) const { return sandbox.httpsUrl(index); }

    // Writes the complete environment, with the given values on top. By default the reachability
    // probe points at a closed port, so a test counts as having no connection unless it supplies a
    // listening one.
    void setEnv(QHash<QString, QString> extra = {})
    {
        QHash<QString, QString> values{
            {"USE_V2_API", "true"},
            {"API_BASE_URL", base(0)},
            {"API_FALLBACK_URLS", base(1) + "," + base(2)},
            {"DOMAIN_MANIFEST_PUBLIC_KEY_FILE", LUNAVEO_FIXTURES_DIR "/domain_manifest/test_public_key.pem"},
            {"REACHABILITY_PROBE_HOST", "127.0.0.1"},
            {"REACHABILITY_PROBE_PORT", QString::number(closedPort())},
        };
        // Inserting one hash into another replaces the values of equal keys, so an override such
        // as a new probe port wins over the default above.
        values.insert(extra);
        DotEnv::instance().setValues(values);
    }

    // The candidates as the environment and any cached domain list give them at the moment of the
    // call.
    QList<DomainCandidate> configured() { return runTask(DomainDirectory::candidates()); }
    DomainDirectory &directory() { return locator().get<DomainDirectory>(); }
    QStringList diagnostics() { return locator().get<DomainDiagnostics>().recent(); }

    QJsonArray edgeProbes(int index) { return sandbox.requests(index, kEdge); }

    // The sandbox signs a list of two hosts it does not serve: one whose base
    // names a port, one whose base ends in "/" and whose "preferred" is text.
    void signTwoForeignDomains()
    {
        sandbox.control(QStringLiteral("POST"), QStringLiteral("domain-manifest"),
                        QJsonObject{{"domains",
                                     QJsonArray{QJsonObject{{"host", "localhost"},
                                                            {"baseUrl", "https://localhost:8443"},
                                                            {"priority", 20},
                                                            {"preferred", false}},
                                                QJsonObject{{"host", "127.0.0.2"},
                                                            {"baseUrl", "https://127.0.0.2/"},
                                                            {"priority", 30},
                                                            {"preferred", "true"}}}}});
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(sandbox.isRunning(), qPrintable(sandbox.error()));
        // The tests address bases 0, 1 and 2 directly, so another count would make their
        // expectations meaningless.
        QCOMPARE(sandbox.baseCount(), 3);
        HttpClientSettings settings;
        settings.tls = HttpTlsConfig::anchorsOnly(sandbox.caCertificates());
        m_client = HttpClient(settings);
    }
    void init()
    {
        sandbox.reset();
        m_store = std::make_unique<TempKeyValueStore>();
        installRunState();
        // Restored before each test because outageKinds changes the probe port.
        setEnv();
    }
    void cleanup()
    {
        locator().reset();
        m_store.reset();
    }

    void raceDecision_data()
    {
        QTest::addColumn<QJsonObject>("a");
        QTest::addColumn<QJsonObject>("b");
        QTest::addColumn<QJsonObject>("c");
        QTest::addColumn<int>("winner");
        // A is the preferred base (the primary one).
        QTest::newRow("slow healthy preferred beats fast healthy")
            << edgeAnswer(200, 700) << edgeAnswer(200) << edgeAnswer(200) << 0;
        // B is healthy after 150 ms and C at once, so C is the first healthy one. It wins once the
        // preferred A has failed at 400 ms.
        QTest::newRow("failing preferred lets the first healthy win")
            << edgeAnswer(503, 400) << edgeAnswer(200, 150) << edgeAnswer(200) << 2;
        // A 404 on the edge path sends A to the older health path. That takes it out of its
        // preferred position, so B's healthy answer is enough.
        QTest::newRow("preferred on the older path lets a healthy one win")
            << edgeAnswer(404, 400) << edgeAnswer(200) << edgeAnswer(503) << 1;
        // The winner -1 stands for no winner at all.
        QTest::newRow("nothing healthy") << edgeAnswer(503) << edgeAnswer(502) << edgeAnswer(500) << -1;
    }
    void raceDecision()
    {
        QFETCH(QJsonObject, a);
        QFETCH(QJsonObject, b);
        QFETCH(QJsonObject, c);
        QFETCH(int, winner);
        sandbox.setAnswer(0, a);
        sandbox.setAnswer(1, b);
        sandbox.setAnswer(2, c);
        const auto candidates = configured();
        // Guards the data rows: they assume that base 0 comes first and is the preferred one.
        QCOMPARE(candidates.first().baseUrl, base(0));
        QVERIFY(candidates.first().preferred);
        const RaceResult result = runTask(DomainDirectory::race(m_client, candidates, false));
        // With no winner the race has to wait for every probe, so all three outcomes are present.
        // When there is a winner, some outcomes may be missing.
        if (winner < 0) {
            QVERIFY(!result.winner);
            QCOMPARE(result.outcomes.size(), 3);
            return;
        }
        QVERIFY(result.winner);
        QCOMPARE(result.winner->baseUrl, base(winner));
        QCOMPARE(result.winner->reason, QStringLiteral("ok"));
        QVERIFY(result.winner->ok);
    }

    // When the edge path gives 404, the older path is asked next and the reported latency covers
    // both requests: 300 ms plus 200 ms gives at least 500. The status reported is the second one,
    // 200.
    void olderHealthPathCountsBothLatencies()
    {
        sandbox.setAnswer(0, edgeAnswer(404, 300));
        sandbox.setAnswer(0, QJsonObject{{"path", "/api/health"},
                                         {"delay_ms", 200},
                                         {"json", QJsonObject{{"ok", true},
                                                              {"services", QJsonObject{{"postgres", "ok"},
                                                                                       {"redis", "ok"}}}}}});
        // Both other bases fail, so A can win in spite of its slower second request.
        sandbox.setAnswer(1, edgeAnswer(503));
        sandbox.setAnswer(2, edgeAnswer(503));
        const RaceResult result = runTask(DomainDirectory::race(m_client, configured(), false));
        QVERIFY(result.winner);
        QCOMPARE(result.winner->baseUrl, base(0));
        QCOMPARE(result.winner->statusCode, std::optional<int>(200));
        QVERIFY2(result.winner->latencyMs >= 500, qPrintable(QString::number(result.winner->latencyMs)));
        QCOMPARE(sandbox.requests(0, QStringLiteral("/api/health")).size(), 1);
    }

    // Base 0 keeps the sandbox's default answer and wins early. The other two would need 2500 ms,
    // so finishing within 2000 shows that the race did not wait for them, and the single outcome
    // shows that they were not recorded as results.
    void losersAreCancelled()
    {
        sandbox.setAnswer(1, edgeAnswer(200, 2500));
        sandbox.setAnswer(2, edgeAnswer(200, 2500));
        QElapsedTimer timer;
        timer.start();
        const RaceResult result = runTask(DomainDirectory::race(m_client, configured(), false));
        QVERIFY(timer.elapsed() < 2000);
        QCOMPARE(result.winner->baseUrl, base(0));
        QCOMPARE(result.outcomes.size(), 1);
        // The sandbox sees both slow probes go away before their answers.
        for (int index : {1, 2}) {
            // The sandbox notices a closed connection a little later than the race ends, hence the
            // repeated check.
            QTRY_VERIFY(!edgeProbes(index).isEmpty() && edgeProbes(index)[0][QStringLiteral("aborted")].toBool());
            // Compared after the wait, so a second probe sent in the meantime would be noticed.
            QCOMPARE(edgeProbes(index).size(), 1);
        }
    }

    // A time-out on every probe is ambiguous: the device may be offline or the domains blocked.
    // The reachability probe settles it, while a single HTTP answer, even a 503, already proves
    // that there is a connection.
    void outageKinds_data()
    {
        QTest::addColumn<bool>("resolverListens");
        QTest::addColumn<bool>("oneAnswers");
        QTest::addColumn<int>("kind");
        QTest::newRow("every probe timed out, no connection") << false << false << int(DomainOutageKind::offline);
        QTest::newRow("every probe timed out, online")
            << true << false << int(DomainOutageKind::domainsUnreachable);
        QTest::newRow("one base answered 503") << true << true << int(DomainOutageKind::domainsUnreachable);
    }
    void outageKinds()
    {
        QFETCH(bool, resolverListens);
        QFETCH(bool, oneAnswers);
        QFETCH(int, kind);
        // Lives for the whole test, because a connection waiting on it is examined at the end.
        QTcpServer resolver;
        if (resolverListens) {
            // Without a port argument the system picks a free one, which then replaces the closed
            // port in the environment.
            QVERIFY(resolver.listen(QHostAddress::LocalHost));
            setEnv({{"REACHABILITY_PROBE_PORT", QString::number(resolver.serverPort())}});
        }
        // The delay runs in the sandbox in real time, long enough to keep the probes open until
        // the test moves its own clock.
        for (int index : {0, 1, 2})
            sandbox.setAnswer(index, edgeAnswer(200, 4500));
        if (oneAnswers)
            sandbox.setAnswer(1, edgeAnswer(503));

        // The probes wait on the test's clock: once every base holds its
        // probe (and the failing one has answered), the probe time-out is
        // passed at once instead of waited for.
        FakeClock clock;
        const QDateTime before = clock.now();
        // Empty until the run ends, then its result. It is shared because a failed check below
        // returns from the test while the coroutine may still be running and has yet to write to
        // it.
        auto started = std::make_shared<std::optional<bool>>();
        // The lambda captures nothing and takes everything as parameters. Parameters are copied
        // into the coroutine's frame, whereas captures would vanish with the temporary lambda at
        // the end of this statement, before the first resume.
        [](std::shared_ptr<std::optional<bool>> out, DomainDirectory *directory, HttpClient client) -> QCoro::Task<> {
            *out = co_await directory->ensureStarted(client);
        }(started, &directory(), m_client);
        QTRY_VERIFY(edgeProbes(0).size() == 1 && edgeProbes(1).size() == 1 && edgeProbes(2).size() == 1);
        // The filter matches part of a line, so the text leaves out the latency and accepts any
        // value for it.
        const QString answered = base(1) + QStringLiteral(" http_503 status=503");
        // The 503 must be recorded before the clock moves, otherwise this probe could end as a
        // time-out like the other two and the case would no longer be the one named.
        if (oneAnswers)
            QTRY_VERIFY(diagnostics().filter(answered).size() == 1);
        // The run must still be waiting here; an early end would mean that it did not depend on
        // the held probes.
        QVERIFY(!started->has_value());
        clock.advance(AddressingSettings::healthProbeTimeoutMs);
        QTRY_VERIFY(started->has_value());

        QVERIFY(!started->value());
        QCOMPARE(int(directory().lastOutage()), kind);
        QVERIFY(directory().nextRetryAt());
        // The retry time is on the test's clock as well. This is a lower bound: at least two
        // seconds after the start.
        QVERIFY(*directory().nextRetryAt() >= before.addMSecs(2000));
        // The held probes ended by the time-out, measured on the same clock.
        const QString timedOut = QStringLiteral(" timeout status=- %1ms").arg(AddressingSettings::healthProbeTimeoutMs);
        for (int index : {0, 1, 2}) {
            const QString expected = (oneAnswers && index == 1) ? answered : base(index) + timedOut;
            QVERIFY2(diagnostics().filter(expected).size() == 1,
                     qPrintable(diagnostics().join('\n')));
        }
        // The resolver is asked only when every probe failed by a time-out;
        // its connection was made before the run ended: taken already, or
        // waiting to be.
        QCOMPARE(resolver.hasPendingConnections() || resolver.waitForNewConnection(0), resolverListens && !oneAnswers);
        // A failed run leaves no base behind, so the next start does not take an unreachable one
        // for the last good one.
        QVERIFY(!m_store->store().contains(QStringLiteral("active_api_base_url")));
    }

    // The foreign list is signed before the start, because the start itself fetches and caches it
    // from the winning base.
    void startupStoresTheWinnerAndItsSignedDomainList()
    {
        signTwoForeignDomains();
        QVERIFY(runTask(directory().ensureStarted(m_client)));
        QCOMPARE(m_store->store().read(QStringLiteral("active_api_base_url")).toString(), base(0));
        const QDateTime lastOk = QDateTime::fromString(
            m_store->store().read(QStringLiteral("domain_directory_last_ok_at")).toString(), Qt::ISODateWithMs);
        QVERIFY(lastOk.isValid());
        // Stored in UTC, so its age does not depend on the device's time zone.
        QCOMPARE(lastOk.timeSpec(), Qt::UTC);
        QCOMPARE(int(directory().lastOutage()), int(DomainOutageKind::none));
        QVERIFY(!directory().nextRetryAt());

        // The sandbox signed its list with its own canonical form; it
        // verifies here and its hosts join the allow-list.
        const auto manifest = runTask(loadCachedManifest(false));
        QVERIFY(manifest);
        QCOMPARE(manifest->domains, (QList<ManifestDomain>{{"localhost", "https://localhost", 20, false},
                                                           {"127.0.0.2", "https://127.0.0.2", 30, false}}));
        QVERIFY(NetworkSecurityPolicy::isAllowedHost(QStringLiteral("127.0.0.2")));
        const auto candidates = configured();
        // Three configured bases plus the two from the list. The entry with priority 30 sorts
        // last.
        QCOMPARE(candidates.size(), 5);
        QCOMPARE(candidates.last(), (DomainCandidate{"https://127.0.0.2", 30, false}));
    }

    void lastGoodBaseIsProbedAlone()
    {
        // Written with a trailing slash on purpose: the stored value has to match base 1 all the
        // same, and it is written back without the slash.
        m_store->store().write(QStringLiteral("active_api_base_url"), base(1) + QStringLiteral("/"));
        // An hour old is still recent enough to try this base first, without a race.
        m_store->store().write(QStringLiteral("domain_directory_last_ok_at"),
                               QDateTime::currentDateTimeUtc().addSecs(-3600).toString(Qt::ISODateWithMs));
        QVERIFY(runTask(directory().ensureStarted(m_client)));
        QCOMPARE(m_store->store().read(QStringLiteral("active_api_base_url")).toString(), base(1));
        QCOMPARE(edgeProbes(1).size(), 1);
        QCOMPARE(edgeProbes(0).size(), 0);
        QCOMPARE(edgeProbes(2).size(), 0);
    }

    // A recent last good base is tried first, but its 503 leads to a race among the others. B has
    // the default answer and C waits 300 ms, so B wins.
    void failingLastGoodBaseRacesTheOthers()
    {
        m_store->store().write(QStringLiteral("active_api_base_url"), base(0));
        m_store->store().write(QStringLiteral("domain_directory_last_ok_at"),
                               QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
        sandbox.setAnswer(0, edgeAnswer(503));
        sandbox.setAnswer(2, edgeAnswer(200, 300));
        QVERIFY(runTask(directory().ensureStarted(m_client)));
        QCOMPARE(m_store->store().read(QStringLiteral("active_api_base_url")).toString(), base(1));
        // One probe in total: the base that has just failed is not asked again in the race that
        // follows.
        QCOMPARE(edgeProbes(0).size(), 1);
    }

    void staleLastGoodBaseIsRacedLikeAnyOther()
    {
        m_store->store().write(QStringLiteral("active_api_base_url"), base(1));
        // At a full day the last success no longer counts as recent, whereas an hour does in the
        // test above.
        m_store->store().write(QStringLiteral("domain_directory_last_ok_at"),
                               QDateTime::currentDateTimeUtc().addSecs(-24 * 3600).toString(Qt::ISODateWithMs));
        QVERIFY(runTask(directory().ensureStarted(m_client)));
        // The preferred base wins the race.
        QCOMPARE(m_store->store().read(QStringLiteral("active_api_base_url")).toString(), base(0));
        QCOMPARE(edgeProbes(0).size(), 1);
    }

    void tamperedDomainListIsRejected()
    {
        signTwoForeignDomains();
        // Fetches a properly signed answer first, so the one change made below is all that
        // separates it from a valid list.
        const HttpResponse real = runTask(m_client.get(base(0) + QStringLiteral("/api/public/domain-manifest")));
        QJsonObject body = QJsonObject::fromVariantMap(real.data.toMap());
        QJsonObject manifest = body["manifest"].toObject();
        // Changes a field that plays no part in choosing domains. The signature covers the whole
        // manifest, so this is enough to break it.
        manifest["notes"] = QStringLiteral("changed");
        body["manifest"] = manifest;
        sandbox.setAnswer(0, QJsonObject{{"path", "/api/public/domain-manifest"}, {"json", body}});
        // The outcome is read from its effects: nothing cached, no host allowed and one
        // diagnostics line.
        runTask(fetchDomainManifest(m_client, base(0)));
        QVERIFY(!m_store->store().contains(domainManifestCacheKey));
        QVERIFY(!NetworkSecurityPolicy::isAllowedHost(QStringLiteral("127.0.0.2")));
        QCOMPARE(diagnostics(), (QStringList{base(0) + QStringLiteral(" manifest_rejected status=- 0ms")}));

        // Untouched, the same answer is stored.
        sandbox.reset();
        // Signed again after the reset, which also removed the altered answer. This second half
        // shows that the rejection came from the change and not from the key or the setup.
        signTwoForeignDomains();
        runTask(fetchDomainManifest(m_client, base(0)));
        QVERIFY(m_store->store().contains(domainManifestCacheKey));
    }
};

QTEST_GUILESS_MAIN(TestItDomainDirectory)
#include "tst_it_domain_directory.moc"
