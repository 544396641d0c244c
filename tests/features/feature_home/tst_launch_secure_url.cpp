/*
 * Runs launchSecureUrl against a stub launcher and checks its answer, its log line and how often
 * the launcher was asked. init puts a fresh stub into the service locator, a test sets what the
 * stub shall answer, and the result comes back through runTask as a bool. A link that fails is to
 * be told by false and one log line, so the failing rows also catch anything raised.
 */
#include "app/features/feature_home/presentation/launch_secure_url.h"

#include "app/core/services/seams_messages.h"
#include "tests/support/log_capture.h"
#include "tests/support/run_task.h"
#include "tests/support/test_services.h"

#include <QTemporaryDir>
#include <QTest>

namespace {
// A launcher without an opener program, answering as told.
class TestLauncher : public UrlLauncher
{
public:
    QString program;
    QList<QUrl> launched;
    bool succeeds = false;

    QString openerProgram() const override { return program; }
    bool launch(const QUrl &url) override
    {
        launched << url;
        return succeeds;
    }
};
}

// A banner link that does not open is answered false and logged; nothing is
// raised into the event loop.
class TestLaunchSecureUrl : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::shared_ptr<TestLauncher> m_launcher;

private Q_SLOTS:
    void init()
    {
        // The reset comes first: it would drop a launcher that was put before it.
        locator().reset();
        m_launcher = putSeam<UrlLauncher>(std::make_shared<TestLauncher>());
        // The path lies in the temporary folder and is not created, so no real program can be
        // started through it.
        m_launcher->program = m_dir.filePath(QStringLiteral("no-such-opener"));
    }
    void cleanupTestCase() { locator().reset(); }

    void notOpened_data()
    {
        QTest::addColumn<QString>("link");
        QTest::newRow("refused by the allow-list") << QStringLiteral("https://example.com/page");
        QTest::newRow("allowed, the launcher fails") << QStringLiteral("https://github.com/lunaveo");
    }
    void notOpened()
    {
        QFETCH(QString, link);
        LogCapture log;
        bool opened = true;
        try {
            opened = runTask(launchSecureUrl(link));
        } catch (...) {
            QFAIL("launchSecureUrl raised");
        }
        QVERIFY(!opened);
        QCOMPARE(log.matching(QStringLiteral("Could not launch secure url.")).size(), 1);
    }

    void opened()
    {
        // init made a new launcher that answers false, so success has to be set here.
        m_launcher->succeeds = true;
        LogCapture log;
        QVERIFY(runTask(launchSecureUrl(QStringLiteral("https://github.com/lunaveo"))));
        QCOMPARE(m_launcher->launched.size(), 1);
        QVERIFY(log.matching(QStringLiteral("Could not launch")).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestLaunchSecureUrl)
#include "tst_launch_secure_url.moc"
