#include "platform/media_engine.h"
#include "platform/mpv_properties.h"
#include "tests/support/log_capture.h"
#include "tests/support/run_task.h"
#include "tests/support/sandbox.h"
#include "toolkit/async.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <optional>

namespace {
const QString kClip = QStringLiteral("/media/hls/demo/master.m3u8");
// The clip's length: a 6 s picture.
constexpr qint64 kClipMs = 6000;

// An engine without a picture and without sound: what these tests look at
// is the engine's own state.
std::unique_ptr<MediaEngine> quietEngine(const QString &caFile = QString())
{
    MediaEngineOptions options;
    options.videoOutput = MediaEngineOptions::VideoOutput::None;
    options.audioOutput = QStringLiteral("null");
    if (!caFile.isEmpty())
        options.tlsCaFile = caFile;
    return std::make_unique<MediaEngine>(options);
}

QStringList languages(const QList<PlayerTrack> &tracks)
{
    QStringList out;
    for (const PlayerTrack &track : tracks) {
        if (!track.isPseudo())
            out << track.language;
    }
    return out;
}

// Whether libmpv is among the libraries this process has mapped.
bool mediaEngineLibraryMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/libmpv.so");
}

PlayerTrack byLanguage(const QList<PlayerTrack> &tracks, const QString &language)
{
    for (const PlayerTrack &track : tracks) {
        if (track.language == language)
            return track;
    }
    return {};
}
}

// The media engine over real libmpv, on the sandbox's HLS clip (three video
// variants, audio "fa" and "en", a WebVTT rendition "fa" it leaves out).
class TestItMediaEngine : public QObject
{
    Q_OBJECT

    const Sandbox &sandbox = Sandbox::instance();
    QString clipUrl() const { return sandbox.url() + kClip; }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(sandbox.isRunning(), qPrintable(sandbox.error())); }

    // The program starts without libmpv and its chain of libraries; the
    // first engine loads it. Runs before any other test makes an engine.
    void libraryLoadsWithTheFirstEngine()
    {
        QVERIFY2(!mediaEngineLibraryMapped(), "libmpv was loaded before any engine was made");
        auto engine = quietEngine();
        QVERIFY(mediaEngineLibraryMapped());
        QVERIFY2(mediaEngineVersion().contains(QLatin1Char('.')), qPrintable(mediaEngineVersion()));
    }

    void opensAndPlays()
    {
        auto engine = quietEngine();
        QSignalSpy playing(engine.get(), &PlayerEngine::playingChanged);
        runTask(engine->open(clipUrl()));
        QTRY_VERIFY_WITH_TIMEOUT(engine->position() > 1000, 10000);
        QVERIFY(engine->playing());
        QCOMPARE(playing.first().first().toBool(), true);
        QVERIFY2(qAbs(engine->duration() - kClipMs) < 500, qPrintable(QString::number(engine->duration())));
        QCOMPARE(engine->videoHeight(), 360);  // decoded, though not shown

        const PlayerTracks tracks = engine->tracks();
        QCOMPARE(languages(tracks.audio), (QStringList{"fa", "en"}));
        // The WebVTT rendition is not offered: FFmpeg reads it only as an
        // experimental format, silent when chosen after the start and with
        // its cues early by the segments' timestamp offset.
        QCOMPARE(languages(tracks.subtitle), QStringList());
        QCOMPARE(tracks.video.size(), 2 + 3);  // "auto", "no" and the three variants
        QCOMPARE(tracks.audio.first(), PlayerTrack::autoTrack());
        QCOMPARE(tracks.audio.at(1), PlayerTrack::noTrack());
        QCOMPARE(engine->selectedTracks().audio.language, QStringLiteral("fa"));
        QVERIFY(engine->selectedTracks().subtitle.isNo());
    }

    void pauseSeekAndTracks()
    {
        auto engine = quietEngine();
        runTask(engine->open(clipUrl(), false));
        QTRY_VERIFY_WITH_TIMEOUT(engine->duration() > 0, 10000);
        QVERIFY(!engine->playing());
        QCOMPARE(engine->position(), 0);

        runTask(engine->seek(3500));
        QTRY_VERIFY_WITH_TIMEOUT(engine->position() >= 3400, 15000);
        QVERIFY(!engine->playing());

        runTask(engine->selectAudioTrack(byLanguage(engine->tracks().audio, QStringLiteral("en"))));
        QTRY_COMPARE_WITH_TIMEOUT(engine->selectedTracks().audio.language, QStringLiteral("en"), 15000);

        runTask(engine->play());
        QTRY_VERIFY_WITH_TIMEOUT(engine->playing(), 15000);

        runTask(engine->setRate(1.5));
        runTask(engine->setVolume(140));
        QTRY_COMPARE_WITH_TIMEOUT(engine->rate(), 1.5, 15000);
        QTRY_COMPARE_WITH_TIMEOUT(engine->volume(), 100.0, 15000);

        runTask(engine->playOrPause());
        QTRY_VERIFY_WITH_TIMEOUT(!engine->playing(), 15000);
    }

    // keep-open: the finished clip stays loaded, so playing again starts over.
    void completesAndReplays()
    {
        auto engine = quietEngine();
        QSignalSpy completed(engine.get(), &PlayerEngine::playbackCompleted);
        runTask(engine->open(clipUrl()));
        QTRY_VERIFY_WITH_TIMEOUT(engine->duration() > 0, 10000);
        runTask(engine->seek(kClipMs - 1500));
        QTRY_COMPARE_WITH_TIMEOUT(completed.size(), 1, 10000);
        QVERIFY(engine->completed());
        QTRY_VERIFY_WITH_TIMEOUT(!engine->playing(), 15000);
        QVERIFY(engine->duration() > 0);

        runTask(engine->play());
        QTRY_VERIFY_WITH_TIMEOUT(engine->playing() && !engine->completed(), 15000);
        QVERIFY2(engine->position() < kClipMs - 1500, qPrintable(QString::number(engine->position())));
    }

    // A subtitle made of text is known by the id the engine gives it.
    void dataSubtitleTrack()
    {
        auto engine = quietEngine();
        runTask(engine->open(clipUrl(), false));
        QTRY_VERIFY_WITH_TIMEOUT(engine->duration() > 0, 10000);
        const QString text = QStringLiteral("1\n00:00:00,000 --> 00:00:05,000\nزیرنویس آزمایشی\n");
        const PlayerTrack track = runTask(engine->addDataSubtitleTrack(text, QStringLiteral("demo.srt"), QStringLiteral("fa")));
        QVERIFY(!track.id.isEmpty());
        QVERIFY(track.id != text);
        QCOMPARE(track.title, QStringLiteral("demo.srt"));
        QCOMPARE(track.language, QStringLiteral("fa"));
        QVERIFY(track.external);
        QTRY_VERIFY_WITH_TIMEOUT(engine->tracks().subtitle.contains(track), 15000);
        QVERIFY(engine->selectedTracks().subtitle.isNo());  // added, not selected

        runTask(engine->selectSubtitleTrack(track));
        runTask(engine->play());
        QTRY_COMPARE_WITH_TIMEOUT(engine->subtitleText(), QStringLiteral("زیرنویس آزمایشی"), 15000);
    }

    void stopAndDispose()
    {
        auto engine = quietEngine();
        runTask(engine->open(clipUrl()));
        QTRY_VERIFY_WITH_TIMEOUT(engine->position() > 0, 10000);
        runTask(engine->stop());
        QTRY_VERIFY_WITH_TIMEOUT(!engine->playing() && engine->position() == 0 && engine->duration() == 0, 15000);
        QVERIFY(engine->hasNativePlayer());

        // Reused for another source after a stop.
        runTask(engine->open(clipUrl()));
        QTRY_VERIFY_WITH_TIMEOUT(engine->position() > 0, 10000);

        runTask(engine->dispose());
        QVERIFY(!engine->hasNativePlayer());
        QVERIFY(!engine->playing());
        // Operations after disposal do nothing; opening refuses.
        runTask(engine->play());
        runTask(engine->seek(1000));
        QVERIFY_THROWS_EXCEPTION(PlayerEngineError, runTask(engine->open(clipUrl())));
        LogCapture log;
        QCOMPARE(runTask(getMpvProperty(engine.get(), QStringLiteral("editions"))), QString());
        QVERIFY(log.lines().isEmpty());
        runTask(engine->dispose());  // a second disposal is harmless
    }

    // Properties by name on the real engine: a profile's writes read back,
    // and a refusal carries libmpv's own text.
    void propertiesByName()
    {
        auto engine = quietEngine();
        QVERIFY(runTask(setMpvProperty(engine.get(), QStringLiteral("demuxer-readahead-secs"), QStringLiteral("900"))));
        QVERIFY(runTask(setMpvProperty(engine.get(), QStringLiteral("cache-pause-initial"), QStringLiteral("no"))));
        QCOMPARE(runTask(getMpvProperty(engine.get(), QStringLiteral("cache-pause-initial"))), QStringLiteral("no"));
        QCOMPARE(runTask(getMpvProperty(engine.get(), QStringLiteral("demuxer-readahead-secs"))).toDouble(), 900.0);
        // Created with the 384 MiB buffer both ways.
        QCOMPARE(runTask(getMpvProperty(engine.get(), QStringLiteral("demuxer-max-bytes"))), QStringLiteral("402653184"));
        QCOMPARE(runTask(getMpvProperty(engine.get(), QStringLiteral("demuxer-max-back-bytes"))), QStringLiteral("402653184"));
        QCOMPARE(runTask(getMpvProperty(engine.get(), QStringLiteral("keep-open"))), QStringLiteral("yes"));
        QCOMPARE(runTask(getMpvProperty(engine.get(), QStringLiteral("tls-verify"))), QStringLiteral("yes"));
        QCOMPARE(runTask(getMpvProperty(engine.get(), QStringLiteral("demuxer-lavf-o"))),
                 QStringLiteral("protocol_whitelist=udp,rtp,tcp,tls,data,file,http,https,crypto"));

        LogCapture log;
        QVERIFY(!runTask(setMpvProperty(engine.get(), QStringLiteral("no-such-property"), QStringLiteral("1"))));
        QCOMPARE(log.lines(), QStringList{QStringLiteral("🎬 [mpv] setProperty(no-such-property) failed: property not found")});
        log.clear();
        QCOMPARE(runTask(getMpvProperty(engine.get(), QStringLiteral("no-such-property"))), QString());
        QCOMPARE(log.lines(), QStringList{QStringLiteral("🎬 [mpv] getProperty(no-such-property) failed: property not found")});
    }

    // Each answer reaches its own caller, and a request's reply is let go
    // only once both the engine and the caller are done with it: many
    // requests in a row, and several in flight at once. (A reply freed one
    // share too early was reported by the address sanitizer at the first
    // answer, and corrupted the heap now and then without it.)
    void answersInARowAndAtOnce()
    {
        auto engine = quietEngine();
        for (int i = 0; i < 100; ++i) {
            runTask(engine->writeProperty(QStringLiteral("volume"), QString::number(i)));
            QCOMPARE(runTask(engine->readProperty(QStringLiteral("volume"))).toDouble(), double(i));
        }
        QCoro::Task<> speed = engine->writeProperty(QStringLiteral("speed"), QStringLiteral("1.5"));
        QCoro::Task<> volume = engine->writeProperty(QStringLiteral("volume"), QStringLiteral("7"));
        QCoro::Task<QVariant> readSpeed = engine->readProperty(QStringLiteral("speed"));
        runTask(std::move(speed));
        runTask(std::move(volume));
        QCOMPARE(runTask(std::move(readSpeed)).toDouble(), 1.5);
        QCOMPARE(runTask(engine->readProperty(QStringLiteral("volume"))).toDouble(), 7.0);
    }

    // A stream that cannot be opened is reported, and libmpv's error lines
    // reach the log without the address's query (tokens travel there).
    void failedOpenIsReportedWithoutTheQuery()
    {
        auto engine = quietEngine();
        QSignalSpy failed(engine.get(), &PlayerEngine::playbackError);
        LogCapture log;
        runTask(engine->open(sandbox.url() + QStringLiteral("/media/hls/missing/master.m3u8?token=secret-playback-token")));
        QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 10000);
        QVERIFY(!engine->playing());
        QVERIFY(!log.matching(QStringLiteral("🎬 [mpv] ")).isEmpty());
        QVERIFY2(log.matching(QStringLiteral("secret-playback-token")).isEmpty(), qPrintable(log.lines().join('\n')));
    }

    // Stream downloads check the server's certificate against the CA file.
    void tlsVerification_data()
    {
        QTest::addColumn<bool>("trustTestCa");
        QTest::newRow("test CA trusted") << true;
        QTest::newRow("system bundle only") << false;
    }
    void tlsVerification()
    {
        QFETCH(bool, trustTestCa);
        auto engine = quietEngine(trustTestCa ? sandbox.caPath() : MediaEngineOptions::systemCaBundle());
        QSignalSpy failed(engine.get(), &PlayerEngine::playbackError);
        runTask(engine->open(sandbox.httpsUrl() + kClip));
        if (trustTestCa) {
            QTRY_VERIFY_WITH_TIMEOUT(engine->position() > 500, 10000);
            QVERIFY(failed.isEmpty());
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 10000);
            QCOMPARE(engine->position(), 0);
        }
    }

    // Made for a surface that never comes, the engine waits for it only so
    // long, then plays without a picture.
    void openWaitsForASurfaceOnlySoLong()
    {
        MediaEngineOptions options;
        options.audioOutput = QStringLiteral("null");
        options.renderContextWaitMs = 300;
        MediaEngine engine(options);
        QVERIFY(!engine.renderContextAttached());
        LogCapture log;
        runTask(engine.open(clipUrl()));
        QCOMPARE(log.matching(QStringLiteral("no video surface attached")).size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(engine.position() > 500, 10000);
    }

    // A surface that comes and goes and comes again while the engine waits
    // for it resumes the open once; the later changes reach nobody.
    void surfaceFlickeringWhileOpeningResumesOnce()
    {
        MediaEngineOptions options;
        options.audioOutput = QStringLiteral("null");
        options.renderContextWaitMs = 5000;
        auto engine = std::make_unique<MediaEngine>(options);
        // Shared with the open, which may outlive a step that failed.
        const auto opened = std::make_shared<bool>(false);
        startDetached([](MediaEngine *e, QString url, std::shared_ptr<bool> done) -> QCoro::Task<> {
            co_await e->open(url);
            *done = true;
        }(engine.get(), clipUrl(), opened), QStringLiteral("open"));
        QVERIFY(!*opened);
        engine->setRenderContextAttached(true);
        engine->setRenderContextAttached(false);
        engine->setRenderContextAttached(true);
        QTRY_VERIFY_WITH_TIMEOUT(*opened, 15000);
        // Whatever was queued for the wait runs now and touches nothing.
        QCoreApplication::processEvents();
        engine->setRenderContextAttached(false);
        QCoreApplication::processEvents();
    }

    // An engine closed while an open waits for its surface ends the open
    // with an error instead of leaving it waiting.
    void closingWhileWaitingForTheSurfaceEndsTheOpen()
    {
        MediaEngineOptions options;
        options.audioOutput = QStringLiteral("null");
        options.renderContextWaitMs = 60000;
        auto engine = std::make_unique<MediaEngine>(options);
        // The open's error, once it ended; shared with the open.
        const auto ended = std::make_shared<std::optional<QString>>();
        startDetached([](MediaEngine *e, QString url, std::shared_ptr<std::optional<QString>> error) -> QCoro::Task<> {
            try {
                co_await e->open(url);
                *error = QString();
            } catch (const std::exception &failure) {
                *error = QString::fromUtf8(failure.what());
            }
        }(engine.get(), clipUrl(), ended), QStringLiteral("open"));
        engine.reset();
        QTRY_VERIFY_WITH_TIMEOUT(ended->has_value(), 15000);
        QVERIFY2(ended->value().contains(QStringLiteral("disposed")), qPrintable(ended->value()));
    }
};

QTEST_GUILESS_MAIN(TestItMediaEngine)
#include "tst_it_media_engine.moc"
