/*
 * Runs the player's controller against the sandbox server and a playing engine, and checks that
 * session, stream, stored content target and renewal move together. openFirstEpisode brings the
 * player to a started first episode; the tests then switch episode, fail a switch, or change
 * quality from there, while the catalogue test builds a player without a stream. Results are read
 * from the controller and also from the sandbox's own session list and request log. Each test
 * starts from a sandbox reset, and cleanup disposes the player and waits for its last requests
 * before the app is destroyed.
 */
#include "app/core/api/lunaveo_api_client.h"
#include "app/core/api/v2_playback_service.h"
#include "app/core/services/local_store.h"
#include "app/features/feature_video_player/domain/player_quality_service.h"
#include "app/features/feature_video_player/domain/player_engine_steps.h"
#include "app/features/feature_video_player/presentation/new_page_video_player_controller.h"
#include "app/features/feature_video_player/presentation/player_registry.h"
#include "app/features/feature_video_player/presentation/player_route_arguments.h"
#include "app/features/feature_video_player/presentation/player_session_controller.h"
#include "tests/support/client_tap.h"
#include "tests/support/player_stage.h"
#include "tests/support/run_task.h"
#include "tests/support/sandbox.h"
#include "tests/support/sandbox_app.h"
#include "toolkit/overlay_host.h"
#include "toolkit/service_registry.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

namespace {
// Looked up on each call, since every test builds its own app.
V2PlaybackService &playbackService() { return locator().get<V2PlaybackService>(); }

// The server's view of one session, fetched anew on each call so that a QTRY_COMPARE can poll it.
// An unknown id gives an empty object, whose state reads as an empty string and so matches neither
// "active" nor "stopped".
QJsonObject sandboxSession(const QString &id)
{
    const QJsonObject state = Sandbox::instance().control("GET", "playback/state").toObject();
    for (const QJsonValue &session : state.value("sessions").toArray())
        if (session["session_id"].toString() == id)
            return session.toObject();
    return {};
}

// Filters by the content id in the request body, so the start openFirstEpisode sends for ep_211101
// is not counted among those for ep_211201.
QJsonArray startsFor(const QString &contentId)
{
    QJsonArray out;
    for (const QJsonValue &request : Sandbox::instance().requests(0, QStringLiteral("/api/playback/start")))
        if (request["body"]["json"]["content_id"].toString() == contentId)
            out.append(request);
    return out;
}

// Goes through the player's own conversion, so the episodes have the form the catalogue would give
// them.
EpisoidsData v2Episode(const QString &id, const QString &title)
{
    return PlayerSeriesCatalog::episodeFromV2({{"id", id}, {"title", title}});
}

// Only the identifying fields are set; the series id is what the catalogue test's loading has to
// go on.
Video demoSeries()
{
    Video series;
    series.id = QStringLiteral("sr_211");
    series.tag = QStringLiteral("caravanserai-nights");
    series.title = QStringLiteral("شب‌های کاروانسرا");
    series.type = QStringLiteral("series");
    return series;
}
} // namespace

class TestItPlayerSession : public QObject
{
    Q_OBJECT

    std::unique_ptr<SandboxApp> m_app;
    std::shared_ptr<ClientTap> m_tap;
    // Not deleted through this pointer: the controller is put in the registry and disposed from
    // there, and cleanup then clears the pointer.
    NewPageVideoPlayerController *m_player = nullptr;

    // A page's controller for the demo series at its first episode, its
    // session started and its stream open in the real engine.
    void openFirstEpisode()
    {
        // The satellites are registered first because the player takes them in its constructor.
        const PlayerSatellites satellites = registerPlayerControllers();
        const PlaybackManifest first = runTask(playbackService().start(QStringLiteral("ep_211101"), QStringLiteral("episode")));
        // The start is made directly on the service, so the content target is stored here by hand.
        // The switch test needs the old values present to see them replaced.
        runTask(localStoreWrite(V2PlaybackService::contentIdKey, QStringLiteral("ep_211101")));
        runTask(localStoreWrite(V2PlaybackService::contentTypeKey, QStringLiteral("episode")));
        // Two episodes are enough: index 0 is playing and index 1 is the one switched to.
        const QList<EpisoidsData> episodes{v2Episode("ep_211101", "مسافر اول"), v2Episode("ep_211201", "بازگشت کاروان")};
        m_player = new NewPageVideoPlayerController(nullptr,
                                                    {{PlayerArgs::data, QVariant::fromValue(demoSeries())},
                                                     {PlayerArgs::episoids, QVariant::fromValue(episodes)}},
                                                    satellites);
        ControllerRegistry::instance().putDetached(m_player);
        // The manifest goes in before the stream is started, since it carries the session and
        // stream the player is to open.
        m_player->applyManifest(first);
        runTask(m_player->startMainStream(true));
        // A known duration shows the engine has really opened the media; seeking or switching
        // earlier would act on a stream still loading.
        QVERIFY(runTask(waitForDuration(m_player->player(), 15000)));
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(Sandbox::instance().isRunning(), qPrintable(Sandbox::instance().error())); }
    void init()
    {
        // The tests count starts and stops exactly and script failing answers, so nothing may
        // carry over from the test before.
        Sandbox::instance().control("POST", "reset");
        m_app = std::make_unique<SandboxApp>();
        // The tap has to sit on this app's HTTP client before requests go out, because cleanup
        // relies on its count of unanswered ones.
        m_tap = ClientTap::on(locator().get<LunaveoApiClient>().httpClient());
        m_app->signIn(QStringLiteral("pf_1001"));
        // Put in before a player exists, so the engine it creates comes from this factory.
        locator().put<PlayerEngineFactory>(std::make_shared<SilentEngineFactory>());
        ControllerRegistry::instance().clear();
    }
    void cleanup()
    {
        // Disposal comes first because it sends stop requests, which still need the app's client.
        disposeRegisteredPlayerControllers();
        m_player = nullptr;
        ControllerRegistry::instance().clear();
        // The stops the disposal sent are answered before the app goes.
        QTRY_COMPARE(m_tap->unanswered(), 0);
        m_app.reset();
    }

    // A switch starts the episode's session, stops the previous one and
    // makes the episode the stored content target.
    void switchMovesTheSession()
    {
        openFirstEpisode();
        const QString firstSession = m_player->content().manifest->sessionId;
        // Waits for the switch itself; index 1 is ep_211201.
        runTask(m_player->_switchToEpisode(1));
        QCOMPARE(m_player->episodeIndex(), 1);
        QCOMPARE(startsFor("ep_211201").size(), 1);
        const QString secondSession = m_player->content().manifest->sessionId;
        QVERIFY(secondSession != firstSession);
        // Polled because the stop of the old session may reach the server after the switch has
        // finished. The new session is then checked to be still active, so the stop hit the right
        // one.
        QTRY_COMPARE(sandboxSession(firstSession)["state"].toString(), QStringLiteral("stopped"));
        QCOMPARE(sandboxSession(secondSession)["state"].toString(), QStringLiteral("active"));
        QCOMPARE(localStoreAsText(V2PlaybackService::contentIdKey), QStringLiteral("ep_211201"));
        QCOMPARE(localStoreAsText(V2PlaybackService::contentTypeKey), QStringLiteral("episode"));
        // Renewal follows the new session.
        QCOMPARE(ControllerRegistry::instance().get<PlayerSessionController>()->manifest->sessionId, secondSession);
    }

    // An episode whose stream is missing: back to the previous episode at
    // its position, the error told, the session it started stopped and the
    // previous one renewed again.
    void failedSwitchRollsBack()
    {
        openFirstEpisode();
        const QString firstSession = m_player->content().manifest->sessionId;
        // Id and URL are copied before the switch, since the content they are read from changes
        // during it.
        const QString firstUrl = *m_player->content().currentStreamUrl;
        QVERIFY(runTask(safeSeek(m_player->player(), 3000)));
        // The seek aims at 3000 ms and 2500 is accepted, which leaves room for the engine landing
        // short of the target.
        QTRY_VERIFY(m_player->player()->position() >= 2500);
        const QJsonObject broken{{"url", Sandbox::instance().url() + "/media/hls/missing/master.m3u8"},
                                 {"type", "hls"}};
        // Set after the first episode has started, so only the start made by the switch receives
        // the missing stream. The server still opens a session for it, which is what the rollback
        // has to stop.
        Sandbox::instance().control("POST", "playback/options", {{"extra", QJsonObject{{"stream", broken}}}});
        // The longer limit covers the failed open as well as reopening the previous stream.
        runTask(m_player->_switchToEpisode(1), 60000);
        QCOMPARE(m_player->episodeIndex(), 0);
        QCOMPARE(*m_player->content().currentStreamUrl, firstUrl);
        QCOMPARE(m_player->content().manifest->sessionId, firstSession);
        // A flag left set would leave the player looking as if it were still switching.
        QVERIFY(!m_player->switchingEpisode());
        QCOMPARE(locator().get<OverlayHost>().snackProperties().value("message").toString(),
                 QStringLiteral("بارگذاری قسمت بعدی ناموفق بود؛ لطفاً دوباره تلاش کنید."));
        // The old stream is opened again, so duration and position are polled. The bound of 2000
        // ms is looser than the earlier 2500 to allow for where the reopened stream lands.
        QTRY_VERIFY(m_player->player()->duration() > 0);
        QTRY_VERIFY(m_player->player()->position() >= 2000);
        const QJsonArray starts = startsFor("ep_211201");
        // One start shows the failed episode was not tried a second time with another session.
        QCOMPARE(starts.size(), 1);
        // Exactly one stop, with the first session still active below, means the stop went to the
        // session of the failed switch.
        QTRY_COMPARE(Sandbox::instance().requests(0, "/api/playback/stop").size(), 1);
        QCOMPARE(sandboxSession(firstSession)["state"].toString(), QStringLiteral("active"));
        // The stored id must return too, because other users of the service, such as the problem
        // report, read the session from there.
        QCOMPARE(playbackService().storedSessionId(), std::optional<QString>(firstSession));
        QCOMPARE(ControllerRegistry::instance().get<PlayerSessionController>()->manifest->sessionId, firstSession);
    }

    // Seasons numbered by themselves, one of them empty: the manifest's
    // season 2 episode 2 is found by the season's own number.
    void seriesCatalogPlacesTheManifestEpisode()
    {
        // Makes one season's episode list empty before the catalogue is loaded.
        Sandbox::instance().setAnswer({{"path", "/api/seasons/ss_2111/episodes"}, {"json", QJsonArray()}});
        // No episodes and no satellites are passed: the list has to come from loadSeriesCatalog,
        // and no stream is needed.
        m_player = new NewPageVideoPlayerController(nullptr, {{PlayerArgs::data, QVariant::fromValue(demoSeries())}});
        ControllerRegistry::instance().putDetached(m_player);
        PlaybackManifest manifest;
        manifest.seasonNumber = 2;
        manifest.episodeNumber = 2;
        // The numbers must be in place before the load, which uses them to choose season and
        // episode. Here 2 and 2 lead to the season with three episodes and, counted from zero,
        // index 1.
        m_player->applyManifest(manifest);
        runTask(m_player->loadSeriesCatalog());
        QCOMPARE(m_player->content().seasons.size(), 2);
        QCOMPARE(m_player->content().episodes.size(), 3);
        QCOMPARE(m_player->episodeIndex(), 1);
        // The id settles it: the right index in the wrong season would give a different episode.
        QCOMPARE(*m_player->content().episodes.at(1).id, QStringLiteral("ep_211202"));
        QVERIFY(!m_player->episodesLoading());
    }

    // The lowest quality on the HLS stream: the engine shows that variant's
    // picture height.
    void lowestQualityShowsItsHeight()
    {
        openFirstEpisode();
        // Precondition: the picture must start taller than 144, or the final height would prove
        // nothing.
        QTRY_VERIFY(m_player->player()->videoHeight() > 144);
        auto &quality = locator().get<PlayerQualityService>();
        QVERIFY(runTask(quality.changeQuality(QStringLiteral("144p"), &m_player->stream(), m_player->player()), 60000));
        // Polled, as the decoder may report the new height only some frames after the change is
        // accepted.
        QTRY_COMPARE(m_player->player()->videoHeight(), 144);
        QCOMPARE(m_player->content().currentQualityLabel, QStringLiteral("144p"));
    }
};

// The engine and its timers need the application and event loop that this main sets up.
QTEST_MAIN(TestItPlayerSession)
#include "tst_it_player_session.moc"
