#include "app/core/api/v2_playback_service.h"
#include "app/core/models/video.h"
#include "app/features/feature_video_player/presentation/feature_new_video_player.h"
#include "app/features/feature_video_player/presentation/new_page_video_player_controller.h"
#include "app/features/feature_video_player/presentation/player_display_controller.h"
#include "app/features/feature_video_player/presentation/player_overlay_controller.h"
#include "app/features/feature_video_player/presentation/player_session_controller.h"
#include "app/features/feature_video_player/presentation/player_skip_controller.h"
#include "app/features/feature_video_player/presentation/video_settings_controller.h"
#include "app/features/feature_watch_party/presentation/watch_party_controller.h"
#include "app/features/feature_watch_party/sync/watch_party_playback_binding.h"
#include "app/features/feature_watch_party/sync/watch_party_sync_controller.h"
#include "app/features/feature_watch_party/voice/watch_party_voice_controller.h"
#include "app/locator.h"
#include "platform/dotenv.h"
#include "platform/gst_webrtc_port.h"
#include "platform/media_engine.h"
#include "tests/support/log_capture.h"
#include "tests/support/party_peer.h"
#include "tests/support/player_stage.h"
#include "tests/support/player_test_doubles.h"
#include "tests/support/run_task.h"
#include "tests/support/sandbox_app.h"
#include "toolkit/controller_registry.h"
#include "toolkit/router.h"

#include <QTest>

namespace {
const QString peerHostId = QStringLiteral("pf_1001");
const QString peerGuestId = QStringLiteral("pf_1003");
// The band in which a guest is left alone, neither sped up nor moved.
constexpr qint64 followBandMs = 800;
// What the party is given to settle after each of the host's actions.
constexpr qint64 settleMs = 3000;

void settleParty() { runTask(Clock::instance().delay(settleMs)); }

// The profile ids of the party joins the sandbox received, in order.
QStringList partyJoins()
{
    QStringList out;
    for (const QJsonValue &entry : Sandbox::instance().requests(0, QStringLiteral("/watch-party/party:join")))
        out << entry.toObject().value("body").toObject().value("json").toObject().value("profile_id").toString();
    return out;
}
} // namespace

// Two members of one room in two processes: this one the host, with the app's
// party session and sync controller on real libmpv, the party peer the
// guest. The guest follows the host's playback through the sandbox's live
// channel, and the two talk in turn over real pipelines.
class TestItWatchPartyPeer : public QObject
{
    Q_OBJECT
    std::unique_ptr<SandboxApp> app;
    std::unique_ptr<QTemporaryDir> records;
    QString hostToken;
    std::unique_ptr<PlayerEngine> player;
    QPointer<WatchPartyController> party;

    // The host's room on the 70 s clip, started, with the live channel (and
    // in a private room the voice) joined as the lobby does.
    WatchPartyModel hostRoom(const QString &visibility)
    {
        party = ensureWatchPartyController();
        const std::optional<WatchPartyModel> made =
            runTask(party->createParty(QStringLiteral("mv_101"), QStringLiteral("movie"), visibility));
        if (!made)
            return {};
        runTask(party->resumeLobbySession());
        runTask(party->startPartyAsHost());
        return party->currentParty().value_or(WatchPartyModel());
    }

    // The host's film opened as party playback and bound as the full player
    // binds it; answers the sync controller.
    WatchPartySyncController *hostPlays(const WatchPartyModel &room)
    {
        auto video = std::make_shared<Video>();
        video->id = room.contentId;
        video->tag = room.contentId;
        video->type = QStringLiteral("movie");
        const std::optional<PlaybackManifest> manifest =
            runTask(startPlaybackForVideo(video, room.contentId, room.contentType, 0, {}));
        if (!manifest)
            return nullptr;
        MediaEngineOptions noPicture;
        noPicture.videoOutput = MediaEngineOptions::VideoOutput::None;
        player.reset(SilentEngineFactory().createWith(noPicture));
        runTask(player->open(manifest->streamUrl, false));
        Router::instance().toNamed(QStringLiteral("/video/") + room.contentId,
                                   QVariantMap{{"watch_party", true}, {"watch_party_id", room.id}});
        runTask(attachWatchPartySync(QPointer<PlayerEngine>(player.get())));
        QPointer<WatchPartySyncController> sync = findWatchPartySyncController();
        if (sync)
            runTask(sync->alignOnPlayerOpened());
        return sync;
    }

    // How far the guest is from the host at one moment: the host's
    // position read before and after the guest's answer, taken at the time
    // the guest answered.
    qint64 guestDrift(PartyPeer &guest)
    {
        const qint64 before = Clock::instance().nowMs();
        const qint64 hostBefore = player->position();
        const QJsonObject state = guest.ask("state", "state");
        const qint64 after = Clock::instance().nowMs();
        const qint64 hostAfter = player->position();
        const qint64 at = qint64(state.value("local_now_ms").toDouble());
        const qint64 host =
            hostBefore + (hostAfter - hostBefore) * qBound<qint64>(0, at - before, after - before) / qMax<qint64>(1, after - before);
        return qint64(state.value("position_ms").toDouble()) - host;
    }

    // The lobby's inline player as its panel starts it.
    static std::unique_ptr<FeatureNewVideoPlayerState> startInlinePlayer()
    {
        auto page = std::make_unique<FeatureNewVideoPlayerState>();
        page->setInline(true);
        page->start({});
        return page;
    }
    static bool syncBoundTo(PlayerEngine *engine)
    {
        WatchPartySyncController *sync = findWatchPartySyncController();
        return engine && sync && sync->player() == engine;
    }

    static QString ofStep(const char *step, qint64 drift)
    {
        return QStringLiteral("%1: the guest is %2 ms from the host").arg(QLatin1String(step)).arg(drift);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(Sandbox::instance().isRunning(), qPrintable(Sandbox::instance().error()));
        QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    }
    void init()
    {
        app = std::make_unique<SandboxApp>();
        records = std::make_unique<QTemporaryDir>();
        registerFeatureRows(locator());
        preparePlayerWorld(*app, *records);
        hostToken = app->signIn(peerHostId).accessToken;
        putSeam<UserMessages>(std::make_shared<RecordedMessages>());
        Router::instance().toNamed(QStringLiteral("/home"));
        auto &env = DotEnv::instance();
        env.set(QStringLiteral("VOICE_AUDIO_SOURCE"),
                QStringLiteral("audiotestsrc is-live=true wave=sine freq=440 volume=0.5"));
        env.set(QStringLiteral("VOICE_AUDIO_SINK"), QStringLiteral("fakesink sync=true"));
        env.set(QStringLiteral("VOICE_FALLBACK_STUN_HOSTS"), QStringLiteral("127.0.0.1"));
        Sandbox::instance().control("POST", "playback/options", {{"clip", "long"}});
    }
    void cleanup()
    {
        if (party)
            runTask(party->leaveParty());
        runTask(detachWatchPartySync(true, true));
        player.reset();
        ControllerRegistry::instance().clear();
        Router::instance().resetForTest();
        app.reset();
        records.reset();
    }

    // The guest stays within the band of the host through play, pause,
    // a seek 20 s forward and 1.5×, also with the server's clock ahead of
    // both members'.
    void guestFollowsTheHost_data()
    {
        QTest::addColumn<int>("serverAheadMs");
        QTest::newRow("one clock") << 0;
        QTest::newRow("server 7 s ahead") << 7000;
    }
    void guestFollowsTheHost()
    {
        QFETCH(int, serverAheadMs);
        Sandbox::instance().control("POST", "watch-parties/socket", {{"clock_offset_ms", serverAheadMs}});
        const WatchPartyModel room = hostRoom(QStringLiteral("public"));
        QVERIFY(!room.id.isEmpty());
        QVERIFY(hostPlays(room));
        PartyPeer guest;
        guest.start(peerGuestId, room.inviteCode);
        QVERIFY2(guest.next("ready").has_value(), qPrintable(guest.errorOutput()));

        runTask(player->play());
        settleParty();
        qint64 drift = guestDrift(guest);
        QVERIFY2(qAbs(drift) <= followBandMs, qPrintable(ofStep("play", drift)));
        QVERIFY(guest.ask("state", "state").value("playing").toBool());

        runTask(player->pause());
        settleParty();
        drift = guestDrift(guest);
        QVERIFY2(qAbs(drift) <= followBandMs, qPrintable(ofStep("pause", drift)));
        QVERIFY(!guest.ask("state", "state").value("playing").toBool());

        runTask(player->play());
        runTask(player->seek(player->position() + 20000));
        settleParty();
        drift = guestDrift(guest);
        QVERIFY2(qAbs(drift) <= followBandMs, qPrintable(ofStep("seek", drift)));

        runTask(player->setRate(1.5));
        settleParty();
        drift = guestDrift(guest);
        QVERIFY2(qAbs(drift) <= followBandMs, qPrintable(ofStep("1.5x", drift)));
        const QJsonObject state = guest.ask("state", "state");
        QVERIFY(state.value("playing").toBool());
        QVERIFY(qAbs(state.value("rate").toDouble() - 1.5) < 0.1);
        QVERIFY(state.value("calibrated").toBool());
        QVERIFY(player->position() > 25000);
    }

    // The guest's network goes for 3 s while the host seeks: the guest comes
    // back by itself, joins again and is back within the band. The debug
    // lines of both members tell the run, and none carries a token.
    void guestComesBackAfterALostNetwork()
    {
        LogCapture hostLog;
        const WatchPartyModel room = hostRoom(QStringLiteral("public"));
        QVERIFY(!room.id.isEmpty());
        QVERIFY(hostPlays(room));
        PartyPeer guest;
        guest.start(peerGuestId, room.inviteCode, {}, true);
        QVERIFY2(guest.next("ready").has_value(), qPrintable(guest.errorOutput()));
        runTask(player->play());
        settleParty();

        const qsizetype joins = partyJoins().count(peerGuestId);
        Sandbox::instance().control("POST", "watch-parties/drop", {{"profile_id", peerGuestId}, {"for_ms", 3000}});
        runTask(player->seek(player->position() + 20000));
        QTRY_VERIFY_WITH_TIMEOUT(partyJoins().count(peerGuestId) > joins, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(guest.ask("state", "state").value("connected").toBool(), 20000);
        settleParty();
        const qint64 drift = guestDrift(guest);
        QVERIFY2(qAbs(drift) <= followBandMs, qPrintable(ofStep("back after the drop", drift)));
        guest.quit();

        const QString guestLog = guest.errorOutput();
        for (const QString &tag : {QStringLiteral("[WatchParty]"), QStringLiteral("[WatchPartySync]"),
                                   QStringLiteral("[WatchPartyClock]")})
            QVERIFY2(guestLog.contains(tag), qPrintable(tag + " missing from the guest's log:\n" + guestLog));
        QVERIFY(!guestLog.contains(guest.accessToken()));
        QVERIFY(!hostLog.matching(QStringLiteral("[WatchParty")).isEmpty());
        QVERIFY(hostLog.matching(hostToken).isEmpty());
        QVERIFY(hostLog.matching(guest.accessToken()).isEmpty());
    }

    // Voice between the two processes' members: each hears the other's turn,
    // and the host's film dims under the guest's voice and comes back after
    // it.
    void voiceBetweenTwoClients()
    {
        if (!GstWebRtcPort::ensureGstreamer())
            QFAIL("GStreamer with webrtcbin is needed (scripts/install-deps)");
        const WatchPartyModel room = hostRoom(QStringLiteral("private"));
        QVERIFY(!room.id.isEmpty());
        QVERIFY(hostPlays(room));
        runTask(player->play());
        runTask(player->setVolume(80));
        PartyPeer guest;
        guest.start(peerGuestId, room.inviteCode, {QStringLiteral("--no-player")});
        QVERIFY2(guest.next("joined").has_value(), qPrintable(guest.errorOutput()));

        QPointer<WatchPartyVoiceController> voice = WatchPartyVoiceController::findRegistered();
        QVERIFY(voice);
        auto *hostPort = qobject_cast<GstWebRtcPort *>(voice->port());
        QVERIFY(hostPort);
        auto connected = [](const QJsonObject &state) { return state.value("connection").toString() == "connected"; };
        QVERIFY(connected(guest.askUntil("voice", "voice", connected)));
        QTRY_COMPARE_WITH_TIMEOUT(hostPort->connectionState(), QStringLiteral("connected"), 20000);

        // The guest's turn: the host hears it over a dimmed film; the guest
        // hears nothing of its own.
        QVERIFY(guest.ask("talk", "talk").value("talking").toBool());
        QTRY_VERIFY_WITH_TIMEOUT(hostPort->remoteLevelDb().value_or(-200) > -40, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(player->volume(), 16.0, 20000);
        QVERIFY(voice->isRemoteTalking());
        QVERIFY(guest.ask("voice", "voice").value("remote_level_db").toDouble(-200) < -60);
        guest.ask("release", "released");
        QTRY_VERIFY_WITH_TIMEOUT(hostPort->remoteLevelDb().value_or(-200) < -60, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(player->volume(), 80.0, 20000);

        // The host's turn reaches the guest.
        runTask(voice->startTalking());
        QVERIFY(voice->isTalking());
        auto hears = [](const QJsonObject &state) { return state.value("remote_level_db").toDouble(-200) > -40; };
        QVERIFY(hears(guest.askUntil("voice", "voice", hears)));
        voice->releaseTalk();
        auto quiet = [](const QJsonObject &state) { return state.value("remote_level_db").toDouble(-200) < -60; };
        QVERIFY(quiet(guest.askUntil("voice", "voice", quiet)));
    }

    // The full player opened from the lobby takes the inline player's
    // engine; once it closes, the lobby's panel is told to make a new player
    // (not before the closing page is gone), which the party binds again.
    void lobbyPlayerComesBackAfterTheFullPlayer()
    {
        Sandbox::instance().control("POST", "watch-parties/socket", {{"clock_offset_ms", 0}});
        PlayerStage stage;
        const WatchPartyModel room = hostRoom(QStringLiteral("public"));
        QVERIFY(!room.id.isEmpty());
        runTask(party->prepareInlinePlayback());
        QVERIFY(party->hasInlineArgs());
        std::unique_ptr<FeatureNewVideoPlayerState> inlinePage = startInlinePlayer();
        QTRY_VERIFY_WITH_TIMEOUT(syncBoundTo(inlinePage->engine()), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(inlinePage->engine()->position() > 8000, 30000);

        const int generation = party->inlinePlayerGeneration();
        QVERIFY(Router::instance().toNamed(QStringLiteral("/video/niloufar-glass-clocks")));
        QTRY_VERIFY_WITH_TIMEOUT(stage.surface() && syncBoundTo(stage.surface()->engine()), 20000);
        QVERIFY(!inlinePage->engine());

        Router::instance().back();
        QTRY_VERIFY_WITH_TIMEOUT(!stage.page(), 20000);
        QCOMPARE(party->inlinePlayerGeneration(), generation);
        QVERIFY(!party->playbackReady());
        QTRY_COMPARE_WITH_TIMEOUT(party->inlinePlayerGeneration(), generation + 1, 5000);
        inlinePage = startInlinePlayer();
        QTRY_VERIFY_WITH_TIMEOUT(syncBoundTo(inlinePage->engine()), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(party->playbackReady() && inlinePage->engine()->duration() > 0, 20000);
    }

    // A member watching in the full player page when the room ends: the
    // page closes before its controllers go, and none is left registered.
    void roomEndsUnderTheFullPlayer()
    {
        PlayerStage stage;
        const WatchPartyModel room = hostRoom(QStringLiteral("public"));
        QVERIFY(!room.id.isEmpty());
        QVERIFY(Router::instance().toNamed(QStringLiteral("/video/niloufar-glass-clocks"),
                                           QVariantMap{{"watch_party", true}, {"watch_party_id", room.id}}));
        QTRY_VERIFY_WITH_TIMEOUT(stage.surface() && stage.surface()->engine(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(findWatchPartySyncController(), 20000);
        QPointer<QQuickItem> page = stage.page();
        QVERIFY(ControllerRegistry::instance().find<NewPageVideoPlayerController>());
        QVERIFY(ControllerRegistry::instance().find<PlayerOverlayController>());

        Sandbox::instance().control("POST", "watch-parties/end", {{"party_id", room.id}});
        QTRY_VERIFY_WITH_TIMEOUT(!page, 20000);
        QCOMPARE(Router::instance().current()->name, QStringLiteral("/home"));
        // None is left: a lasting one would be built again by its next use.
        auto &registry = ControllerRegistry::instance();
        QTRY_VERIFY_WITH_TIMEOUT(!registry.find<PlayerOverlayController>(), 20000);
        QVERIFY(!registry.find<NewPageVideoPlayerController>());
        QVERIFY(!registry.find<PlayerDisplayController>());
        QVERIFY(!registry.find<PlayerSessionController>());
        QVERIFY(!registry.find<PlayerSkipController>());
        QVERIFY(!registry.find<VideoSettingsController>());
        QVERIFY(!findWatchPartySyncController());
        QVERIFY(!party->sessionActive());
    }
};

QTEST_MAIN(TestItWatchPartyPeer)
#include "tst_it_watch_party_peer.moc"
