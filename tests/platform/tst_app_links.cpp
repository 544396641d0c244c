#include "platform/app_links.h"
#include "platform/debug_log.h"

#include <QFile>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {
QStringList g_lines;
void captureLine(const QString &line) { g_lines << line; }

QList<QUrl> urlsOf(const QSignalSpy &spy)
{
    QList<QUrl> urls;
    for (const auto &arguments : spy)
        urls << arguments.at(0).toUrl();
    return urls;
}
} // namespace

class TestAppLinks : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString socketPath(const char *name) const { return m_dir.filePath(QString::fromLatin1(name)); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        DebugLog::setSink(&captureLine);
    }
    void cleanupTestCase() { DebugLog::setSink(nullptr); }
    void init() { g_lines.clear(); }

    void urlsFromArguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QList<QUrl>>("urls");
        QTest::newRow("app link") << QStringList{"lunaveo://home"} << QList<QUrl>{QUrl("lunaveo://home")};
        QTest::newRow("several, options skipped")
            << QStringList{"--verbose", "lunaveo://title/12", "-x", "https://pay.example/return?id=1"}
            << QList<QUrl>{QUrl("lunaveo://title/12"), QUrl("https://pay.example/return?id=1")};
        QTest::newRow("not links") << QStringList{"home", "/tmp/file", "a b://x"} << QList<QUrl>{};
        QTest::newRow("nothing") << QStringList{} << QList<QUrl>{};
    }
    void urlsFromArguments()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QList<QUrl>, urls);
        QCOMPARE(AppLinks::urlsFromArguments(arguments), urls);
    }

    void aLaterStartHandsItsLinksOver()
    {
        const QString name = socketPath("handover");
        AppLinks running;
        QVERIFY(running.listen(name));
        QSignalSpy received(&running, &AppLinks::linkReceived);
        QSignalSpy activated(&running, &AppLinks::activationRequested);

        const QUrl secret(QStringLiteral("https://pay.example/return?token=s3cr3t#frag"));
        QVERIFY(AppLinks::sendToRunningInstance(name, {QUrl(QStringLiteral("lunaveo://home")), secret}));
        QTRY_COMPARE(received.size(), 2);
        QCOMPARE(urlsOf(received), (QList<QUrl>{QUrl(QStringLiteral("lunaveo://home")), secret}));
        QCOMPARE(activated.size(), 1);

        // A start without links only brings the window forward.
        QVERIFY(AppLinks::sendToRunningInstance(name, {}));
        QTRY_COMPARE(activated.size(), 2);
        QCOMPARE(received.size(), 2);

        const QString log = g_lines.join(QLatin1Char('\n'));
        QVERIFY(log.contains(QStringLiteral("[AppLinks] received lunaveo://home")));
        QVERIFY(!log.contains(QStringLiteral("s3cr3t")));
    }

    void nothingListens()
    {
        QVERIFY(!AppLinks::sendToRunningInstance(socketPath("nobody"), {QUrl(QStringLiteral("lunaveo://home"))}, 200));
    }

    void aFileLeftBehindIsReplacedButALiveInstanceIsNot()
    {
        const QString name = socketPath("stale");
        QFile leftover(name);
        QVERIFY(leftover.open(QIODevice::WriteOnly));
        leftover.close();

        AppLinks first;
        QVERIFY(first.listen(name));
        AppLinks second;
        QVERIFY(!second.listen(name));
        QVERIFY(!second.isListening());

        QSignalSpy received(&first, &AppLinks::linkReceived);
        QVERIFY(AppLinks::sendToRunningInstance(name, {QUrl(QStringLiteral("lunaveo://search"))}));
        QTRY_COMPARE(received.size(), 1);
    }

    void linesThatAreNotLinksAreDropped()
    {
        const QString name = socketPath("garbage");
        AppLinks running;
        QVERIFY(running.listen(name));
        QSignalSpy received(&running, &AppLinks::linkReceived);

        QLocalSocket socket;
        socket.connectToServer(name);
        QVERIFY(socket.waitForConnected(1000));
        socket.write("not a link\nlunaveo://home\nrelative/path\n\n");
        QVERIFY(socket.waitForBytesWritten(1000));
        QTRY_COMPARE(received.size(), 1);
        QCOMPARE(received.at(0).at(0).toUrl(), QUrl(QStringLiteral("lunaveo://home")));

        // A line that never ends is cut off instead of filling memory.
        socket.write(QByteArray(AppLinks::maxMessageBytes + 10, 'a'));
        QTRY_COMPARE(socket.state(), QLocalSocket::UnconnectedState);
        QCOMPARE(received.size(), 1);
    }

    void linksWaitForTheFirstReceiver()
    {
        AppLinks links;
        links.open({QUrl(QStringLiteral("lunaveo://a")), QUrl(QStringLiteral("lunaveo://b"))});
        QList<QUrl> seen;
        connect(&links, &AppLinks::linkReceived, this, [&seen](const QUrl &url) { seen << url; });
        links.open({QUrl(QStringLiteral("lunaveo://c"))});
        QTRY_COMPARE(seen.size(), 3);
        QCOMPARE(seen, (QList<QUrl>{QUrl("lunaveo://a"), QUrl("lunaveo://b"), QUrl("lunaveo://c")}));

        links.open({QUrl(QStringLiteral("lunaveo://d"))});
        QCOMPARE(seen.size(), 4);
    }
};

QTEST_GUILESS_MAIN(TestAppLinks)
#include "tst_app_links.moc"
