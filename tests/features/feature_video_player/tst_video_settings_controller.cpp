/*
 * Checks what a settings controller makes of the saved record and what its setters send out. The
 * tests put values into an in-memory key-value store, build a controller and compare its public
 * fields. No load call is made, so a record has to be written before the controller is
 * constructed. One test goes the other way: setters run against a fake player engine, and a second
 * controller then shows what was saved.
 */
#include "app/features/feature_video_player/presentation/video_settings_controller.h"
#include "platform/key_value_store.h"
#include "tests/support/fake_player_engine.h"
#include "tests/support/test_services.h"

#include <QTest>

namespace {
// Looked up on each call, so no test keeps a reference across the container reset in init().
KeyValueStore &container() { return KeyValueStore::container(QStringLiteral("video_settings")); }
}

class TestVideoSettingsController : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest runs this before each test function and before each data row, so a record written by
    // one row cannot reach the next.
    void init()
    {
        KeyValueStore::instance().resetForTest();
        KeyValueStore::instance().initInMemory();
        KeyValueStore::resetContainersForTest();
        installCoreServices();
    }

    void nothingStored()
    {
        VideoSettingsController settings;
        QVERIFY(settings.subtitleEnabled);
        QCOMPARE(settings.subtitleFontSize, 18.0);
        QCOMPARE(settings.subtitleColor, QColor(255, 255, 255, 255));
        // The pixel formula used in the rows below gives the same fraction for 100: (100 - 24) /
        // 276, about 0.275.
        QCOMPARE(settings.subtitleVerticalPosition, 76.0 / 276.0);
        QCOMPARE(settings.playbackSpeed, 1.0);
        QCOMPARE(settings.volume, 1.0);
        QVERIFY(settings.subtitleOutline && settings.subtitleShadow);
        QCOMPARE(settings.subtitleEncoding, SubtitleEncoding::auto_);
        QCOMPARE(settings.performanceMode, PlayerPerformanceMode::auto_);
    }

    // The "field" column names the controller property to compare, since several keys can feed one
    // property.
    void storedRecord_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("premium");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("expected");
        // 1.0 is the highest value still read as a fraction; anything above it counts as pixels.
        QTest::newRow("position 1.0") << "subtitle_vertical_position" << QVariant(1.0) << false << "position" << QVariant(1.0);
        // As pixels, (1.5 - 24) / 276 is negative, so the position stops at 0.
        QTest::newRow("position 1.5 as pixels") << "subtitle_vertical_position" << QVariant(1.5) << false << "position" << QVariant(0.0);
        QTest::newRow("position 150") << "subtitle_vertical_position" << QVariant(150.0) << false << "position"
                                      << QVariant((150.0 - 24) / 276);
        // The older key is in pixels too: (400 - 24) / 276 is about 1.36, cut to 1.
        QTest::newRow("legacy padding 400") << "subtitle_bottom_padding" << QVariant(400.0) << false << "position" << QVariant(1.0);
        QTest::newRow("speed 2.5 free") << "playback_speed" << QVariant(2.5) << false << "speed" << QVariant(2.0);
        QTest::newRow("speed 2.5 premium") << "playback_speed" << QVariant(2.5) << true << "speed" << QVariant(2.5);
        // Speeds between the offered steps are moved to one of them, here 1.3 to 1.25.
        QTest::newRow("speed 1.3") << "playback_speed" << QVariant(1.3) << false << "speed" << QVariant(1.25);
        QTest::newRow("speed 0.1") << "playback_speed" << QVariant(0.1) << false << "speed" << QVariant(0.25);
        // Loading keeps an offset beyond 15, although the setter limits new ones to that range.
        QTest::newRow("sync 20 kept") << "subtitle_sync_offset" << QVariant(20.0) << false << "sync" << QVariant(20.0);
        // The colour is one ARGB number: alpha FF, red FF, green FF, blue 00. It needs qint64
        // because it does not fit a signed 32-bit int.
        QTest::newRow("yellow") << "subtitle_color" << QVariant(qint64(0xFFFFFF00)) << false << "colour"
                                << QVariant(QColor(255, 255, 0, 255));
        QTest::newRow("unknown encoding") << "subtitle_encoding" << QVariant(QStringLiteral("latin9")) << false
                                          << "encoding" << QVariant(int(SubtitleEncoding::auto_));
        QTest::newRow("persian") << "subtitle_encoding" << QVariant(QStringLiteral("persian")) << false << "encoding"
                                 << QVariant(int(SubtitleEncoding::persian));
        QTest::newRow("unknown mode") << "performance_mode" << QVariant(QStringLiteral("turbo")) << false << "mode"
                                      << QVariant(int(PlayerPerformanceMode::auto_));
    }
    void storedRecord()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, stored);
        QFETCH(bool, premium);
        QFETCH(QString, field);
        QFETCH(QVariant, expected);
        // The premium flag lives in the main store, not in the settings container, and must be
        // there before the controller is built.
        if (premium) {
            KeyValueStore::instance().write(QStringLiteral("is_premium"), true);
        }
        container().write(key, stored);
        VideoSettingsController settings;
        // A new field name needs its own branch, as whatever matches none is compared as the
        // performance mode.
        if (field == QLatin1String("position"))
            QCOMPARE(settings.subtitleVerticalPosition, expected.toDouble());
        else if (field == QLatin1String("speed"))
            QCOMPARE(settings.playbackSpeed, expected.toDouble());
        else if (field == QLatin1String("sync"))
            QCOMPARE(settings.subtitleSyncOffset, expected.toDouble());
        else if (field == QLatin1String("colour"))
            QCOMPARE(settings.subtitleColor, expected.value<QColor>());
        else if (field == QLatin1String("encoding"))
            QCOMPARE(int(settings.subtitleEncoding), expected.toInt());
        else
            QCOMPARE(int(settings.performanceMode), expected.toInt());
    }

    // Setters clamp, reach the engine and save; outline and shadow are never
    // part of the record.
    void settersApplyAndSave()
    {
        // Declared before the controller, so the engine is destroyed after it.
        FakePlayerEngine engine;
        VideoSettingsController settings;
        settings.attachPlayer(&engine);
        settings.setSubtitleSyncOffset(-20);
        QCOMPARE(settings.subtitleSyncOffset, -15.0);
        // Writing the field directly skips the setter; adding 0.1 would give 15.05, which is held
        // at 15.
        settings.subtitleSyncOffset = 14.95;
        settings.adjustSubtitleSync(0.1);
        QCOMPARE(settings.subtitleSyncOffset, 15.0);
        // The store keeps the fraction while the engine gets a percentage: 0.4 becomes "volume
        // 40".
        settings.setVolume(0.4);
        QCOMPARE(container().read(QStringLiteral("volume")), QVariant(0.4));
        settings.setSubtitleShadow(false);
        settings.setSubtitlesEnabled(false);
        // Lets queued work run before the engine's record is examined.
        QCoreApplication::processEvents();
        QVERIFY(engine.calls().contains(QStringLiteral("volume 40")));
        QVERIFY(engine.calls().contains(QStringLiteral("sid no")));
        // The offset was set more than once, so the search accepts "15.0" anywhere among the
        // writes.
        bool delay = false;
        for (const auto &w : engine.writes())
            delay = delay || (w.name == QLatin1String("sub-delay") && w.value == QLatin1String("15.0"));
        QVERIFY(delay);

        // A fresh controller sees only what was saved: the shadow is back on, while the disabled
        // subtitles and the offset remain.
        VideoSettingsController next;
        QVERIFY(next.subtitleShadow);
        QVERIFY(!next.subtitleEnabled);
        QCOMPARE(next.subtitleSyncOffset, 15.0);
    }

    void highQualityProfileIsCut()
    {
        const PlayerStreamCacheProfile profile = highQualityCacheProfile();
        // 512 * 1024 * 1024, that is 512 MiB; the back buffer below is 120 MiB.
        QCOMPARE(profile.forwardBytes, qint64(536870912));
        QCOMPARE(profile.backBytes, qint64(125829120));
        QCOMPARE(profile.readaheadSecs, 900);
    }
};

// The moc output is included below because the Q_OBJECT class is defined in this .cpp itself.
QTEST_MAIN(TestVideoSettingsController)
#include "tst_video_settings_controller.moc"
