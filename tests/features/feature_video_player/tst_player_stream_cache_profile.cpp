/*
 * Checks that applying a stream cache profile writes eleven mpv properties in a fixed order and
 * ends with one summary log line. A fake engine records the writes, so the tests can compare the
 * full list, refuse a single write or take the native player away. The last test sends a profile
 * to a real MediaEngine and reads some of the values back. LogCapture is created before each call
 * because the log is part of the expected result.
 */
#include "app/features/feature_video_player/domain/player_stream_cache_profile.h"
#include "platform/media_engine.h"
#include "platform/mpv_properties.h"
#include "tests/support/fake_player_engine.h"
#include "tests/support/log_capture.h"
#include "tests/support/run_task.h"

#include <QTest>

// Lets a whole profile be stored in a test table column and fetched again by QFETCH.
Q_DECLARE_METATYPE(PlayerStreamCacheProfile)

namespace {
// The first seven values are the same for every profile; only the last four come from the profile.
// The list is compared in order, so a property added or moved in the code under test has to be
// added or moved here too.
QList<FakePlayerEngine::Write> expectedWrites(const QString &forward, const QString &back, const QString &readahead,
                                              const QString &cache)
{
    return {
        {"cache", "yes"},
        {"demuxer-seekable-cache", "yes"},
        {"cache-pause-initial", "no"},
        {"cache-pause-wait", "1"},
        {"demuxer-lavf-probesize", "1048576"},
        {"demuxer-lavf-analyzeduration", "2.0"},
        {"network-timeout", "15"},
        {"demuxer-max-bytes", forward},
        {"demuxer-max-back-bytes", back},
        {"demuxer-readahead-secs", readahead},
        {"cache-secs", cache},
    };
}
}

class TestPlayerStreamCacheProfile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The four texts in "values" are forward bytes, back bytes, readahead seconds and cache
    // seconds, the order in which expectedWrites() takes them. The log shows the forward size in
    // MiB: 402653184 / 1048576 = 384.
    void profilesWriteElevenPropertiesInOrder_data()
    {
        QTest::addColumn<PlayerStreamCacheProfile>("profile");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("appliedLine");
        QTest::newRow("default") << PlayerStreamCacheProfile::defaultProfile()
                                 << QStringList{"402653184", "100663296", "600", "600"}
                                 << "🎬 [Cache] applied forward=384MB readahead=600s";
        QTest::newRow("battery saver") << PlayerStreamCacheProfile::batterySaver()
                                       << QStringList{"33554432", "16777216", "60", "60"}
                                       << "🎬 [Cache] applied forward=32MB readahead=60s";
        QTest::newRow("low data") << PlayerStreamCacheProfile::lowData()
                                  << QStringList{"16777216", "8388608", "30", "30"}
                                  << "🎬 [Cache] applied forward=16MB readahead=30s";
        // 576 MiB asked, held at the 512 MiB ceiling.
        QTest::newRow("high quality") << PlayerStreamCacheProfile::highQuality()
                                      << QStringList{"536870912", "125829120", "900", "900"}
                                      << "🎬 [Cache] applied forward=512MB readahead=900s";
        // The figure is whole MiB with the remainder dropped.
        QTest::newRow("odd size") << PlayerStreamCacheProfile{16777216 + 1048575, 1, 5, 7}
                                  << QStringList{"17825791", "1", "5", "7"}
                                  << "🎬 [Cache] applied forward=16MB readahead=5s";
    }
    void profilesWriteElevenPropertiesInOrder()
    {
        QFETCH(PlayerStreamCacheProfile, profile);
        QFETCH(QStringList, values);
        QFETCH(QString, appliedLine);
        FakePlayerEngine engine;
        LogCapture log;
        runTask(applyStreamCacheProfile(&engine, profile));
        QCOMPARE(engine.writes(), expectedWrites(values[0], values[1], values[2], values[3]));
        // Exactly one line: a write that succeeds logs nothing of its own.
        QCOMPARE(log.lines(), QStringList{appliedLine});
    }

    // One refused write neither stops the others nor the "applied" line.
    void refusedWriteDoesNotStopTheRest()
    {
        FakePlayerEngine engine;
        // The fake still records the refused write, which is why the full list of eleven is
        // expected below. The failure is logged at the moment of the write and so comes before the
        // summary.
        engine.failProperty(QStringLiteral("cache-pause-wait"), QStringLiteral("invalid value"));
        LogCapture log;
        runTask(applyStreamCacheProfile(&engine, PlayerStreamCacheProfile::lowData()));
        QCOMPARE(engine.writes(), expectedWrites("16777216", "8388608", "30", "30"));
        QCOMPARE(log.lines(), (QStringList{QStringLiteral("🎬 [mpv] setProperty(cache-pause-wait) failed: invalid value"),
                                           QStringLiteral("🎬 [Cache] applied forward=16MB readahead=30s")}));
    }

    void withoutNativePlayerElevenSkipsThenApplied()
    {
        FakePlayerEngine engine;
        engine.dropNativePlayer();
        LogCapture log;
        runTask(applyStreamCacheProfile(&engine, PlayerStreamCacheProfile::defaultProfile()));
        QVERIFY(engine.writes().isEmpty());
        const QStringList lines = log.lines();
        // Eleven skipped properties and the summary make twelve. The summary appears although
        // nothing was written, so it marks the end of the run and not that a player took the
        // values.
        QCOMPARE(lines.size(), 12);
        QCOMPARE(lines.filter(QStringLiteral(" — platform null")).size(), 11);
        QCOMPARE(lines.first(), QStringLiteral("🎬 [mpv] skip cache — platform null"));
        QCOMPARE(lines.last(), QStringLiteral("🎬 [Cache] applied forward=384MB readahead=600s"));
    }

    // libmpv itself takes all eleven writes.
    void realEngineTakesTheProfile()
    {
        // No video output and a null audio output let libmpv run on a machine without a display or
        // a sound device.
        MediaEngineOptions options;
        options.videoOutput = MediaEngineOptions::VideoOutput::None;
        options.audioOutput = QStringLiteral("null");
        MediaEngine engine(options);
        LogCapture log;
        runTask(applyStreamCacheProfile(&engine, PlayerStreamCacheProfile::highQuality()));
        // A refused or skipped property would add a line, so the summary standing alone shows that
        // all eleven writes went through.
        QCOMPARE(log.lines(), QStringList{QStringLiteral("🎬 [Cache] applied forward=512MB readahead=900s")});
        // Reading back shows the value mpv holds, here the forward size after the 512 MiB ceiling.
        QCOMPARE(runTask(getMpvProperty(&engine, QStringLiteral("demuxer-max-bytes"))), QStringLiteral("536870912"));
        QCOMPARE(runTask(getMpvProperty(&engine, QStringLiteral("demuxer-max-back-bytes"))), QStringLiteral("125829120"));
        // Compared as a number because mpv keeps this option as floating point and its text may
        // carry decimals.
        QCOMPARE(runTask(getMpvProperty(&engine, QStringLiteral("cache-secs"))).toDouble(), 900.0);
        QCOMPARE(runTask(getMpvProperty(&engine, QStringLiteral("cache-pause-initial"))), QStringLiteral("no"));
    }
};

// Runs on a QCoreApplication: these tests need an event loop but no window system.
QTEST_GUILESS_MAIN(TestPlayerStreamCacheProfile)
#include "tst_player_stream_cache_profile.moc"
