/*
 * Drives the player page's time-based behaviour on a fake clock: token renewal, the countdown to
 * the next episode, skip chips, completion marks, season grouping and the swap to a renewed
 * stream. Manifests go into PlayerSessionController, which asks the scripted playback service for
 * a renewal and hands a changed URL to its callback; the page tests then watch what the fake
 * engine was told to open or seek. Scripted answers have to be in place before a manifest is
 * attached, because a manifest close to its expiry is renewed within that very call. Engine
 * reports reach the page's own logic only once its playback listeners are attached.
 */
#include "app/core/api/v2_playback_service.h"
#include "app/features/feature_video_player/presentation/new_page_video_player_controller.h"
#include "app/features/feature_video_player/presentation/player_engine_factory.h"
#include "app/features/feature_video_player/presentation/player_registry.h"
#include "app/features/feature_video_player/presentation/player_route_arguments.h"
#include "app/features/feature_video_player/presentation/player_session_controller.h"
#include "app/features/feature_video_player/presentation/player_skip_controller.h"
#include "app/features/feature_video_player/presentation/video_settings_controller.h"
#include "platform/key_value_store.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_player_engine.h"
#include "tests/support/player_test_doubles.h"
#include "toolkit/async.h"
#include "tests/support/test_services.h"

#include <QSignalSpy>
#include <QTest>

namespace {
// Renewals answered from a list (an empty list answers nothing); what was
// asked is recorded.
class ScriptedPlayback : public V2PlaybackService
{
public:
    // Consumed from the front, one per renewal. When the list runs dry the answer is std::nullopt,
    // which the session counts as a failed renewal and retries.
    QList<std::optional<PlaybackManifest>> answers;
    QList<std::pair<QString, QString>> renewals; // session, token
    QStringList stops;

    // The body never awaits anything, and QCoro tasks start eagerly, so the answer is ready when
    // the call returns. That is why tests can check the renewal count directly after
    // attachManifest() or a clock advance, without spinning the event loop.
    QCoro::Task<std::optional<PlaybackManifest>> renew(std::optional<QString> session,
                                                       std::optional<QString> token) override
    {
        renewals.append({session.value_or(QString()), token.value_or(QString())});
        const std::optional<PlaybackManifest> answer = answers.isEmpty() ? std::nullopt : answers.takeFirst();
        co_return answer;
    }
    QCoro::Task<> stop(qint64, std::optional<QString> session) override
    {
        stops << session.value_or(QString());
        co_return;
    }
};

// The token is derived from the session, so "s1" carries "tok-s1". A test can therefore tell from
// a recorded renewal which manifest it was made for.
PlaybackManifest manifestOf(const QString &session, const QString &url, std::optional<QDateTime> expires)
{
    PlaybackManifest m;
    m.sessionId = session;
    m.playbackToken = QStringLiteral("tok-") + session;
    m.streamUrl = url;
    m.expiresAt = expires;
    return m;
}

// Only the 720 link is filled, so there is one URL the page can open for the episode. Leaving the
// title out makes the page build a numbered one.
EpisoidsData episodeWith(const QString &id, const QString &link, std::optional<QString> title = std::nullopt)
{
    EpisoidsData e;
    e.id = id;
    e.title = title;
    e.quality_720 = link;
    return e;
}

QVariantMap episodesArguments(const QList<EpisoidsData> &episodes)
{
    return {{PlayerArgs::episoids, QVariant::fromValue(episodes)}};
}
} // namespace

class TestPlayerSession : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeClock> m_clock;
    // Shared with the service locator, so a test can script answers and read the records of the
    // same object the session controller calls.
    std::shared_ptr<ScriptedPlayback> m_playback;
    // Its member last points to the engine created most recently and may be null as long as no
    // player was asked for.
    std::shared_ptr<FakeEngineFactory> m_engines;

    // Gives an absolute instant counted from the fake clock's present. Two calls with the same
    // argument differ once the clock has been advanced between them.
    QDateTime in(qint64 ms) const { return m_clock->now().addMSecs(ms); }

private Q_SLOTS:
    // The fakes are registered after installCoreServices() so that they are what the locator hands
    // out. A test must build its controllers after this has run, and QtTest runs it for each data
    // row.
    void init()
    {
        KeyValueStore::instance().resetForTest();
        KeyValueStore::instance().initInMemory();
        ControllerRegistry::instance().clear();
        installCoreServices();
        m_clock = std::make_unique<FakeClock>();
        m_playback = std::make_shared<ScriptedPlayback>();
        locator().put<V2PlaybackService>(m_playback);
        m_engines = std::make_shared<FakeEngineFactory>();
        locator().put<PlayerEngineFactory>(m_engines);
    }
    void cleanup()
    {
        // Registered controllers time their work on the fake clock, so the registry lets go of
        // them before the clock is destroyed.
        ControllerRegistry::instance().clear();
        m_clock.reset();
    }

    // When the renewal runs: 120 s before the expiry, at once when that is
    // past, never without an expiry.
    void renewalSchedule_data()
    {
        // A delayMs of -1 means that the row expects no waiting period to measure; atOnce is the
        // number of renewals expected before attachManifest() returns.
        QTest::addColumn<qint64>("expiresInMs");
        QTest::addColumn<bool>("hasExpiry");
        QTest::addColumn<qint64>("delayMs");
        QTest::addColumn<int>("atOnce");
        // 600000 ms to the expiry less the 120000 ms lead leaves 480000 ms. In the next row 60000
        // less 120000 is negative, so the renewal does not wait.
        QTest::newRow("10 min") << qint64(600000) << true << qint64(480000) << 0;
        QTest::newRow("60 s") << qint64(60000) << true << qint64(-1) << 1;
        QTest::newRow("expired") << qint64(-5000) << true << qint64(-1) << 1;
        QTest::newRow("none") << qint64(0) << false << qint64(-1) << 0;
    }
    void renewalSchedule()
    {
        QFETCH(qint64, expiresInMs);
        QFETCH(bool, hasExpiry);
        QFETCH(qint64, delayMs);
        QFETCH(int, atOnce);
        PlayerSessionController session;
        session.attachManifest(manifestOf("s1", "https://cdn.test/a.m3u8",
                                          hasExpiry ? std::optional(in(expiresInMs)) : std::nullopt));
        QCOMPARE(m_playback->renewals.size(), atOnce);
        // The rows that renew at once also end with a timer, because the script is empty and the
        // failed attempt schedules its retry.
        QCOMPARE(session.hasRenewalTimer(), delayMs >= 0 || atOnce > 0);
        if (atOnce > 0)
            QCOMPARE(session.renewalDelayMs(), qint64(10000)); // the empty answer's retry
        if (delayMs >= 0) {
            QCOMPARE(session.renewalDelayMs(), delayMs);
            // Stepping to one millisecond before the due time and then onto it pins the delay from
            // both sides: 479999 gives no renewal, 480000 gives one.
            m_clock->advance(delayMs - 1);
            QCOMPARE(m_playback->renewals.size(), 0);
            m_clock->advance(1);
            QCOMPARE(m_playback->renewals.size(), 1);
        }
        // No manifest stops the renewals.
        session.attachManifest(std::nullopt);
        // In the rows with an expiry a retry timer is pending at this point, so this shows that
        // dropping the manifest cancels it too.
        QVERIFY(!session.hasRenewalTimer());
    }

    // Empty answers are tried again after 10 s, twice; then nothing. The
    // renewal names the manifest's own session and token.
    void emptyAnswersRetryTwice()
    {
        PlayerSessionController session;
        // Sixty seconds is inside the lead time, so the first attempt happens here and the retries
        // count from this moment.
        session.attachManifest(manifestOf("s1", "https://cdn.test/a.m3u8", in(60000)));
        QCOMPARE(m_playback->renewals.size(), 1);
        QCOMPARE(m_playback->renewals.first(), (std::pair<QString, QString>("s1", "tok-s1")));
        m_clock->advance(9999);
        QCOMPARE(m_playback->renewals.size(), 1);
        m_clock->advance(1);
        QCOMPARE(m_playback->renewals.size(), 2);
        m_clock->advance(10000);
        QCOMPARE(m_playback->renewals.size(), 3);
        // One first attempt and two retries make three failures. The third one must not set a
        // timer, and ten more minutes on the clock confirm that nothing is left running.
        QCOMPARE(session.renewFailures, 3);
        QVERIFY(!session.hasRenewalTimer());
        m_clock->advance(600000);
        QCOMPARE(m_playback->renewals.size(), 3);
    }

    // Same URL: in place, token and expiry taken, no reopen. A new URL: one
    // call of the renewal callback. A failing callback counts as an error,
    // tried again after 15 s.
    void renewedUrl_data()
    {
        QTest::addColumn<QString>("renewedUrl");
        QTest::addColumn<bool>("callbackThrows");
        QTest::addColumn<int>("callbacks");
        QTest::addColumn<qint64>("nextMs");
        // The next renewal is due 480000 ms on in the good cases, from the new expiry at 600000
        // less the lead. A failed swap replaces that with the 15000 ms retry.
        QTest::newRow("same URL") << "https://cdn.test/a.m3u8" << false << 0 << qint64(480000);
        QTest::newRow("new URL") << "https://cdn.test/b.m3u8" << false << 1 << qint64(480000);
        QTest::newRow("swap fails") << "https://cdn.test/b.m3u8" << true << 1 << qint64(15000);
    }
    void renewedUrl()
    {
        QFETCH(QString, renewedUrl);
        QFETCH(bool, callbackThrows);
        QFETCH(int, callbacks);
        QFETCH(qint64, nextMs);
        PlayerSessionController session;
        int called = 0;
        // An exception thrown in a coroutine is kept in its task and surfaces only when the task
        // is awaited, so the session has to await the callback to notice the failure. The captures
        // live in the stored function object and not in the coroutine frame, so onRenewed must not
        // be replaced while a call is running.
        session.onRenewed = [&called, callbackThrows](PlaybackManifest) -> QCoro::Task<> {
            ++called;
            if (callbackThrows)
                throw std::runtime_error("reopen failed");
            co_return;
        };
        PlaybackManifest renewed = manifestOf("s1", renewedUrl, in(600000));
        renewed.playbackToken = QStringLiteral("tok-2");
        m_playback->answers = {renewed};
        // An expiry 100 s ahead lies within the lead time, so the renewal and its callback have
        // run by the time this returns.
        session.attachManifest(manifestOf("s1", "https://cdn.test/a.m3u8", in(100000)));
        QCOMPARE(called, callbacks);
        // The new token, expiry and URL are kept even when the callback throws. The failure
        // changes only the counter and the next delay.
        QCOMPARE(session.manifest->playbackToken, QStringLiteral("tok-2"));
        QCOMPARE(session.manifest->expiresAt, renewed.expiresAt);
        QCOMPARE(session.manifest->streamUrl, renewedUrl);
        QCOMPARE(session.renewFailures, callbackThrows ? 1 : 0);
        QCOMPARE(session.renewalDelayMs(), nextMs);
    }

    // A token that is valid for less than the lead time (or a clock ahead of
    // the server's) must not make each good renewal start the next at once.
    void renewalsKeepThirtySecondsApart()
    {
        PlayerSessionController session;
        // More answers than the test should use: if the list ran dry, the 10 s retry for empty
        // answers would take over and hide the spacing under test. The expiries are fixed instants
        // counted from now, so they draw nearer as the clock advances.
        for (int i = 0; i < 5; ++i)
            m_playback->answers.append(manifestOf("s1", "https://cdn.test/a.m3u8", in(60000)));
        session.attachManifest(manifestOf("s1", "https://cdn.test/a.m3u8", in(60000)));
        // Gives a renewal that was queued instead of called directly the chance to run, so a tight
        // loop would show up as a count above 1.
        QCoreApplication::processEvents();
        QCOMPARE(m_playback->renewals.size(), 1);
        m_clock->advance(29999);
        QCOMPARE(m_playback->renewals.size(), 1);
        m_clock->advance(1);
        QCOMPARE(m_playback->renewals.size(), 2);
    }

    // The countdown: 5 ticks; a cancel at 3 stops it; a newer countdown
    // supersedes the older one.
    void autoNextCountdown()
    {
        PlayerSessionController session;
        int first = 0;
        int second = 0;
        session.startAutoNextCountdown([&first] { ++first; });
        QVERIFY(session.autoNextVisible());
        // Two ticks of the five have passed, which leaves 3.
        m_clock->advance(2000);
        QCOMPARE(session.autoNextSeconds(), 3);
        session.cancelAutoNext();
        // Well past the five seconds, so a tick that survived the cancel would have called back by
        // now.
        m_clock->advance(10000);
        QCOMPARE(first, 0);
        QVERIFY(!session.autoNextVisible());

        session.startAutoNextCountdown([&first] { ++first; });
        m_clock->advance(2000);
        // The second countdown starts again from the full five seconds. It fires 7000 ms after the
        // first one began, and the first would have fired at 5000, inside the window checked
        // below, had it not been replaced.
        session.startAutoNextCountdown([&second] { ++second; });
        m_clock->advance(4999);
        QCOMPARE(second, 0);
        m_clock->advance(1);
        QCOMPARE(first, 0);
        QCOMPARE(second, 1);
        QVERIFY(!session.autoNextVisible());
    }

    // The markers used are 20 to 90 for the intro and 0 to 30 for the recap. The start counts as
    // inside and the end as outside: at 25 both match and the recap wins, at 30 only the intro is
    // left, and at 90 neither.
    void skipChips_data()
    {
        QTest::addColumn<int>("second");
        QTest::addColumn<bool>("recap");
        QTest::addColumn<bool>("intro");
        QTest::newRow("25: recap wins") << 25 << true << false;
        QTest::newRow("30: intro") << 30 << false << true;
        QTest::newRow("89: intro") << 89 << false << true;
        QTest::newRow("90: none") << 90 << false << false;
    }
    void skipChips()
    {
        QFETCH(int, second);
        QFETCH(bool, recap);
        QFETCH(bool, intro);
        PlayerSkipController skip;
        skip.setMarkers(SkipMarker{20, 90}, SkipMarker{0, 30});
        skip.updateSkipChips(second);
        QCOMPARE(skip.showSkipRecap(), recap);
        QCOMPARE(skip.showSkipIntro(), intro);
    }

    void dismissedIntroStaysHiddenUntilNewMarkers()
    {
        PlayerSkipController skip;
        skip.setMarkers(SkipMarker{20, 90}, std::nullopt);
        skip.updateSkipChips(30);
        skip.dismissIntro();
        skip.updateSkipChips(31);
        QVERIFY(!skip.showSkipIntro());
        // The markers are equal to the earlier ones on purpose. The dismissal is lifted by the
        // call itself, not by a change of values.
        skip.setMarkers(SkipMarker{20, 90}, std::nullopt);
        skip.updateSkipChips(32);
        QVERIFY(skip.showSkipIntro());
    }

    // The next-episode prompt: from ceil(5 %) of the duration, within the last
    // 30 s, never at the very end, never while switching.
    void nextEpisodeTrigger_data()
    {
        // Media shorter than 60 s gets no prompt. At 60 s long, position 29 leaves 31 s and is too
        // early, while 30 leaves exactly 30 and shows it; for 600 s the same edge lies between 569
        // and 570.
        QTest::addColumn<int>("duration");
        QTest::addColumn<int>("position");
        QTest::addColumn<bool>("switching");
        QTest::addColumn<bool>("shown");
        QTest::newRow("59 s never") << 59 << 40 << false << false;
        QTest::newRow("60 s at 29") << 60 << 29 << false << false;
        QTest::newRow("60 s at 30") << 60 << 30 << false << true;
        QTest::newRow("600 s at 569") << 600 << 569 << false << false;
        QTest::newRow("600 s at 570") << 600 << 570 << false << true;
        QTest::newRow("at the duration") << 600 << 600 << false << false;
        QTest::newRow("while switching") << 600 << 580 << true << false;
    }
    void nextEpisodeTrigger()
    {
        QFETCH(int, duration);
        QFETCH(int, position);
        QFETCH(bool, switching);
        QFETCH(bool, shown);
        // Two episodes are needed, because the page starts at the first and the prompt requires a
        // following one.
        NewPageVideoPlayerController controller(nullptr, episodesArguments({episodeWith("e1", "https://cdn.test/1.m3u8"),
                                                                            episodeWith("e2", "https://cdn.test/2.m3u8")}));
        // A replay that is still settling holds the page as a switch does.
        if (switching)
            startDetached(controller.replayFromStart());
        // The switching mark must be set as soon as the detached replay has started, before any
        // clock advance, or the reports below would be judged without it.
        QCOMPARE(controller.switchingEpisode(), switching);
        controller.attachPlaybackListeners();
        auto *engine = m_engines->last.data();
        // The table is in seconds while the engine reports milliseconds. The duration goes first
        // so that the position is judged against a known length.
        engine->reportDurationMs(qint64(duration) * 1000);
        engine->reportPositionMs(qint64(position) * 1000);
        QCOMPARE(controller.showNextEpisodeButton(), shown);
        if (shown)
            QCOMPARE(controller.nextEpisodeTitle(), QStringLiteral("قسمت 2"));
        // The replay ends before the page does.
        m_clock->advance(PlayerEpisodeSwitch::replaySettleMs);
    }

    // A completion is final only if playback started, the media was open for more than 8 s and is
    // longer than 14 s, and the viewer either came within 8 s of the end or reached 97 %. So 970
    // of 1000 passes with 30 s left, while 91 of 100 fails both tests.
    void finalCompletion_data()
    {
        QTest::addColumn<bool>("started");
        QTest::addColumn<int>("sinceOpen");
        QTest::addColumn<int>("duration");
        QTest::addColumn<int>("furthest");
        QTest::addColumn<bool>("final");
        QTest::newRow("not started") << false << 20 << 100 << 100 << false;
        QTest::newRow("8 s after open") << true << 8 << 100 << 100 << false;
        QTest::newRow("14 s media") << true << 20 << 14 << 14 << false;
        QTest::newRow("8 s left") << true << 20 << 100 << 92 << true;
        QTest::newRow("9 s left") << true << 20 << 100 << 91 << false;
        QTest::newRow("97 %") << true << 20 << 1000 << 970 << true;
        QTest::newRow("969 of 1000") << true << 20 << 1000 << 969 << false;
    }
    void finalCompletion()
    {
        QFETCH(bool, started);
        QFETCH(int, sinceOpen);
        QFETCH(int, duration);
        QFETCH(int, furthest);
        QFETCH(bool, final);
        PlaybackMarks marks;
        marks.trackingSince = m_clock->now().addSecs(-sinceOpen);
        marks.playbackStarted = started;
        marks.maxPositionSeenMs = qint64(furthest) * 1000;
        // The first argument is 0 in each row, so the verdict rests on the furthest position seen.
        QCOMPARE(marks.isFinalCompletion(0, qint64(duration) * 1000), final);
    }

    // A final completion: with the session controller a countdown, then the
    // next episode; without it the next episode at once; at the last episode
    // or with auto-play off nothing but the mark.
    void completion_data()
    {
        QTest::addColumn<bool>("withSession");
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("autoPlay");
        QTest::addColumn<bool>("countdown");
        QTest::addColumn<QString>("opened");
        QTest::newRow("countdown") << true << 0 << true << true << "https://cdn.test/2.m3u8";
        QTest::newRow("at once") << false << 0 << true << false << "https://cdn.test/2.m3u8";
        QTest::newRow("last episode") << true << 1 << true << false << "";
        QTest::newRow("auto-play off") << false << 0 << false << false << "";
    }
    void completion()
    {
        QFETCH(bool, withSession);
        QFETCH(int, index);
        QFETCH(bool, autoPlay);
        QFETCH(bool, countdown);
        QFETCH(QString, opened);
        // Left empty, the page has no session controller and goes to the next episode without a
        // countdown.
        PlayerSatellites satellites;
        if (withSession)
            satellites = registerPlayerControllers();
        VideoSettingsController settings;
        settings.autoPlayNext = autoPlay;
        // A raw pointer to a local. The settings object is declared before the page controller, so
        // it is destroyed after it.
        satellites.settings = &settings;
        QVariantMap arguments = episodesArguments({episodeWith("e1", "https://cdn.test/1.m3u8"),
                                                  episodeWith("e2", "https://cdn.test/2.m3u8")});
        arguments.insert(PlayerArgs::edpisoidIndex, index);
        NewPageVideoPlayerController controller(nullptr, arguments, satellites);
        controller.attachPlaybackListeners();
        auto *engine = m_engines->last.data();
        engine->reportDurationMs(100000);
        engine->reportPositionMs(99000);
        engine->reportEnd();
        // The mark is expected in all four rows, also where nothing further opens, because it
        // records the completion and not the move to the next episode.
        QCOMPARE(*controller.marks().completedEpisodeMarker, index);
        auto *session = ControllerRegistry::instance().find<PlayerSessionController>();
        // Without a session the lookup gives null, and the short-circuit turns that into "no
        // countdown" instead of a call through a null pointer.
        QCOMPARE(session && session->autoNextVisible(), countdown);
        if (countdown) {
            QVERIFY(engine->openedUrl().isEmpty());
            m_clock->advance(5000);
        }
        // Opening may need turns of the event loop, so the URL is polled. Where no episode should
        // open, the expected value is empty and the comparison already holds.
        QTRY_COMPARE(engine->openedUrl(), opened);
        // A second completed event for the same episode does nothing.
        if (opened.isEmpty()) {
            controller.watch().onPlaybackCompleted(true);
            QCOMPARE(engine->openedUrl(), QString());
        }
    }

    // A route that brought only seasons: the first jump flattens them, and
    // the panel groups as the seasons were sent.
    void playEpisodeAtFlattensSeasons()
    {
        // Three seasons with one, no and two episodes. The flat order is a, b, c, so index 2 means
        // the second episode of the last season.
        Eposiod one;
        one.title = QStringLiteral("فصل ۱");
        one.episoids = QList<EpisoidsData>{episodeWith("a", "https://cdn.test/a.m3u8")};
        Eposiod none;
        none.title = QStringLiteral("فصل ۲");
        Eposiod two;
        two.episoids = QList<EpisoidsData>{episodeWith("b", "https://cdn.test/b.m3u8"),
                                           episodeWith("c", "https://cdn.test/c.m3u8")};
        NewPageVideoPlayerController controller(
            nullptr, QVariantMap{{PlayerArgs::sessions, QVariant::fromValue(QList<Eposiod>{one, none, two})}});
        QCOMPARE(controller.seasonsForPanel().size(), 3);
        // Both -1 and 3 lie outside the three flattened episodes and must be ignored. Index 0 is
        // the episode the page already stands on, so it opens nothing either.
        controller.playEpisodeAt(-1);
        controller.playEpisodeAt(3);
        controller.playEpisodeAt(0);
        QCOMPARE(controller.content().episodes.size(), 3);
        // An engine may not exist yet, so the pointer is tested before its URL is read.
        QVERIFY(m_engines->last.isNull() || m_engines->last->openedUrl().isEmpty());
        controller.playEpisodeAt(2);
        QTRY_COMPARE(m_engines->last->openedUrl(), QStringLiteral("https://cdn.test/c.m3u8"));
        // Flattening must leave the groups as they were sent, including the season without
        // episodes.
        QCOMPARE(controller.seasonsForPanel().size(), 3);
    }

    // The seasons are used only if they agree with the flat list in episode count and first id, or
    // if there is no flat list. Otherwise the panel falls back to one group holding the flat list,
    // so 3 season episodes against 2 flat ones give 1 group.
    void seasonsForPanel_data()
    {
        QTest::addColumn<int>("seasonEpisodes");
        QTest::addColumn<int>("flatEpisodes");
        QTest::addColumn<bool>("sameFirst");
        QTest::addColumn<int>("groups");
        QTest::addColumn<bool>("asSent");
        QTest::newRow("both empty") << 0 << 0 << true << 0 << false;
        QTest::newRow("flat only") << 0 << 2 << true << 1 << false;
        QTest::newRow("seasons match the list") << 3 << 3 << true << 2 << true;
        QTest::newRow("first ids differ") << 3 << 3 << false << 1 << false;
        QTest::newRow("seasons without list") << 3 << 0 << true << 2 << true;
        QTest::newRow("other counts") << 3 << 2 << true << 1 << false;
    }
    void seasonsForPanel()
    {
        QFETCH(int, seasonEpisodes);
        QFETCH(int, flatEpisodes);
        QFETCH(bool, sameFirst);
        QFETCH(int, groups);
        QFETCH(bool, asSent);
        QList<Eposiod> seasons;
        QList<EpisoidsData> episodes;
        if (seasonEpisodes > 0) {
            Eposiod first;
            first.episoids = QList<EpisoidsData>{episodeWith("s0", "u")};
            Eposiod rest;
            // The optional gets an empty list here because the append below dereferences it. Three
            // season episodes thus become one in the first season and two in the second.
            rest.episoids = QList<EpisoidsData>{};
            for (int i = 1; i < seasonEpisodes; ++i)
                rest.episoids->append(episodeWith(QStringLiteral("s%1").arg(i), "u"));
            seasons = {first, rest};
        }
        for (int i = 0; i < flatEpisodes; ++i)
            episodes.append(episodeWith(sameFirst ? QStringLiteral("s%1").arg(i) : QStringLiteral("x%1").arg(i), "u"));
        NewPageVideoPlayerController controller(nullptr, QVariantMap{{PlayerArgs::sessions, QVariant::fromValue(seasons)},
                                                                     {PlayerArgs::episoids, QVariant::fromValue(episodes)}});
        const QList<Eposiod> panel = controller.seasonsForPanel();
        QCOMPARE(panel.size(), groups);
        // With both lists empty neither branch applies, and the group count of 0 is the whole
        // check.
        if (asSent)
            QCOMPARE(panel, controller.content().seasons);
        else if (groups == 1)
            QCOMPARE(*panel.first().episoids, controller.content().episodes);
    }

    // The end screen's poster: a path under the file base becomes an
    // address, an address stays as it is, none gives none.
    void endScreenPoster_data()
    {
        // Separates a manifest without a poster from one whose poster is blank text; both must end
        // in an empty address.
        QTest::addColumn<bool>("given");
        QTest::addColumn<QString>("poster");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("path") << true << QStringLiteral("stills/ep_201101.jpg")
                              << QStringLiteral("/orvanta/images/stills/ep_201101.jpg");
        QTest::newRow("address") << true << QStringLiteral("https://img.test/p.jpg") << QStringLiteral("https://img.test/p.jpg");
        QTest::newRow("blank") << true << QStringLiteral("  ") << QString();
        QTest::newRow("absent") << false << QString() << QString();
    }
    void endScreenPoster()
    {
        QFETCH(bool, given);
        QFETCH(QString, poster);
        QFETCH(QString, suffix);
        NewPageVideoPlayerController controller(nullptr, {}, registerPlayerControllers());
        // Before a manifest is applied there is no poster, so the values checked later can only
        // come from applyManifest().
        QCOMPARE(controller.posterUrlText(), QString());
        PlaybackManifest manifest = manifestOf("s1", "https://cdn.test/a.m3u8", in(600000));
        manifest.posterUrl = given ? std::optional<QString>(poster) : std::nullopt;
        controller.applyManifest(manifest);
        const QString url = controller.posterUrlText();
        if (suffix.isEmpty()) {
            QCOMPARE(url, QString());
        } else {
            // A path gains the file base in front; an address stays whole.
            QVERIFY2(url.endsWith(suffix), qPrintable(url));
            QVERIFY2(url == suffix || url.length() > suffix.length(), qPrintable(url));
        }
    }

    // The renewal callback reaches the page: a new URL reopens at the
    // position; the same URL stays in place.
    void softSwapReopensAtThePosition()
    {
        NewPageVideoPlayerController controller(nullptr, {}, registerPlayerControllers());
        auto *engine = qobject_cast<FakePlayerEngine *>(controller.player());
        PlaybackManifest renewed = manifestOf("s1", "https://cdn.test/b.m3u8", in(600000));
        // The first answer moves the stream from a to b. The second keeps b and only extends the
        // expiry, so it must not cause another open.
        m_playback->answers = {renewed, manifestOf("s1", "https://cdn.test/b.m3u8", in(900000))};
        // The engine state has to be reported before the manifest is applied. The manifest expires
        // in 60 s, so its renewal starts at once, and the swap takes the position of 120000 ms and
        // the playing state from these reports.
        engine->reportDurationMs(3600000);
        engine->reportPositionMs(120000);
        engine->reportPlayingState(true);
        controller.applyManifest(manifestOf("s1", "https://cdn.test/a.m3u8", in(60000)));
        QTRY_VERIFY(engine->calls().contains(QStringLiteral("seek 120000")));
        QVERIFY(engine->calls().contains(QStringLiteral("open https://cdn.test/b.m3u8 play")));
        QCOMPARE(*controller.content().currentStreamUrl, QStringLiteral("https://cdn.test/b.m3u8"));
        QVERIFY(!controller.flags().openingMedia);
        // Clears the record of the first swap, so an open found later can only come from the
        // second renewal.
        engine->clearRecords();
        // The clock has not moved since the renewed manifest was built, so 600000 less the lead of
        // 120000 brings the next renewal exactly here.
        m_clock->advance(480000);
        QCOMPARE(m_playback->renewals.size(), 2);
        QVERIFY(!engine->calls().join(' ').contains(QLatin1String("open")));
    }
};

// The test class is declared in a .cpp file, so its moc output has to be included below, after the
// class definition, for the program to link.
QTEST_MAIN(TestPlayerSession)
#include "tst_player_session.moc"
