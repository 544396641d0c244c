#include "app/core/security/external_link_opener.h"
#include "app/core/security/safe_external_url.h"

#include "tests/support/run_task.h"
#include "tests/support/test_services.h"
#include "test_paths.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QCoro/QCoroTask>

namespace {
const QString opener = QStringLiteral(LUNAVEO_FIXTURES_DIR "/bin/record-opener");

// The recording opener script and a launcher that answers as told.
class TestLauncher : public UrlLauncher
{
public:
    QString program = opener;
    QList<QUrl> launched;
    bool succeeds = false;

    QString openerProgram() const override { return program; }
    bool launch(const QUrl &url) override
    {
        launched << url;
        return succeeds;
    }
};

class RecordedMessages : public UserMessages
{
public:
    QStringList shown;
    void showMessage(const QString &title, const QString &message) override
    {
        shown << title + QStringLiteral(" / ") + message;
    }
    void showTitled(const QString &title, const QString &message) override
    {
        shown << QStringLiteral("titled ") + title + QStringLiteral(" / ") + message;
    }
};
}

class TestLinkSafety : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_log;
    std::shared_ptr<TestLauncher> m_launcher;
    std::shared_ptr<RecordedMessages> m_shown;

    // One line per opener run: the argument count, then each argument.
    QStringList openerRuns() const
    {
        QFile file(m_log);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    void openerExits(int code) { qputenv("LUNAVEO_OPENER_EXIT", QByteArray::number(code)); }

private Q_SLOTS:
    void init()
    {
        m_log = m_dir.filePath(QStringLiteral("opener-%1.log").arg(QTest::currentTestFunction()));
        QFile::remove(m_log);
        qputenv("LUNAVEO_OPENER_LOG", m_log.toLocal8Bit());
        openerExits(0);
        locator().reset();
        m_launcher = putSeam<UrlLauncher>(std::make_shared<TestLauncher>());
        m_shown = putSeam<UserMessages>(std::make_shared<RecordedMessages>());
    }

    void cleanupTestCase() { locator().reset(); }

    void validate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("store page") << "https://apps.apple.com/app/id1" << true;
        QTest::newRow("trimmed") << "  https://t.me/lunaveo  " << true;
        QTest::newRow("case of scheme and host") << "HTTPS://GitHub.COM/lunaveo" << true;
        QTest::newRow("port 443 given") << "https://github.com:443/lunaveo/releases" << true;
        QTest::newRow("port 8443") << "https://github.com:8443/lunaveo" << false;
        QTest::newRow("user info") << "https://user@github.com/lunaveo" << false;
        QTest::newRow("empty user info") << "https://@github.com/lunaveo" << false;
        QTest::newRow("plain http") << "http://github.com/lunaveo" << false;
        QTest::newRow("sub-host of user content") << "https://raw.githubusercontent.com/a/b/file.dmg" << true;
        QTest::newRow("sub-host of the service") << "https://help.orvanta.test/faq" << true;
        QTest::newRow("other site") << "https://example.com/page" << false;
        QTest::newRow("allowed name inside another host") << "https://github.com.attacker.example/x" << false;
        QTest::newRow("allowed name in the fragment") << "https://attacker.example#@github.com" << false;
        QTest::newRow("script") << "javascript:alert(1)" << false;
        QTest::newRow("no host") << "https:github.com" << false;
        QTest::newRow("empty") << "" << false;
    }

    void validate()
    {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QCOMPARE(SafeExternalUrl::validate(text).has_value(), accepted);
    }

    void openerGetsTheLinkAsItsOnlyArgument()
    {
        const QString link = QStringLiteral("https://github.com/a;b&c$(id)'x'?q=1&r=2");
        QVERIFY(runTask(openSafeExternalUrl(link)));
        const QStringList runs = openerRuns();
        QCOMPARE(runs.size(), 1);
        const QStringList parts = runs.first().split(QLatin1Char('|'));
        QCOMPARE(parts.first(), QStringLiteral("1"));
        QCOMPARE(QUrl(parts.at(1)), QUrl(link));
        QVERIFY(m_launcher->launched.isEmpty());
        QVERIFY(m_shown->shown.isEmpty());
    }

    void refusedLinkShowsSecurityMessage()
    {
        QVERIFY(!runTask(openSafeExternalUrl(QStringLiteral("https://example.com/page"))));
        QCOMPARE(m_shown->shown, QStringList{QStringLiteral("لینک نامعتبر / به دلایل امنیتی این لینک قابل باز شدن نیست.")});
        QVERIFY(openerRuns().isEmpty());
        QVERIFY(m_launcher->launched.isEmpty());

        m_shown->shown.clear();
        QVERIFY(!runTask(openSafeExternalUrl(QStringLiteral("https://example.com/page"), false)));
        QVERIFY(m_shown->shown.isEmpty());
    }

    void failingOpenerFallsBackToLauncher()
    {
        openerExits(3);
        m_launcher->succeeds = true;
        QVERIFY(runTask(openSafeExternalUrl(QStringLiteral("https://github.com/lunaveo"))));
        QCOMPARE(openerRuns().size(), 1);
        QCOMPARE(m_launcher->launched.size(), 1);
        QVERIFY(m_shown->shown.isEmpty());
    }

    void everythingFailingTriesOpenerTwiceThenReports()
    {
        openerExits(1);
        QVERIFY(!runTask(openSafeExternalUrl(QStringLiteral("https://github.com/lunaveo"))));
        QCOMPARE(openerRuns().size(), 2);
        QCOMPARE(m_launcher->launched.size(), 1);
        QCOMPARE(m_shown->shown, QStringList{QStringLiteral("خطا / باز کردن لینک انجام نشد.")});
    }

    void missingOpenerProgramIsAFailure()
    {
        m_launcher->program = m_dir.filePath(QStringLiteral("no-such-opener"));
        QVERIFY(!runTask(openWithSystemOpener(QUrl(QStringLiteral("https://github.com/")))));
    }

    void downloadLinks()
    {
        QVERIFY(!runTask(openExternalDownloadUrl(QStringLiteral("not a link"))));
        QCOMPARE(m_shown->shown, QStringList{QStringLiteral("لینک نامعتبر / آدرس دانلود معتبر نیست.")});

        m_shown->shown.clear();
        QVERIFY(!runTask(openExternalDownloadUrl(QStringLiteral("/relative/file.dmg"), false)));
        QVERIFY(m_shown->shown.isEmpty());

        // A link with a host goes through the safe opener and its allow-list.
        QVERIFY(!runTask(openExternalDownloadUrl(QStringLiteral("https://downloads.example/app.dmg"))));
        QCOMPARE(m_shown->shown, QStringList{QStringLiteral("لینک نامعتبر / به دلایل امنیتی این لینک قابل باز شدن نیست.")});
        QVERIFY(runTask(
            openExternalDownloadUrl(QStringLiteral(" https://objects.githubusercontent.com/r/app.dmg "))));
        QCOMPARE(openerRuns().size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestLinkSafety)
#include "tst_link_safety.moc"
