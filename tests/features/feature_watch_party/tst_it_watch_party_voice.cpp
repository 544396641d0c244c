#include "app/core/api/v2_watch_party_service.h"
#include "app/core/api/watch_party_socket_client.h"
#include "app/core/routes/app_routes.h"
#include "app/core/services/seams_watch_party.h"
#include "app/core/services/stored_keys.h"
#include "app/features/feature_watch_party/presentation/watch_party_controller.h"
#include "app/features/feature_watch_party/sync/watch_party_playback_binding.h"
#include "app/features/feature_watch_party/sync/watch_party_sync_controller.h"
#include "app/features/feature_watch_party/voice/watch_party_ptt_views.h"
#include "app/features/feature_watch_party/voice/watch_party_voice_controller.h"
#include "app/features/feature_watch_party/voice/watch_party_voice_row.h"
#include "app/features/feature_watch_party/voice/watch_party_voice_session.h"
#include "platform/gst_webrtc_port.h"
#include "platform/key_value_store.h"
#include "platform/media_engine.h"
#include "tests/support/channel_voice_session.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_webrtc_port.h"
#include "tests/support/log_capture.h"
#include "tests/support/sandbox_session.h"
#include "toolkit/overlay_host.h"
#include "toolkit/controller_registry.h"
#include "toolkit/router.h"

#include <QSignalSpy>
#include <QTest>

namespace {
const QString voiceHostId = QStringLiteral("pf_1001");
const QString voiceGuestId = QStringLiteral("pf_1003");

// The sandbox's log of one party channel event: the profile of each.
QStringList floorEvents(const QString &event)
{
    QStringList out;
    for (const QJsonValue &entry : Sandbox::instance().requests(0, QStringLiteral("/watch-party/") + event))
        out << entry.toObject().value("body").toObject().value("json").toObject().value("profile_id").toString();
    return out;
}

QVariantMap ackOf(const std::optional<QVariantMap> &answer) { return answer.value_or(QVariantMap{{"none", true}}); }

const QVariantMap floorGranted{{"ok", true}};
const QVariantMap floorBusy{{"error", "VOICE_FLOOR_BUSY"}};
const QVariantMap floorUnavailable{{"error", "VOICE_NOT_AVAILABLE"}};

bool waitForCount(QSignalSpy &spy, int count)
{
    for (int round = 0; spy.count() < count && round < 40; ++round)
        spy.wait(500);
    return spy.count() >= count;
}

// A tone as the microphone and a fake sink behind the level meter, with the
// loopback address for the ICE agent.
WebRtcAudioSettings voiceTone()
{
    WebRtcAudioSettings settings;
    settings.sourceElement = QStringLiteral("audiotestsrc is-live=true wave=sine freq=440 volume=0.5");
    settings.sinkElement = QStringLiteral("fakesink sync=true");
    settings.localAddress = QStringLiteral("127.0.0.1");
    return settings;
}

GstWebRtcPort *gstPortOf(const WatchPartyVoiceController *voice)
{
    return voice ? qobject_cast<GstWebRtcPort *>(voice->port()) : nullptr;
}

// Waits on the port's own measurements (about 40 a second: the microphone's
// and the remote audio's every 50 ms) until `done` holds.
bool waitOnLevels(GstWebRtcPort *port, const std::function<bool()> &done, int events = 1200)
{
    QSignalSpy levels(port, &GstWebRtcPort::levelsMeasured);
    for (int i = 0; i < events && !done(); ++i) {
        if (levels.isEmpty())
            levels.wait(2000);
        levels.clear();
    }
    return done();
}

bool hears(const GstWebRtcPort *port) { return port->remoteLevelDb().value_or(-200) > -40; }
bool silent(const GstWebRtcPort *port) { return port->remoteLevelDb().value_or(-200) < -60; }

// Another member of the room in this process: its own channel, session and
// voice on a pipeline of its own.
struct RoomMember
{
    RoomMember(const QString &partyId, const QString &profileId)
    {
        session = std::make_unique<ChannelVoiceSession>(channel, partyId);
        voice = std::make_unique<WatchPartyVoiceController>(partyId, profileId, session.get(),
                                                            std::make_unique<GstWebRtcPort>(voiceTone()));
        voice->onInit();
    }
    ~RoomMember() { runTask(voice->teardown()); }
    GstWebRtcPort *port() const { return gstPortOf(voice.get()); }

    WatchPartySocketClient channel;
    std::unique_ptr<ChannelVoiceSession> session;
    std::unique_ptr<WatchPartyVoiceController> voice;
};

// The party channel's voice events in the sandbox's log, in order, as
// "<event> <profile id>".
QStringList voiceEventsInOrder()
{
    QStringList out;
    for (const QJsonValue &value : Sandbox::instance().requests(0)) {
        const QJsonObject entry = value.toObject();
        const QString path = entry.value("path").toString();
        if (path == "/watch-party/voice:ptt_start" || path == "/watch-party/voice:ptt_stop")
            out << path.section(QLatin1Char('/'), 2) + QLatin1Char(' ')
                       + entry.value("body").toObject().value("json").toObject().value("profile_id").toString();
    }
    return out;
}
} // namespace

// The voice of a party room against the sandbox's "/watch-party" namespace:
// the floor, one holder at a time, and the signalling relay; and the party
// session starting and ending the voice through its seam.
class TestItWatchPartyVoice : public QObject
{
    Q_OBJECT
    SandboxApi api;
    QString partyId;

    // A room of the host (`voiceHostId`) with `voiceGuestId` joined over REST; the
    // stored profile is the host's again afterwards.
    void roomWithGuest(const QString &visibility)
    {
        partyId = runTask(locator().get<V2WatchPartyService>().create(QStringLiteral("mv_101"), QStringLiteral("movie"),
                                                                     visibility))
                      .id;
        KeyValueStore::instance().write(StoredKeys::v2ProfileId, voiceGuestId);
        runTask(locator().get<V2WatchPartyService>().join(partyId));
        KeyValueStore::instance().write(StoredKeys::v2ProfileId, voiceHostId);
    }

    // A private room with the host's and the guest's channels joined.
    void privateRoomJoined(WatchPartySocketClient &host, WatchPartySocketClient &guest)
    {
        roomWithGuest(QStringLiteral("private"));
        joinAs(host, partyId, voiceHostId);
        joinAs(guest, partyId, voiceGuestId);
    }

    static void joinAs(WatchPartySocketClient &client, const QString &party, const QString &profile)
    {
        runTask(client.joinRoom(party, profile));
        runTask(client.ensureJoined());
    }

private Q_SLOTS:
    void init()
    {
        api.start();
        api.signIn();
        ControllerRegistry::instance().clear();
    }
    void cleanup()
    {
        ControllerRegistry::instance().clear();
        api.stop();
    }

    // One holder at a time: the other is refused as busy until the floor is
    // given back, and every member hears who took it and when it was freed
    // (a stop, the sandbox ending the turn, the holder's channel closing).
    void floorOneAtATime()
    {
        WatchPartySocketClient host, guest;
        privateRoomJoined(host, guest);
        QSignalSpy guestHears(&guest, &WatchPartySocketClient::pttActiveReceived);
        QSignalSpy guestFreed(&guest, &WatchPartySocketClient::pttInactiveReceived);
        QSignalSpy hostFreed(&host, &WatchPartySocketClient::pttInactiveReceived);

        QCOMPARE(ackOf(runTask(host.requestPttStart())), floorGranted);
        QVERIFY(waitForCount(guestHears, 1));
        QCOMPARE(guestHears.at(0).at(0).toMap(), (QVariantMap{{"profile_id", voiceHostId}, {"name", "نیلا"}}));
        QCOMPARE(ackOf(runTask(guest.requestPttStart())), floorBusy);

        host.sendPttStop();
        QVERIFY(waitForCount(guestFreed, 1));
        QCOMPARE(guestFreed.at(0).at(0).toMap(), (QVariantMap{{"profile_id", voiceHostId}}));
        QCOMPARE(ackOf(runTask(guest.requestPttStart())), floorGranted);

        const QJsonValue ended =
            Sandbox::instance().control("POST", "watch-parties/voice/end-turn", {{"party_id", partyId}});
        QCOMPARE(ended.toObject().value("profile_id").toString(), voiceGuestId);
        // The whole room hears it, the holder included: the host its own
        // stop first.
        QVERIFY(waitForCount(hostFreed, 2));
        QCOMPARE(hostFreed.at(0).at(0).toMap(), (QVariantMap{{"profile_id", voiceHostId}}));
        QCOMPARE(hostFreed.at(1).at(0).toMap(), (QVariantMap{{"profile_id", voiceGuestId}}));

        QCOMPARE(ackOf(runTask(guest.requestPttStart())), floorGranted);
        guest.disconnect();
        QVERIFY(waitForCount(hostFreed, 3));
        QCOMPARE(hostFreed.at(2).at(0).toMap(), (QVariantMap{{"profile_id", voiceGuestId}}));
        QCOMPARE(ackOf(runTask(host.requestPttStart())), floorGranted);
        QCOMPARE(floorEvents("voice:ptt_start"), (QStringList{voiceHostId, voiceGuestId, voiceGuestId, voiceGuestId, voiceHostId}));
    }

    void notAvailableInAPublicRoom()
    {
        roomWithGuest(QStringLiteral("public"));
        WatchPartySocketClient host;
        joinAs(host, partyId, voiceHostId);
        QCOMPARE(ackOf(runTask(host.requestPttStart())), floorUnavailable);
    }

    // The acknowledgement delayed: a stop sent before it leaves the floor
    // free once the late grant was given back. Withheld: the client's 5 s
    // limit runs out and nobody holds the floor.
    void lateAndWithheldAcknowledgements()
    {
        WatchPartySocketClient host, guest;
        privateRoomJoined(host, guest);
        QSignalSpy guestFreed(&guest, &WatchPartySocketClient::pttInactiveReceived);

        Sandbox::instance().control("POST", "watch-parties/voice", {{"ack_delay_ms", 300}});
        QCOMPARE(ackOf(runTask(host.requestPttStart())), floorGranted);
        host.sendPttStop();
        QVERIFY(waitForCount(guestFreed, 1));
        QCOMPARE(Sandbox::instance().control("GET", "watch-parties/voice").toObject().value("holders").toObject(),
                 QJsonObject());

        FakeClock clock;
        Sandbox::instance().control("POST", "watch-parties/voice", {{"ack_delay_ms", 0}, {"withhold_ack", true}});
        auto withheld = startTask(host.requestPttStart());
        QTRY_COMPARE_WITH_TIMEOUT(floorEvents("voice:ptt_start").size(), 2, 20000);
        clock.advance(WatchPartySocketClient::pttStartTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(withheld->done, 20000);
        QVERIFY(!withheld->take().has_value());
        QCOMPARE(Sandbox::instance().control("GET", "watch-parties/voice").toObject().value("holders").toObject(),
                 QJsonObject());
    }

    // A signal goes to its addressee only, with the sender added; one
    // without an addressee to the others of the room.
    void signalsReachTheirAddressee()
    {
        WatchPartySocketClient host, guest;
        privateRoomJoined(host, guest);
        QSignalSpy guestGets(&guest, &WatchPartySocketClient::voiceSignalReceived);
        QSignalSpy hostGets(&host, &WatchPartySocketClient::voiceSignalReceived);

        host.sendVoiceSignal(QStringLiteral("pf_absent"), QStringLiteral("offer"), QStringLiteral("v=0 lost"));
        host.sendVoiceSignal(voiceGuestId, QStringLiteral("offer"), QStringLiteral("v=0 to guest"));
        QVERIFY(waitForCount(guestGets, 1));
        QVariantMap offer = guestGets.at(0).at(0).toMap();
        QCOMPARE(offer.value("from_profile_id").toString(), voiceHostId);
        QCOMPARE(offer.value("to_profile_id").toString(), voiceGuestId);
        QCOMPARE(offer.value("sdp").toString(), QStringLiteral("v=0 to guest"));

        const QVariantMap candidate{{"candidate", "candidate:1 1 UDP 1 127.0.0.1 5000 typ host"}, {"sdpMid", "0"},
                                    {"sdpMLineIndex", 0}};
        guest.sendVoiceSignal(std::nullopt, QStringLiteral("ice"), std::nullopt, candidate);
        QVERIFY(waitForCount(hostGets, 1));
        QCOMPARE(hostGets.at(0).at(0).toMap().value("candidate").toMap(), candidate);
        QCOMPARE(hostGets.at(0).at(0).toMap().value("from_profile_id").toString(), voiceGuestId);
        QCOMPARE(guestGets.count(), 1);
    }

    // The party session starts the voice of its private room through the
    // seam, shows it as its voice controller, carries its signals and floor
    // on the party channel, and tears it down when the member leaves.
    void partySessionRunsTheVoice()
    {
        registerWatchPartyVoiceRow(locator());
        auto ports = std::make_shared<RecordingPortFactory>();
        locator().put<WebRtcPortFactory>(ports);
        WatchPartyController *party = ensureWatchPartyController();
        QSignalSpy voiceChanged(party, &WatchPartyController::voiceControllerChanged);

        QVERIFY(runTask(party->createParty(QStringLiteral("mv_101"), QStringLiteral("movie"),
                                           QStringLiteral("private")))
                    .has_value());
        partyId = party->currentParty()->id;
        runTask(party->resumeLobbySession());
        KeyValueStore::instance().write(StoredKeys::v2ProfileId, voiceGuestId);
        runTask(locator().get<V2WatchPartyService>().join(partyId));
        KeyValueStore::instance().write(StoredKeys::v2ProfileId, voiceHostId);

        QPointer<WatchPartyVoiceController> voice = WatchPartyVoiceController::findRegistered();
        QVERIFY(voice);
        QCOMPARE(party->voiceController(), voice.data());
        QVERIFY(voiceChanged.count() >= 1);
        QVERIFY(party->lobbyVoiceWanted());
        QCOMPARE(WatchPartyVoiceSession::find(), WatchPartyControllerVoiceSession::of(party));

        // The guest comes online: the host, first in text order, offers.
        WatchPartySocketClient guest;
        QSignalSpy guestGets(&guest, &WatchPartySocketClient::voiceSignalReceived);
        joinAs(guest, partyId, voiceGuestId);
        QVERIFY(waitForCount(guestGets, 1));
        const QVariantMap offer = guestGets.at(0).at(0).toMap();
        QCOMPARE(offer.value("type").toString(), QStringLiteral("offer"));
        QCOMPARE(offer.value("from_profile_id").toString(), voiceHostId);
        QCOMPARE(offer.value("to_profile_id").toString(), voiceGuestId);
        QVERIFY(!offer.value("sdp").toString().isEmpty());
        QCOMPARE(ports->made.last()->lastConfiguration.value("iceServers").toArray().first().toObject().value("urls"),
                 QJsonValue(QJsonArray{"stun:127.0.0.1:3478"}));

        // The guest's answer and turn reach the host's voice.
        guest.sendVoiceSignal(voiceHostId, QStringLiteral("answer"), QStringLiteral("v=0 answer"));
        QTRY_VERIFY_WITH_TIMEOUT(ports->made.last()->calls.contains("remote:answer"), 20000);
        QCOMPARE(ackOf(runTask(guest.requestPttStart())), floorGranted);
        QTRY_VERIFY_WITH_TIMEOUT(voice->isRemoteTalking(), 20000);
        QCOMPARE(voice->remoteSpeakerName(), QStringLiteral("کوچولو"));
        guest.sendPttStop();
        QTRY_VERIFY_WITH_TIMEOUT(!voice->isRemoteTalking(), 20000);

        // Leaving the lobby: "voice:ptt_stop" goes out and the voice is gone.
        const qsizetype stopsBefore = floorEvents("voice:ptt_stop").count(voiceHostId);
        QPointer<FakeWebRtcPort> port = ports->made.last();
        runTask(party->endLobbySession(party->sessionGeneration()));
        QVERIFY(!WatchPartyVoiceController::findRegistered());
        QTRY_VERIFY_WITH_TIMEOUT(!voice, 20000);
        QVERIFY(!party->voiceController());
        QTRY_VERIFY_WITH_TIMEOUT(floorEvents("voice:ptt_stop").count(voiceHostId) > stopsBefore, 20000);
    }

    // The host (this app's party session and voice) and a guest on real
    // pipelines: each hears the other while that one holds the floor and
    // nothing after the release; a member who waits for the floor cannot
    // press; two presses at once get one grant; a late grant let go before
    // it came is given back; a third member who would take the host's one
    // connection is ignored; leaving the lobby ends the voice.
    void twoMembersTalkInTurn()
    {
        if (!GstWebRtcPort::ensureGstreamer())
            QFAIL("GStreamer with webrtcbin is needed (scripts/install-deps)");
        LogCapture log;
        registerWatchPartyVoiceRow(locator());
        locator().put<WebRtcPortFactory>(std::make_shared<GstWebRtcPortFactory>(voiceTone()));
        WatchPartyController *party = ensureWatchPartyController();
        QVERIFY(runTask(party->createParty(QStringLiteral("mv_101"), QStringLiteral("movie"),
                                           QStringLiteral("private")))
                    .has_value());
        partyId = party->currentParty()->id;
        runTask(party->resumeLobbySession());
        QPointer<WatchPartyVoiceController> host = WatchPartyVoiceController::findRegistered();
        QVERIFY(host);
        GstWebRtcPort *hostPort = gstPortOf(host);
        QVERIFY(hostPort);

        Sandbox::instance().control("POST", "watch-parties/member",
                                    {{"party_id", partyId}, {"profile_id", voiceGuestId}, {"name", "کوچولو"}});
        RoomMember guest(partyId, voiceGuestId);
        joinAs(guest.channel, partyId, voiceGuestId);
        QVERIFY(waitOnLevels(hostPort, [&] {
            return hostPort->connectionState() == "connected" && guest.port()->connectionState() == "connected";
        }));

        // The host holds the floor: the guest hears the tone, the host
        // nothing; after the release both are quiet within a second.
        runTask(host->startTalking());
        QVERIFY(host->isTalking());
        QVERIFY(waitOnLevels(guest.port(), [&] { return hears(guest.port()); }));
        QVERIFY(silent(hostPort));
        QTRY_VERIFY_WITH_TIMEOUT(guest.voice->isRemoteTalking(), 20000);
        host->releaseTalk();
        QVERIFY(waitOnLevels(guest.port(), [&] { return silent(guest.port()) && silent(hostPort); }, 100));

        // The other way round; meanwhile the host's button waits its turn
        // and a press asks for nothing.
        runTask(guest.voice->startTalking());
        QVERIFY(guest.voice->isTalking());
        QVERIFY(waitOnLevels(hostPort, [&] { return hears(hostPort); }));
        QVERIFY(silent(guest.port()));
        WatchPartyPttButtonState button;
        QTRY_VERIFY_WITH_TIMEOUT(button.busy(), 20000);
        QCOMPARE(button.label(), QStringLiteral("منتظر نوبت صحبت…"));
        const QStringList before = voiceEventsInOrder();
        button._onMicPointerDown();
        button._onMicPointerUp();
        QCOMPARE(voiceEventsInOrder(), before);
        guest.voice->releaseTalk();
        QVERIFY(waitOnLevels(hostPort, [&] { return silent(guest.port()) && silent(hostPort); }, 100));
        QTRY_VERIFY_WITH_TIMEOUT(!button.busy(), 20000);

        // Both press at once: one gets the floor, the other hears it is
        // taken, and gets it on a new press after the release.
        OverlayHost *overlay = locator().find<OverlayHost>();
        QVERIFY(overlay);
        QSignalSpy snacks(overlay, &OverlayHost::snackChanged);
        auto hostPress = startTask(host->startTalking());
        auto guestPress = startTask(guest.voice->startTalking());
        QTRY_VERIFY_WITH_TIMEOUT(hostPress->done && guestPress->done, 20000);
        QVERIFY(host->isTalking() != guest.voice->isTalking());
        WatchPartyVoiceController *winner = host->isTalking() ? host.data() : guest.voice.get();
        WatchPartyVoiceController *other = winner == host.data() ? guest.voice.get() : host.data();
        QVERIFY(other->isRemoteTalking());
        QVERIFY(!snacks.isEmpty());
        QCOMPARE(overlay->snackProperties().value("message").toString(), QStringLiteral("نفر دیگر در حال صحبت است."));
        winner->releaseTalk();
        QTRY_VERIFY_WITH_TIMEOUT(!other->isRemoteTalking(), 20000);
        runTask(other->startTalking());
        QVERIFY(other->isTalking());
        other->releaseTalk();
        QTRY_VERIFY_WITH_TIMEOUT(!winner->isRemoteTalking(), 20000);

        // The grant comes a second late and the button was let go before:
        // the floor is asked for, given back, and free.
        Sandbox::instance().control("POST", "watch-parties/voice", {{"ack_delay_ms", 1000}});
        const qsizetype asked = voiceEventsInOrder().size();
        auto latePress = startTask(host->startTalking());
        QTRY_VERIFY_WITH_TIMEOUT(voiceEventsInOrder().size() > asked, 20000);
        host->releaseTalk();
        QTRY_VERIFY_WITH_TIMEOUT(latePress->done, 20000);
        QVERIFY(!host->isTalking());
        QTRY_COMPARE_WITH_TIMEOUT(voiceEventsInOrder().mid(asked),
                                  (QStringList{"voice:ptt_start " + voiceHostId, "voice:ptt_stop " + voiceHostId}), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(
            Sandbox::instance().control("GET", "watch-parties/voice").toObject().value("holders").toObject(),
            QJsonObject(), 20000);
        Sandbox::instance().control("POST", "watch-parties/voice", {{"ack_delay_ms", 0}});

        // Party playback on the host: its film at 80 goes down to a fifth
        // while either member holds the floor (the guest's turn through the
        // sync controller, the host's own grant through its voice) and comes
        // back when the floor is freed.
        {
            MediaEngineOptions silentFilm;
            silentFilm.videoOutput = MediaEngineOptions::VideoOutput::None;
            silentFilm.audioOutput = QStringLiteral("null");
            MediaEngine film(silentFilm);
            runTask(film.open(Sandbox::instance().url() + QStringLiteral("/media/hls/demo/master.m3u8")));
            runTask(film.setVolume(80));
            Router::instance().resetForTest();
            registerAppRoutes(Router::instance());
            QVERIFY(Router::instance().toNamed(QStringLiteral("/video/mv_101"),
                                               QVariantMap{{"watch_party", true}, {"watch_party_id", partyId}}));
            runTask(attachWatchPartySync(&film));
            QVERIFY(findWatchPartySyncController());
            QCOMPARE(WatchPartyVoiceController::findRegistered(), host.data());
            QCOMPARE(film.volume(), 80.0);

            runTask(guest.voice->startTalking());
            QTRY_COMPARE_WITH_TIMEOUT(film.volume(), 16.0, 20000);
            guest.voice->releaseTalk();
            QTRY_COMPARE_WITH_TIMEOUT(film.volume(), 80.0, 20000);
            QTRY_VERIFY_WITH_TIMEOUT(!host->isRemoteTalking(), 20000);

            runTask(host->startTalking());
            QVERIFY(host->isTalking());
            QTRY_COMPARE_WITH_TIMEOUT(film.volume(), 16.0, 20000);
            host->releaseTalk();
            QTRY_COMPARE_WITH_TIMEOUT(film.volume(), 80.0, 20000);
            QTRY_VERIFY_WITH_TIMEOUT(!guest.voice->isRemoteTalking(), 20000);

            runTask(detachWatchPartySync(false));
            QCOMPARE(WatchPartyVoiceController::findRegistered(), host.data());
            Router::instance().resetForTest();
        }

        // A third member whose id sorts before the host's would take the
        // host's connection with its offer: the host drops its signals and
        // still talks with the first guest.
        const QString thirdId = QStringLiteral("pf_0900");
        Sandbox::instance().control("POST", "watch-parties/member",
                                    {{"party_id", partyId}, {"profile_id", thirdId}, {"name", "سوم"}});
        RoomMember third(partyId, thirdId);
        joinAs(third.channel, partyId, thirdId);
        QVERIFY(third.voice->isOfferer());
        QTRY_VERIFY_WITH_TIMEOUT(
            !log.matching(QStringLiteral("[WatchPartyVoice] signal from a member other than the paired one dropped"))
                 .isEmpty(),
            20000);
        runTask(host->startTalking());
        QVERIFY(waitOnLevels(guest.port(), [&] { return hears(guest.port()); }));
        QCOMPARE(hostPort->connectionState(), QStringLiteral("connected"));
        host->releaseTalk();

        // Leaving the lobby: the stop goes out and the host's pipeline is
        // released with its voice.
        QPointer<GstWebRtcPort> released(hostPort);
        const qsizetype stopsBefore = voiceEventsInOrder().count("voice:ptt_stop " + voiceHostId);
        runTask(party->endLobbySession(party->sessionGeneration()));
        QVERIFY(!WatchPartyVoiceController::findRegistered());
        QVERIFY(!released);
        QTRY_VERIFY_WITH_TIMEOUT(voiceEventsInOrder().count("voice:ptt_stop " + voiceHostId) > stopsBefore, 20000);
        QVERIFY(waitOnLevels(guest.port(), [&] { return guest.port()->connectionState() != "connected"; }));
    }
};

QTEST_GUILESS_MAIN(TestItWatchPartyVoice)
#include "tst_it_watch_party_voice.moc"
