/*
 * Drives setMpvProperty and getMpvProperty against a fake engine and checks both what the caller
 * gets and what is logged. Each test prepares its engine first, starts the log capture after that,
 * so that only lines from the access itself count, and then runs the task to its end with runTask.
 */
#include "platform/mpv_properties.h"
#include "tests/support/fake_player_engine.h"
#include "tests/support/log_capture.h"
#include "tests/support/run_task.h"

#include <QTest>

// Property access by name never throws: a missing native player, a refusal
// of the engine and an answer that is not text all end in false or empty
// text, with the log lines the support staff search for.
class TestMpvProperties : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writeReachesTheEngine()
    {
        FakePlayerEngine engine;
        LogCapture log;
        QVERIFY(runTask(setMpvProperty(&engine, QStringLiteral("sub-delay"), QStringLiteral("1.5"))));
        QCOMPARE(engine.writes(), (QList<FakePlayerEngine::Write>{{"sub-delay", "1.5"}}));
        QVERIFY(log.matching(QStringLiteral("[mpv]")).isEmpty());
    }

    void refusedWriteIsFalseAndLogged()
    {
        FakePlayerEngine engine;
        engine.failProperty(QStringLiteral("hls-bitrate"), QStringLiteral("property not found"));
        LogCapture log;
        QVERIFY(!runTask(setMpvProperty(&engine, QStringLiteral("hls-bitrate"), QStringLiteral("max"))));
        // Comparing the whole list proves that there is exactly one line, and that it carries the
        // engine's own reason after "failed: ".
        QCOMPARE(log.lines(), QStringList{QStringLiteral("🎬 [mpv] setProperty(hls-bitrate) failed: property not found")});
    }

    void writeWithoutNativePlayerIsSkipped()
    {
        FakePlayerEngine engine;
        engine.dropNativePlayer();
        LogCapture log;
        QVERIFY(!runTask(setMpvProperty(&engine, QStringLiteral("hwdec"), QStringLiteral("auto"))));
        // The skip comes before the engine is asked to write, so nothing is recorded there.
        QVERIFY(engine.writes().isEmpty());
        QCOMPARE(log.lines(), QStringList{QStringLiteral("🎬 [mpv] skip hwdec — platform null")});

        QVERIFY(!runTask(setMpvProperty(nullptr, QStringLiteral("hwdec"), QStringLiteral("auto"))));
    }

    void reads_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<bool>("native");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("logLine");
        QTest::newRow("text") << QVariant(QStringLiteral("2")) << QString() << true << "2" << QString();
        // A stored number 2 is not converted to "2": the answer is empty and, unlike a refusal,
        // leaves no log line.
        QTest::newRow("not text") << QVariant(qint64(2)) << QString() << true << "" << QString();
        QTest::newRow("refused") << QVariant() << "property unavailable" << true << ""
                                 << "🎬 [mpv] getProperty(editions) failed: property unavailable";
        // The value is stored, so the empty answer can only come from the dropped player. A read
        // stays silent here, where a write logs a skip line.
        QTest::newRow("no native player, no line") << QVariant(QStringLiteral("2")) << QString() << false << ""
                                                   << QString();
    }
    void reads()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, failure);
        QFETCH(bool, native);
        QFETCH(QString, answer);
        QFETCH(QString, logLine);
        FakePlayerEngine engine;
        engine.setPropertyValue(QStringLiteral("editions"), stored);
        // An empty failure text in the row means that the engine does not refuse.
        if (!failure.isEmpty())
            engine.failProperty(QStringLiteral("editions"), failure);
        if (!native)
            engine.dropNativePlayer();
        LogCapture log;
        QCOMPARE(runTask(getMpvProperty(&engine, QStringLiteral("editions"))), answer);
        // An empty logLine stands for no lines at all; a list holding one empty string would not
        // equal an empty list.
        QCOMPARE(log.lines(), logLine.isEmpty() ? QStringList() : QStringList{logLine});
    }
};

QTEST_GUILESS_MAIN(TestMpvProperties)
#include "tst_mpv_properties.moc"
