#include "app/features/feature_video_player/presentation/video_settings_controller.h"
#include "platform/media_engine.h"
#include "platform/mpv_properties.h"
#include "platform/key_value_store.h"
#include "tests/support/run_task.h"
#include "tests/support/test_services.h"

#include <QFile>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {
const QString kCue = QStringLiteral("Cue one");

struct Sample
{
    qint64 positionMs;
    QString engineText;
    QString overlayCue;
};
}

// The app draws subtitles itself: the engine's own drawing is off, and the
// overlay shows the engine's current lines. This plays a generated clip with
// one cue from 1.0 to 2.0 s through real libmpv and looks at what the engine
// and the overlay hold at every position the engine reports.
class TestPlayerSubtitleCues : public QObject
{
    Q_OBJECT

    QTemporaryDir m_media;
    QQmlEngine m_qml;

    QString clipPath() const { return m_media.filePath(QStringLiteral("clip.mp4")); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_media.isValid());
        const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
        QVERIFY2(!ffmpeg.isEmpty(), "ffmpeg is needed to make the clip");
        QProcess encode;
        encode.start(ffmpeg, {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=160x90:rate=25", "-t", "4",
                              "-pix_fmt", "yuv420p", "-c:v", "libx264", "-preset", "ultrafast", clipPath()});
        QVERIFY(encode.waitForFinished(60000));
        QVERIFY2(encode.exitCode() == 0, encode.readAllStandardError().constData());
        m_qml.addImportPath(QStringLiteral("qrc:/"));
    }

    void init()
    {
        KeyValueStore::instance().resetForTest();
        KeyValueStore::instance().initInMemory();
        KeyValueStore::resetContainersForTest();
        installCoreServices();
    }

    // The viewer's sync offset goes to the engine as "sub-delay" and moves
    // the cue by as much.
    void cueFollowsThePosition_data()
    {
        QTest::addColumn<double>("syncOffset");
        QTest::addColumn<qint64>("cueStartMs");
        QTest::newRow("in sync") << 0.0 << qint64(1000);
        QTest::newRow("one second late") << 1.0 << qint64(2000);
    }
    void cueFollowsThePosition()
    {
        QFETCH(double, syncOffset);
        QFETCH(qint64, cueStartMs);
        const qint64 cueEndMs = cueStartMs + 1000;

        MediaEngineOptions options;
        options.videoOutput = MediaEngineOptions::VideoOutput::None;
        options.audioOutput = QStringLiteral("null");
        MediaEngine engine(options);
        runTask(engine.open(clipPath(), false));
        QTRY_VERIFY_WITH_TIMEOUT(engine.duration() > 3000, 10000);
        QCOMPARE(runTask(getMpvProperty(&engine, QStringLiteral("sub-visibility"))), QStringLiteral("no"));

        VideoSettingsController settings;
        settings.attachPlayer(&engine);
        const QString srt = QStringLiteral("1\n00:00:01,000 --> 00:00:02,000\n") + kCue + QStringLiteral("\n\n");
        const PlayerTrack track = runTask(dataSubtitleTrack(&engine, srt, QStringLiteral("cue.srt")));
        settings.selectSubtitleTrack(track);
        settings.setSubtitleSyncOffset(syncOffset);
        QTRY_COMPARE_WITH_TIMEOUT(engine.selectedTracks().subtitle.id, track.id, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(runTask(getMpvProperty(&engine, QStringLiteral("sub-delay"))).toDouble(), syncOffset,
                                  5000);

        QQmlComponent component(&m_qml, QUrl(QStringLiteral("qrc:/Lunaveo/qml/PlayerSubtitleOverlay.qml")));
        std::unique_ptr<QObject> overlay(component.createWithInitialProperties(
            {{QStringLiteral("engine"), QVariant::fromValue<QObject *>(&engine)},
             {QStringLiteral("settings"), QVariant::fromValue<QObject *>(&settings)}}));
        QVERIFY2(overlay, qPrintable(component.errorString()));

        QList<Sample> samples;
        // Gone before the samples, and the connection with it: the engine
        // outlives both.
        QObject sampler;
        connect(&engine, &PlayerEngine::positionChanged, &sampler, [&] {
            samples.append({engine.position(), engine.subtitleText(), overlay->property("cue").toString()});
        });
        runTask(engine.play());
        QTRY_VERIFY_WITH_TIMEOUT(engine.completed(), 20000);

        // A position and the text of the frame it belongs to may arrive one
        // event apart: the edges of the cue are left out by a margin.
        constexpr qint64 margin = 150;
        int inside = 0;
        int outside = 0;
        for (const Sample &sample : std::as_const(samples)) {
            const qint64 at = sample.positionMs;
            QString expected;
            if (at >= cueStartMs + margin && at <= cueEndMs - margin) {
                expected = kCue;
                ++inside;
            } else if (at <= cueStartMs - margin || at >= cueEndMs + margin) {
                ++outside;
            } else {
                continue;
            }
            const QString where = QStringLiteral("at %1 ms").arg(at);
            QVERIFY2(sample.engineText == expected, qPrintable(where + QStringLiteral(": ") + sample.engineText));
            QVERIFY2(sample.overlayCue == expected, qPrintable(where + QStringLiteral(": ") + sample.overlayCue));
        }
        QVERIFY2(inside >= 3 && outside >= 3, qPrintable(QStringLiteral("%1 inside, %2 outside").arg(inside).arg(outside)));
    }
};

QTEST_MAIN(TestPlayerSubtitleCues)
#include "tst_player_subtitle_cues.moc"
