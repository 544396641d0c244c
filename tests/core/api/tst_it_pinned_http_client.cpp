/*
 * Requests a health endpoint over HTTPS from the sandbox, whose certificate comes from a private
 * test CA, and checks under which pinning settings the request succeeds. The CA is written once to
 * a temporary directory in two forms. Each data row then chooses a mode and which forms the
 * settings name. The order is fixed: settings are put in the shared DotEnv, anchors are loaded,
 * and only then are they installed on an ordinary HttpClient. DotEnv outlives a test, so it is
 * cleared before every row.
 */
#include "app/core/api/pinned_http_client.h"
#include "platform/dotenv.h"
#include "tests/support/http_failures.h"
#include "tests/support/log_capture.h"
#include "tests/support/run_task.h"
#include "tests/support/sandbox.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {
const QString bundlePassword = QStringLiteral("anchor-pass-2025ab");
} // namespace

class TestItPinnedHttpClient : public QObject
{
    Q_OBJECT

    const Sandbox &sandbox = Sandbox::instance();
    QTemporaryDir m_dir;

    QString bundlePath() const { return m_dir.filePath(QStringLiteral("anchors.p12")); }
    QString derFolder() const { return m_dir.filePath(QStringLiteral("der")); }

private Q_SLOTS:
    void initTestCase()
    {
        // A failure here skips all the tests, since none of them can run without the sandbox's CA.
        QVERIFY2(sandbox.isRunning(), qPrintable(sandbox.error()));
        QVERIFY(m_dir.isValid());
        // The test CA as a PKCS#12 bundle of certificates only, and as the
        // eight DER files.
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      {QStringLiteral("pkcs12"), QStringLiteral("-export"), QStringLiteral("-nokeys"),
                       QStringLiteral("-in"), sandbox.caPath(), QStringLiteral("-out"), bundlePath(),
                       QStringLiteral("-passout"), QStringLiteral("pass:") + bundlePassword});
        // False also when openssl could not be started, so the exit code is read only from a
        // process that has ended.
        QVERIFY(openssl.waitForFinished(20000));
        QCOMPARE(openssl.exitCode(), 0);
        QVERIFY(QDir().mkpath(derFolder()));
        // With an empty list value(0) is a null certificate and its DER is empty, which the next
        // check catches before empty anchor files are written.
        const QByteArray der = sandbox.caCertificates().value(0).toDer();
        QVERIFY(!der.isEmpty());
        // Names count from 1, and each file holds the same certificate.
        for (int i = 1; i <= PinnedHttpClient::derAnchorCount; ++i) {
            QFile file(QDir(derFolder()).filePath(QStringLiteral("anchor_%1.der").arg(i)));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(der);
        }
    }
    void init() { DotEnv::instance().clear(); }
    void cleanupTestCase() { DotEnv::instance().clear(); }

    void trust_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("bundle");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("derFolder");
        QTest::addColumn<bool>("connects");
        QTest::addColumn<QString>("logged");

        QTest::newRow("enforce with the bundle") << "enforce" << "anchors.p12" << bundlePassword << false << true
                                                 << "TLS pinning active (enforce)";
        // The spaces and the capital in the mode must not matter. The wrong password makes the
        // bundle fail, so the connection can only come from the DER files.
        QTest::newRow("strict, wrong bundle password, DER files")
            << " Strict " << "anchors.p12" << "wrong" << true << true << "PKCS#12 anchors rejected";
        QTest::newRow("enforce without anchors: system trust") << "enforce" << "" << "" << false << false
                                                               << "falling back to system trust";
        // Both anchor sources are usable here, yet none may be loaded: the mode alone decides. The
        // empty last column skips the log check.
        QTest::newRow("monitor: system trust") << "monitor" << "anchors.p12" << bundlePassword << true << false
                                               << "";
    }
    void trust()
    {
        QFETCH(QString, mode);
        QFETCH(QString, bundle);
        QFETCH(QString, password);
        QFETCH(bool, derFolder);
        QFETCH(bool, connects);
        QFETCH(QString, logged);

        PinnedHttpClient pinned(mode);
        auto &env = DotEnv::instance();
        // An empty name leaves the setting unset; otherwise it would hold the path of the
        // directory itself.
        if (!bundle.isEmpty())
            env.set(PinnedHttpClient::p12PathSetting, m_dir.filePath(bundle));
        env.set(PinnedHttpClient::p12PasswordSetting, password);
        // The fetched bool hides the method of the same name, hence this->.
        if (derFolder)
            env.set(PinnedHttpClient::derFolderSetting, this->derFolder());

        LogCapture log;
        runTask(pinned.loadTrustAnchors());
        QCOMPARE(pinned.trustAnchors().has_value(), connects);

        HttpClientSettings settings;
        settings.baseUrl = sandbox.httpsUrl();
        settings.receiveTimeoutMs = 10000;
        HttpClient client(settings);
        pinned.install(client, 5000);
        QCOMPARE(client.settings().connectTimeoutMs, 5000);

        const auto error = failureOf(client.get(QStringLiteral("/api/health/edge")));
        if (connects) {
            QVERIFY2(!error, error ? error->what() : "");
        } else {
            QVERIFY(error);
            // The kind is checked so that a timeout or a refused connection cannot pass for a
            // rejected certificate.
            QCOMPARE(error->kind(), HttpErrorKind::badCertificate);
        }
        if (!logged.isEmpty())
            QVERIFY2(!log.matching(logged).isEmpty(), qPrintable(log.lines().join('\n')));
    }

    // The anchors are read once per run; a failed read is not retried.
    void anchorsLoadOnce()
    {
        PinnedHttpClient pinned(QStringLiteral("enforce"));
        runTask(pinned.loadTrustAnchors());
        QVERIFY(!pinned.trustAnchors());
        // The folder is complete by now, so a second read would find anchors; the empty result
        // shows that the first outcome was kept.
        DotEnv::instance().set(PinnedHttpClient::derFolderSetting, derFolder());
        runTask(pinned.loadTrustAnchors());
        QVERIFY(!pinned.trustAnchors());
    }
};

QTEST_GUILESS_MAIN(TestItPinnedHttpClient)
#include "tst_it_pinned_http_client.moc"
