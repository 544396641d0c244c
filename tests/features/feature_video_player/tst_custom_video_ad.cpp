#include "app/core/services/seams_messages.h"
#include "app/features/feature_video_player/domain/video_ad_analytics_service.h"
#include "app/features/feature_video_player/presentation/custom_video_ad_view_state.h"
#include "app/features/feature_video_player/presentation/player_engine_factory.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_player_engine.h"
#include "tests/support/log_capture.h"
#include "tests/support/player_test_doubles.h"
#include "tests/support/recording_launcher.h"
#include "tests/support/test_services.h"

#include <QSignalSpy>
#include <QTest>

namespace {
// The events the ad reports, with the session they name.
class RecordedAdEvents : public VideoAdAnalyticsService
{
public:
    QStringList events;
    QList<std::optional<QString>> sessions;
    void trackEvent(const VideoAdConfig &, const QString &event, const std::optional<QString> &sessionId) override
    {
        events << event;
        sessions << sessionId;
    }
};

// Hands out fake engines and keeps the options the ad asked for.
class OptionsFactory : public PlayerEngineFactory
{
public:
    std::optional<MediaEngineOptions> options;
    QPointer<FakePlayerEngine> last;
    PlayerEngine *create() override { return last = new FakePlayerEngine; }
    PlayerEngine *createWith(const MediaEngineOptions &given) override
    {
        options = given;
        return create();
    }
};

QVariantMap adJson(qint64 skipOffset = 5, const QString &clickUrl = QString(), const QString &videoUrl = QStringLiteral("http://127.0.0.1:9/ad.mp4"))
{
    QVariantMap ad{{QStringLiteral("campaign_id"), QStringLiteral("cmp_1")},
                   {QStringLiteral("title"), QStringLiteral("جشنواره")},
                   {QStringLiteral("video_url"), videoUrl},
                   {QStringLiteral("skip_offset_sec"), skipOffset}};
    if (!clickUrl.isEmpty())
        ad.insert(QStringLiteral("click_url"), clickUrl);
    return ad;
}
} // namespace

// The custom ad's state with the scriptable engine and the fake clock: the
// countdown, the events by position, the one end, the link and the engine's
// release.
class TestCustomVideoAd : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeClock> m_clock;
    std::shared_ptr<RecordedAdEvents> m_events;
    std::shared_ptr<OptionsFactory> m_engines;
    std::unique_ptr<CustomVideoAdViewState> m_ad;
    std::unique_ptr<QSignalSpy> m_finished;

    CustomVideoAdViewState &startAd(const QVariantMap &json, const QString &session = QStringLiteral("ps_1"))
    {
        m_ad = std::make_unique<CustomVideoAdViewState>();
        m_finished = std::make_unique<QSignalSpy>(m_ad.get(), &CustomVideoAdViewState::finished);
        m_ad->setAdConfig(json);
        m_ad->setSessionId(session);
        m_ad->start();
        return *m_ad;
    }
    FakePlayerEngine &engine() { return *m_engines->last; }
    void at(qint64 positionMs, qint64 durationMs = 10000)
    {
        engine().reportDurationMs(durationMs);
        engine().reportPositionMs(positionMs);
    }

private Q_SLOTS:
    void init()
    {
        startPlayerTestWorld();
        m_clock = std::make_unique<FakeClock>();
        m_events = std::make_shared<RecordedAdEvents>();
        locator().put<VideoAdAnalyticsService>(m_events);
        m_engines = std::make_shared<OptionsFactory>();
        locator().put<PlayerEngineFactory>(m_engines);
    }
    void cleanup()
    {
        m_finished.reset();
        m_ad.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_clock.reset();
    }

    // Its own engine with a 10 MiB buffer, opened on the ad and playing;
    // the impression first.
    void opensItsOwnEngine()
    {
        startAd(adJson());
        QVERIFY(m_engines->options);
        QCOMPARE(m_engines->options->bufferSizeBytes, 10485760);
        QCOMPARE(m_engines->options->logLevel, QStringLiteral("error"));
        QCOMPARE(m_engines->options->protocolWhitelist.join(QLatin1Char(',')),
                 QStringLiteral("udp,rtp,tcp,tls,data,file,http,https,crypto"));
        QCOMPARE(m_ad->engine(), &engine());
        QCOMPARE(engine().calls().first(), QStringLiteral("open http://127.0.0.1:9/ad.mp4 play"));
        QCOMPARE(m_events->events, QStringList{"impression"});
        QCOMPARE(m_events->sessions.first(), std::optional<QString>(QStringLiteral("ps_1")));
    }

    // The countdown falls with the whole seconds played, then skipping is
    // allowed; an offset below 1 allows it at once.
    void skipCountdown_data()
    {
        QTest::addColumn<qint64>("offset");
        QTest::addColumn<QList<qint64>>("positions");
        QTest::addColumn<QList<int>>("seconds");
        QTest::addColumn<QList<bool>>("canSkip");
        QTest::newRow("five") << qint64(5) << QList<qint64>{0, 1000, 2500, 3999, 4999, 5000}
                              << QList<int>{5, 4, 3, 2, 1, 0} << QList<bool>{false, false, false, false, false, true};
        QTest::newRow("none") << qint64(0) << QList<qint64>{0, 300} << QList<int>{0, 0} << QList<bool>{true, true};
    }
    void skipCountdown()
    {
        QFETCH(qint64, offset);
        QFETCH(QList<qint64>, positions);
        QFETCH(QList<int>, seconds);
        QFETCH(QList<bool>, canSkip);
        startAd(adJson(offset));
        QCOMPARE(m_ad->canSkip(), offset < 1);
        for (int i = 0; i < positions.size(); ++i) {
            at(positions.at(i));
            QCOMPARE(m_ad->secondsToSkip(), seconds.at(i));
            QCOMPARE(m_ad->canSkip(), canSkip.at(i));
        }
        if (offset == 5) {
            at(1000);
            QCOMPARE(m_ad->countdownText(), QStringLiteral("امکان رد کردن تا ۴ ثانیه دیگر"));
        }
    }

    // "start" comes with the first report past 200 ms and stops the load
    // guard; a jump over several quartiles reports each of them at once.
    void startAndQuartiles()
    {
        startAd(adJson());
        at(150);
        QCOMPARE(m_events->events, QStringList{"impression"});
        QVERIFY(m_ad->loadTimerActive());
        at(250);
        QCOMPARE(m_events->events, (QStringList{"impression", "start"}));
        QVERIFY(!m_ad->loadTimerActive());
        at(2000);
        QCOMPARE(m_events->events.last(), QStringLiteral("start"));
        at(8000);
        QCOMPARE(m_events->events, (QStringList{"impression", "start", "first_quartile", "midpoint", "third_quartile"}));
        QCOMPARE(m_ad->progress(), 0.8);
        at(9000);
        QCOMPARE(m_events->events.size(), 5);
        // A duration under a second reports no quartile.
        startAd(adJson());
        at(600, 900);
        QCOMPARE(m_events->events.mid(5), (QStringList{"impression", "start"}));
    }

    // The end comes once: a skip reports "skip" and nothing after it; two
    // completions report one "complete".
    void finishesOnce()
    {
        startAd(adJson(0));
        at(6000);
        m_ad->_finish(true);
        m_ad->_finish(true);
        engine().reportEnd();
        QCOMPARE(m_events->events.mid(1), (QStringList{"start", "first_quartile", "midpoint", "skip"}));
        QCOMPARE(m_finished->count(), 1);

        startAd(adJson());
        at(9900);
        engine().reportEnd();
        m_ad->_finish();
        QCOMPARE(m_events->events.count(QStringLiteral("complete")), 1);
        QCOMPARE(m_finished->count(), 1);
        QVERIFY(m_ad->hasFinished());
    }

    // An ad that never started ends without a closing event: after 4 s
    // without play, at once without an address, or when the engine cannot
    // play it.
    void endsWithoutPlaying()
    {
        LogCapture log;
        startAd(adJson());
        at(100);
        m_clock->advance(3999);
        QCOMPARE(m_finished->count(), 0);
        m_clock->advance(1);
        QCOMPARE(m_finished->count(), 1);
        QCOMPARE(m_events->events, QStringList{"impression"});
        QCOMPARE(log.matching(QStringLiteral("⏱️ [CustomVideoAd] Ad load timed out after 4s")).size(), 1);
        m_clock->advance(10000);
        QCOMPARE(m_finished->count(), 1);

        m_events->events.clear();
        startAd(adJson(5, QString(), QString()));
        QCOMPARE(m_finished->count(), 1);
        QVERIFY(m_events->events.isEmpty());
        QCOMPARE(log.matching(QStringLiteral("🎬 [CustomVideoAd] Video URL is empty, skipping")).size(), 1);

        startAd(adJson());
        Q_EMIT engine().playbackError(QStringLiteral("unrecognized file format"));
        QCOMPARE(m_finished->count(), 1);
        QCOMPARE(m_events->events, QStringList{"impression"});
        QVERIFY(!m_ad->loadTimerActive());
    }

    // The call to action: none without a link; a link goes through the link
    // allow-list, so a scheme other than https never opens.
    void callToAction()
    {
        auto launcher = putSeam<UrlLauncher>(std::make_shared<RecordingLauncher>());
        startAd(adJson());
        QVERIFY(!m_ad->hasCta());
        m_ad->_handleCtaClick();
        QCOMPARE(m_events->events, QStringList{"impression"});

        startAd(adJson(5, QStringLiteral("file:///etc/passwd")));
        QVERIFY(m_ad->hasCta());
        m_ad->_handleCtaClick();
        QTRY_COMPARE(m_events->events.last(), QStringLiteral("click"));
        QCoreApplication::processEvents();
        QVERIFY(launcher->launched.isEmpty());

        startAd(adJson(5, QStringLiteral("https://www.orvanta.test/offer")));
        m_ad->_handleCtaClick();
        QTRY_COMPARE(launcher->launched, QList<QUrl>{QUrl(QStringLiteral("https://www.orvanta.test/offer"))});
        QVERIFY(!m_ad->hasFinished());
    }

    // Mute sets the ad's volume to 0, then back to 100; the page's release
    // of the view releases the engine.
    void muteAndRelease()
    {
        startAd(adJson(), QString());
        QCOMPARE(m_events->sessions.first(), std::nullopt);
        m_ad->_toggleMute();
        QVERIFY(m_ad->muted());
        m_ad->_toggleMute();
        QStringList volumes = engine().calls().filter(QStringLiteral("volume"));
        QCOMPARE(volumes, (QStringList{"volume 0", "volume 100"}));
        QPointer<FakePlayerEngine> released = &engine();
        m_ad.reset();
        QTRY_VERIFY(released.isNull());
    }

    // The sender: the body names the session only when there is one; events
    // go only to a path or the API's own origin.
    void eventSender_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("allowed");
        const QString root = QStringLiteral("http://127.0.0.1:4100/api");
        QTest::newRow("relative path") << "/video-ads/cmp_1/event" << true;
        QTest::newRow("path that looks like a host") << "//elsewhere.test/event" << true;
        QTest::newRow("same origin") << "http://127.0.0.1:4100/api/video-ads/cmp_1/event" << true;
        QTest::newRow("another port") << "http://127.0.0.1:4101/api/video-ads/cmp_1/event" << false;
        QTest::newRow("another host") << "https://ads.example.test/event" << false;
        QTest::newRow("another scheme") << "https://127.0.0.1:4100/api/event" << false;
    }
    void eventSender()
    {
        QFETCH(QString, address);
        QFETCH(bool, allowed);
        QCOMPARE(VideoAdAnalyticsService::mayPostTo(address, QStringLiteral("http://127.0.0.1:4100/api")), allowed);
        QVERIFY(!VideoAdAnalyticsService::eventBody(QStringLiteral("start"), QString()).contains("session_id"));
        QVERIFY(!VideoAdAnalyticsService::eventBody(QStringLiteral("start"), std::nullopt).contains("session_id"));
        QCOMPARE(VideoAdAnalyticsService::eventBody(QStringLiteral("start"), QStringLiteral("ps_9")),
                 (QJsonObject{{"event", "start"}, {"platform", "macos"}, {"session_id", "ps_9"}}));
    }
};

QTEST_MAIN(TestCustomVideoAd)
#include "tst_custom_video_ad.moc"
