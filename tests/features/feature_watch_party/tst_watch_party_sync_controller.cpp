/*
 * Runs one member's playback sync over a fake player engine, a scripted channel and a fake clock,
 * then reads back the calls made on the player and the events sent to the room. The earlier tests
 * make the controller directly through SyncStage, start it from a party holding a snapshot, and
 * then deliver events or report player changes and advance the clock. The later ones go through
 * attachWatchPartySync, which finds the party through the current route and the registered session
 * controller. Whether the member is host or guest follows from the stored profile id. Records pile
 * up, so tests clear them after the first alignment.
 */
#include "app/core/api/v2_session.h"
#include "app/core/api/watch_party_socket_client.h"
#include "app/core/routes/app_routes.h"
#include "app/features/feature_video_player/presentation/player_party_controls.h"
#include "app/features/feature_watch_party/presentation/watch_party_controller.h"
#include "app/features/feature_watch_party/presentation/watch_party_overlay.h"
#include "app/features/feature_watch_party/sync/watch_party_playback_binding.h"
#include "app/features/feature_watch_party/sync/watch_party_sync_controller.h"
#include "app/features/feature_watch_party/voice/watch_party_voice_session.h"
#include "platform/dotenv.h"
#include "platform/key_value_store.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_party_channel.h"
#include "tests/support/fake_player_engine.h"
#include "tests/support/log_capture.h"
#include "tests/support/player_test_doubles.h"
#include "tests/support/run_task.h"
#include "tests/support/test_services.h"
#include "toolkit/router.h"

#include <QDateTime>
#include <QSignalSpy>
#include <QTest>

namespace {
const QString kGuestId = QStringLiteral("pf_guest");
const QString kHostId = QStringLiteral("pf_host");

// Written in UTC with milliseconds, because an anchor cut to whole seconds would shift the target
// by up to a second: 1500 gives 1970-01-01T00:00:01.500Z.
QString isoAt(qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs); }

// A snapshot of room "wp_1" at `positionMs`, anchored now when playing.
QVariantMap snapshotJson(qint64 positionMs, bool playing, qint64 seq = 1, const QString &status = QStringLiteral("playing"))
{
    // Read from the Clock in force, so a test sets up its FakeClock before it builds a snapshot.
    // The server time and the anchor share this value, which makes the snapshot exactly zero old
    // when it is built.
    const qint64 now = Clock::instance().nowMs();
    // position_sec is a whole-number division, so 500 ms gives 0; the exact position is in
    // position_ms.
    QVariantMap json{{"party_id", "wp_1"},     {"position_ms", positionMs}, {"position_sec", positionMs / 1000},
                     {"is_playing", playing},  {"seq", seq},               {"status", status},
                     {"server_time_ms", now},  {"host_profile_id", kHostId}, {"playback_rate", 1.0}};
    // A paused snapshot gets no anchor, as no playing time is to be added to its position.
    if (playing)
        json.insert("playback_anchor_at", isoAt(now));
    return json;
}

// The party takes its status from the snapshot, so the two cannot disagree at the start.
WatchPartyModel partyWith(const QVariantMap &sync, bool guestControls = false)
{
    return WatchPartyModel::fromJson(QVariantMap{{"id", "wp_1"},
                                                 {"host_profile_id", kHostId},
                                                 {"status", sync.value("status")},
                                                 {"guest_controls", guestControls},
                                                 {"sync", sync}});
}

// Drops the five characters of "seek ", so "seek 40300" gives 40300. Meant for seek calls: text
// that is no number would give 0.
qint64 seekTarget(const QString &call) { return call.mid(5).toLongLong(); }

// One member's player bound to room "wp_1" over a scripted channel, on the
// fake clock; `profileId` is the stored profile.
struct SyncStage
{
    // The order of these members matters: they are destroyed from the last to the first, so the
    // controller goes before the socket and the engine it points to, and the clock goes last.
    FakeClock clock;
    FakePlayerEngine engine;
    WatchPartySocketClient socket;
    std::unique_ptr<WatchPartySyncController> sync;

    explicit SyncStage(const QString &profileId)
    {
        // Written before a controller exists, since the stored profile decides the role: with
        // kHostId the member is the host of the parties built above.
        KeyValueStore::instance().write(QStringLiteral("v2_profile_id"), profileId);
        // The factory has to be in place before the join, which is when the channel is made.
        socket.setChannelFactory(FakePartyChannel::factory());
        runTask(socket.joinRoom(QStringLiteral("wp_1"), profileId));
    }
    ~SyncStage()
    {
        // A controller made by start() is in no registry, so nobody else closes it. Tests that
        // attach through the binding leave this pointer empty.
        if (sync)
            sync->onClose();
        sync.reset();
    }
    // The newest channel made by anyone, not necessarily this stage's own: after sessionWith() has
    // joined, it is the session's channel.
    FakePartyChannel &channel() { return *FakePartyChannel::made().last(); }
    void start(const WatchPartyModel &party) { sync = std::make_unique<WatchPartySyncController>(party, &engine, &socket); }
    // Lets the player follow the party's target for `ms` (no drift).
    void follow(qint64 ms)
    {
        // The player is put where the target will be after the coming 100 ms, so the two meet
        // again at the end of each step and drift apart by 100 ms at most in between. The loop
        // goes in whole steps, 45 of them for 4500 ms. Without a target only the clock moves.
        for (qint64 passed = 0; passed < ms; passed += 100) {
            if (const std::optional<qint64> target = sync->_expectedNowMs())
                engine.reportPositionMs(*target + 100);
            clock.advance(100);
        }
    }
    // The positions sent with one kind of event, in the order of sending, as text so that they
    // compare with a plain string list. A payload without a position shows up as "0". It covers
    // what was sent since the list was last cleared.
    QStringList sentOf(const QString &event)
    {
        QStringList found;
        for (const FakePartyChannel::Sent &sent : channel().sent)
            if (sent.event == event)
                found << QString::number(sent.payload.value("position_ms").toLongLong());
        return found;
    }
    // The same selection with whole payloads, for checks on other fields such as the rate.
    QList<QVariantMap> payloadsOf(const QString &event)
    {
        QList<QVariantMap> found;
        for (const FakePartyChannel::Sent &sent : channel().sent)
            if (sent.event == event)
                found << sent.payload;
        return found;
    }
    // The engine records its calls as text, such as "seek 0" or "rate 0.98", so the prefix picks
    // the kind of call and the rest keeps its argument.
    QStringList callsStartingWith(const QString &prefix)
    {
        QStringList found;
        for (const QString &call : engine.calls())
            if (call.startsWith(prefix))
                found << call;
        return found;
    }
};
} // namespace

// The registered session controller with `party` current, its channel
// scripted and joined as the stored profile.
WatchPartyController *sessionWith(const WatchPartyModel &party)
{
    // The room joined is the party's own id, so socket and party agree. The join adds a channel,
    // which is from then on the last one made; tests that want to deliver to the session must
    // fetch it after this call.
    WatchPartyController *session = ensureWatchPartyController();
    session->socket().setChannelFactory(FakePartyChannel::factory());
    session->replaceCurrentParty(party);
    runTask(session->socket().joinRoom(party.id, KeyValueStore::instance().read(QStringLiteral("v2_profile_id")).toString()));
    return session;
}

// The playback sync of one party member, and the binding that makes it for
// the player, over a fake engine, a scripted channel and the fake clock.
class TestWatchPartySyncController : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Builds everything anew for each test, from the bottom up: the store, then the services, then
    // the routes. The login comes last because it is looked up among the services.
    void init()
    {
        KeyValueStore::instance().resetForTest();
        KeyValueStore::instance().initInMemory();
        ControllerRegistry::instance().clear();
        installCoreServices();
        DotEnv::instance().set(QStringLiteral("USE_LOCAL_API"), QStringLiteral("true"));
        Router::instance().resetForTest();
        registerAppRoutes(Router::instance());
        // Signed in as the guest; a SyncStage for the host overwrites the stored profile
        // afterwards.
        runTask(locator().get<V2Session>().saveLogin(QStringLiteral("tok"), QStringLiteral("rt"), QStringLiteral("u1"),
                                                     QStringLiteral("dev"), kGuestId));
    }
    // A failed check returns from a test at once, before its own detach, so what it registered is
    // dropped here as well.
    void cleanup()
    {
        ControllerRegistry::instance().clear();
        Router::instance().resetForTest();
    }

    // A guest playing against a target: speed corrections first, a seek
    // only beyond 10 s; back near the target the party's rate returns.
    void driftLadder_data()
    {
        // Drift is the player's position minus the target, so a positive value means the player is
        // ahead.
        QTest::addColumn<qint64>("drift");
        QTest::addColumn<QStringList>("rates");
        QTest::addColumn<bool>("seeks");
        QTest::newRow("within 400 ms") << qint64(300) << QStringList() << false;
        // 600 ms is more than the 400 ms that count as back in step, yet too little to start a
        // correction: in this band nothing is done either way.
        QTest::newRow("dead band") << qint64(600) << QStringList() << false;
        // Ahead of the party the player is slowed to 0.98; the next row, behind it, speeds up to
        // 1.05.
        QTest::newRow("1.5 s ahead") << qint64(1500) << QStringList{"rate 0.98"} << false;
        QTest::newRow("3 s behind") << qint64(-3000) << QStringList{"rate 1.05"} << false;
        // The seek replaces the speed correction, hence no rate call in this row.
        QTest::newRow("15 s ahead") << qint64(15000) << QStringList() << true;
    }
    void driftLadder()
    {
        QFETCH(qint64, drift);
        QFETCH(QStringList, rates);
        QFETCH(bool, seeks);
        SyncStage stage(kGuestId);
        stage.engine.reportDurationMs(3600000);
        stage.engine.reportPlayingState(true);
        // The party plays from 60 s, so the target keeps moving with the clock from here on.
        stage.start(partyWith(snapshotJson(60000, true)));
        // The first alignment seeks; the next 4 s are quiet.
        stage.follow(4500);
        QVERIFY(stage.sync->alignedOnce());
        // Drops the calls of the first alignment, whose seek would otherwise be counted below.
        stage.engine.clearRecords();
        LogCapture log;

        // The clock stands still between this report and the tick, so the tick sees exactly the
        // drift of the row.
        stage.engine.reportPositionMs(*stage.sync->_expectedNowMs() + drift);
        stage.sync->_driftTick();
        // Player calls may be finished on a later turn of the event loop, so the queue is run
        // before the records are read.
        QCoreApplication::processEvents();
        QCOMPARE(stage.callsStartingWith("rate"), rates);
        QCOMPARE(stage.callsStartingWith("seek").size(), seeks ? 1 : 0);
        QCOMPARE(log.matching("[WatchPartySync] hard seek").size(), seeks ? 1 : 0);
        // Rows without a speed correction, the seeking one included, have no rate to bring back.
        if (rates.isEmpty())
            return;
        // Back within 400 ms: the party's rate again.
        stage.engine.clearRecords();
        // 100 ms off on purpose: being near the target is enough, an exact hit is not needed.
        stage.engine.reportPositionMs(*stage.sync->_expectedNowMs() + 100);
        stage.sync->_driftTick();
        QCoreApplication::processEvents();
        QCOMPARE(stage.callsStartingWith("rate"), QStringList{"rate 1"});
    }

    void rateSignificance_data()
    {
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("to");
        QTest::addColumn<bool>("significant");
        QTest::newRow("0.007 apart") << 1.0 << 1.007 << false;
        QTest::newRow("0.01 at 1.0") << 1.01 << 1.0 << false;
        // The step is the same 0.01 as in the row above, but at 0.8 it makes 1.25 %, so the size
        // relative to the rate counts as well.
        QTest::newRow("1.2 % at 0.8") << 0.8 << 0.81 << true;
        QTest::newRow("0.015 apart") << 1.0 << 1.015 << true;
        // Has to be significant, or the end of a drift correction would go unnoticed and the
        // player would stay slow.
        QTest::newRow("a correction back") << 0.98 << 1.0 << true;
    }
    void rateSignificance()
    {
        QFETCH(double, from);
        QFETCH(double, to);
        QTEST(WatchPartySyncController::isRateChangeSignificant(from, to), "significant");
    }

    // The corrective seek leads by half the best round trip plus 80 ms, at
    // most 180 ms, only when behind a playing party.
    void hardSeekLead_data()
    {
        // An rtt of -1 is this table's mark for skipping the calibration. The leads are worked out
        // as 60 / 2 + 80 = 110, then 400 / 2 + 80 = 280 cut to 180, then 80 alone without a round
        // trip.
        QTest::addColumn<qint64>("rtt");
        QTest::addColumn<qint64>("drift");
        QTest::addColumn<qint64>("lead");
        QTest::newRow("rtt 60") << qint64(60) << qint64(-5000) << qint64(110);
        QTest::newRow("rtt 400") << qint64(400) << qint64(-5000) << qint64(180);
        QTest::newRow("uncalibrated") << qint64(-1) << qint64(-5000) << qint64(80);
        QTest::newRow("ahead") << qint64(60) << qint64(5000) << qint64(0);
    }
    void hardSeekLead()
    {
        QFETCH(qint64, rtt);
        QFETCH(qint64, drift);
        SyncStage stage(kGuestId);
        stage.start(partyWith(snapshotJson(0, false, 0, QStringLiteral("lobby"))));
        if (rtt >= 0) {
            // A single sample, so the best round trip is exactly the rtt of the row.
            runTask(stage.sync->clock().calibrate(
                [rtt] { return finishedTask(std::optional<WatchPartyTimeSample>(WatchPartyTimeSample{rtt, 0})); }, 1));
        }
        QTEST(stage.sync->_hardSeekLead(drift, true), "lead");
        // The target of a party that is not playing stands still, so there is nothing to lead,
        // however large the drift.
        QCOMPARE(stage.sync->_hardSeekLead(drift, false), qint64(0));
    }

    // No seek into the last 250 ms, and none near the start.
    void endAndStartOfTheTitle()
    {
        SyncStage stage(kGuestId);
        // With 5100 ms in all, the latest seek target is 5100 - 250 = 4850; a negative one is
        // raised to 0.
        stage.engine.reportDurationMs(5100);
        // The player is 200 ms short of the party's 500 ms. The controller has to count this as
        // aligned without a seek.
        stage.engine.reportPositionMs(300);
        stage.start(partyWith(snapshotJson(500, false, 1, QStringLiteral("paused"))));
        QCOMPARE(stage.sync->_clampToEnd(5000), qint64(4850));
        QCOMPARE(stage.sync->_clampToEnd(-20), qint64(0));
        stage.clock.advance(2000);
        QVERIFY(stage.sync->alignedOnce());
        QCOMPARE(stage.callsStartingWith("seek"), QStringList());
    }

    // A stale seq is dropped; seq 0 always passes.
    void snapshotOrder()
    {
        SyncStage stage(kGuestId);
        stage.start(partyWith(snapshotJson(0, false, 0, QStringLiteral("lobby"))));
        stage.channel().deliver("sync:state", snapshotJson(7000, false, 7, "paused"));
        // Comes after seq 7 and is older, so the position of 7000 must stand.
        stage.channel().deliver("sync:state", snapshotJson(5000, false, 5, "paused"));
        QCOMPARE(stage.sync->lastSnapshot()->positionMs, qint64(7000));
        stage.channel().deliver("sync:state", snapshotJson(9000, false, 0, "paused"));
        QCOMPARE(stage.sync->lastSnapshot()->positionMs, qint64(9000));
        // The snapshot with seq 0 was applied but did not move the counter, so later ones are
        // still measured against 7.
        QCOMPARE(stage.sync->lastSeq(), qint64(7));
    }

    // Snapshots that come while buffering before the first alignment wait;
    // only the newest is applied, as a jump, when buffering ends.
    void bufferingGuestAppliesTheNewestSnapshot()
    {
        SyncStage stage(kGuestId);
        stage.start(partyWith(snapshotJson(0, false, 0, QStringLiteral("lobby"))));
        // Reported before any playing snapshot arrives. With the duration known as well, buffering
        // is what holds the alignment back.
        stage.engine.reportBufferingState(true);
        stage.engine.reportDurationMs(3600000);
        stage.channel().deliver("sync:state", snapshotJson(20000, true, 1));
        stage.channel().deliver("sync:state", snapshotJson(40000, true, 2));
        QCOMPARE(stage.callsStartingWith("seek"), QStringList());
        // Lets the party play on during the wait, so the seek must aim at the running position and
        // not at the one in the snapshot.
        stage.clock.advance(300);
        stage.engine.reportBufferingState(false);
        QCoreApplication::processEvents();
        const QStringList seeks = stage.callsStartingWith("seek");
        QCOMPARE(seeks.size(), 1);
        // The target is 40000 + 300 = 40300, and a seek may lead it by up to 180 ms. Had the first
        // snapshot been used, the seek would have gone to about 20300.
        QVERIFY2(seekTarget(seeks.first()) >= 40300 && seekTarget(seeks.first()) <= 40300 + 180, qPrintable(seeks.first()));
        QVERIFY(stage.engine.playing());
    }

    // The host follows the room only while guest controls are on.
    void hostFollowsOnlyWithGuestControls_data()
    {
        QTest::addColumn<bool>("guestControls");
        QTest::newRow("off") << false;
        QTest::newRow("on") << true;
    }
    void hostFollowsOnlyWithGuestControls()
    {
        QFETCH(bool, guestControls);
        SyncStage stage(kHostId);
        stage.engine.reportDurationMs(3600000);
        // The player already stands where the party is, so the 80 s jump delivered below is what
        // the seek check is about.
        stage.engine.reportPositionMs(10000);
        stage.start(partyWith(snapshotJson(10000, false, 1, QStringLiteral("paused")), guestControls));
        stage.clock.advance(500);
        stage.engine.clearRecords();
        stage.channel().deliver("sync:state", snapshotJson(90000, false, 2, "paused"));
        QCoreApplication::processEvents();
        QCOMPARE(stage.callsStartingWith("seek").size(), guestControls ? 1 : 0);
        // The snapshot is remembered in both cases; guest controls decide only whether the host's
        // player moves.
        QCOMPARE(stage.sync->lastSnapshot()->positionMs, qint64(90000));
    }

    // The controlling side's debounces: the last play/pause within 350 ms,
    // the last rate within 80 ms, one seek 200 ms after a drag settles.
    void hostBroadcastsSettledChanges()
    {
        SyncStage stage(kHostId);
        stage.engine.reportDurationMs(3600000);
        stage.engine.reportPlayingState(true);
        stage.engine.reportPositionMs(10000);
        stage.start(partyWith(snapshotJson(10000, true, 1)));
        stage.clock.advance(10);
        // On opening, the host tells the room its position without any action by the user. It is
        // cleared so that the checks below see only later events.
        QCOMPARE(stage.sentOf("sync:seek"), QStringList{"10000"});
        stage.channel().sent.clear();

        // A pause and a play 100 ms apart end in the state the room already knows, so after the
        // 350 ms have run out neither is sent.
        stage.engine.reportPlayingState(false);
        stage.clock.advance(100);
        stage.engine.reportPlayingState(true);
        stage.clock.advance(400);
        QCOMPARE(stage.sentOf("sync:pause") + stage.sentOf("sync:play"), QStringList());

        startTask(stage.engine.setRate(1.25));
        // 40 ms is inside the 80 ms window, so 1.5 takes the place of 1.25 and a single event goes
        // out.
        stage.clock.advance(40);
        startTask(stage.engine.setRate(1.5));
        stage.clock.advance(100);
        const QList<QVariantMap> rates = stage.payloadsOf("sync:rate");
        QCOMPARE(rates.size(), 1);
        QCOMPARE(rates.first().value("playback_rate").toDouble(), 1.5);

        // 500 ms on is ordinary playback after the time passed above; the leap to 25000 is what
        // starts a drag.
        stage.engine.reportPositionMs(10500);
        stage.engine.reportPositionMs(25000);
        stage.clock.advance(100);
        // A second leap after 100 ms starts the 200 ms wait afresh, so the room never hears of
        // 25000. The steps of 199 and 1 ms pin the moment of sending.
        stage.engine.reportPositionMs(40000);
        stage.clock.advance(199);
        QCOMPARE(stage.sentOf("sync:seek"), QStringList());
        stage.clock.advance(1);
        QCOMPARE(stage.sentOf("sync:seek"), QStringList{"40000"});

        // Two seconds further is too small a step to be taken for a drag.
        stage.engine.reportPositionMs(42000);
        stage.clock.advance(300);
        QCOMPARE(stage.sentOf("sync:seek"), QStringList{"40000"});
    }

    // A stream swap under the flag, then a new reference: no seek is sent.
    void streamSwapIsNoSeek()
    {
        SyncStage stage(kHostId);
        stage.engine.reportDurationMs(3600000);
        stage.engine.reportPositionMs(30000);
        stage.start(partyWith(snapshotJson(30000, false, 1, QStringLiteral("paused"))));
        stage.clock.advance(10);
        stage.channel().sent.clear();
        // While the flag is up, the fall to 0 and the return to 30000 are not taken for the host's
        // own drags.
        stage.sync->setApplyingRemote(true);
        stage.engine.reportPositionMs(0);
        stage.engine.reportPositionMs(30000);
        stage.sync->setApplyingRemote(false);
        // Makes the present position the new reference after the swap, so the next report is not
        // compared with one from the old stream.
        stage.sync->rebaselinePosition();
        // Well beyond the 200 ms wait, so a seek put off until later would show up here.
        stage.clock.advance(500);
        QCOMPARE(stage.sentOf("sync:seek"), QStringList());
    }

    // Whom the party waits for, and who just left the player.
    void waitingAndLeftPlayback()
    {
        SyncStage stage(kGuestId);
        stage.start(partyWith(snapshotJson(0, false, 0, QStringLiteral("lobby"))));
        QCOMPARE(stage.sync->waitingLabel(), std::nullopt);
        stage.channel().deliver("party:members",
                                QVariantMap{{"members", QVariantList{
                                                            QVariantMap{{"profile_id", "a"}, {"name", "alpha beta"}, {"is_buffering", true}},
                                                            QVariantMap{{"profile_id", "g"}, {"name", "gamma"}, {"is_buffering", true}},
                                                            QVariantMap{{"profile_id", "d"}, {"name", "delta"}, {"is_buffering", false}},
                                                        }}});
        // Only the first word of each name is used, and delta is left out because it is not
        // buffering.
        QCOMPARE(stage.sync->waitingLabel(), QStringLiteral("منتظر اتصال alpha، gamma…"));

        // The member's own departure is no news to itself and sets no name.
        stage.channel().deliver("presence:playback_left", QVariantMap{{"profile_id", kGuestId}, {"name", "me"}});
        QCOMPARE(stage.sync->leftPlaybackName(), std::nullopt);
        stage.channel().deliver("presence:playback_left", QVariantMap{{"profile_id", "e"}, {"name", "epsilon zeta"}});
        QCOMPARE(stage.sync->leftPlaybackName(), QStringLiteral("epsilon"));
        stage.clock.advance(3000);
        // Comes without a name, so the general word for a user stands in. It also restarts the
        // four seconds: the earlier notice would have ended 1000 ms from here, but the name is
        // still there after 3999.
        stage.channel().deliver("presence:playback_left", QVariantMap{{"profile_id", "x"}});
        QCOMPARE(stage.sync->leftPlaybackName(), QStringLiteral("کاربر"));
        stage.clock.advance(3999);
        QCOMPARE(stage.sync->leftPlaybackName(), QStringLiteral("کاربر"));
        stage.clock.advance(1);
        QCOMPARE(stage.sync->leftPlaybackName(), std::nullopt);
    }

    // The same member's same emoji within 300 ms of server time is one
    // burst; six at most, each gone after 1600 ms.
    void reactionBursts()
    {
        SyncStage stage(kGuestId);
        stage.start(partyWith(snapshotJson(0, false, 0, QStringLiteral("lobby"))));
        // The emoji is the same unless given, so sender and server time alone decide below whether
        // two reactions fall together.
        auto reaction = [](const QString &profile, qint64 serverTime, const QString &emoji = QStringLiteral("🔥")) {
            return QVariantMap{{"profile_id", profile}, {"name", "n"}, {"emoji", emoji}, {"server_time_ms", serverTime}};
        };
        // The member's own reaction coming back from the room makes no burst.
        stage.sync->_acceptRemoteReaction(reaction(kGuestId, 1000));
        QCOMPARE(stage.sync->reactionBursts().size(), 0);
        stage.sync->_acceptRemoteReaction(reaction("a", 1000));
        stage.sync->_acceptRemoteReaction(reaction("a", 1200));
        QCOMPARE(stage.sync->reactionBursts().size(), 1);
        // 1400 is 200 ms after the last reaction but 400 ms after the burst began. It opens a
        // second burst, so the window is counted from the burst's start and merged reactions do
        // not stretch it.
        stage.sync->_acceptRemoteReaction(reaction("a", 1400));
        QCOMPARE(stage.sync->reactionBursts().size(), 2);
        // Spaced 400 ms apart, these seven make seven bursts, nine in all. The oldest three are
        // pushed out, which leaves burst_4 to burst_9.
        for (int i = 0; i < 7; ++i)
            stage.sync->_acceptRemoteReaction(reaction("b", 5000 + i * 400));
        QCOMPARE(stage.sync->reactionBursts().size(), 6);
        QCOMPARE(stage.sync->reactionBursts().first().id, QStringLiteral("burst_4"));
        QCOMPARE(stage.sync->reactionBursts().last().id, QStringLiteral("burst_9"));
        // The fake clock has not moved since the first reaction, only the server times differ, so
        // all six end at the same instant.
        stage.clock.advance(1599);
        QCOMPARE(stage.sync->reactionBursts().size(), 6);
        stage.clock.advance(1);
        QCOMPARE(stage.sync->reactionBursts().size(), 0);
    }

    // Someone else talking lowers the film; this profile's own floor does
    // not, and the end of the floor brings the film back.
    void speakerAndDucking()
    {
        SyncStage stage(kGuestId);
        runTask(stage.engine.setVolume(80));
        stage.start(partyWith(snapshotJson(0, false, 0, QStringLiteral("lobby"))));
        // Holding the floor oneself shows the name but does not count as remote, so the film keeps
        // its volume.
        stage.channel().deliver("voice:ptt_active", QVariantMap{{"profile_id", kGuestId}, {"name", "me myself"}});
        QCoreApplication::processEvents();
        QCOMPARE(stage.sync->speakerName(), QStringLiteral("me myself"));
        QVERIFY(!stage.sync->isRemoteSpeaking());
        QVERIFY(!stage.sync->ducker()->isDucked());

        // The floor passes on with no end in between, and the missing name is again replaced by
        // the general word.
        stage.channel().deliver("voice:ptt_active", QVariantMap{{"profile_id", "a"}});
        QCoreApplication::processEvents();
        QCOMPARE(stage.sync->speakerName(), QStringLiteral("کاربر"));
        QVERIFY(stage.sync->isRemoteSpeaking());
        QVERIFY(stage.sync->ducker()->isDucked());
        // Ducking leaves a fifth of the volume: 80 × 0.2 = 16.
        QCOMPARE(stage.engine.volume(), 16.0);

        // Names nobody; the floor ends all the same, and the volume goes back to the 80 from
        // before the ducking.
        stage.channel().deliver("voice:ptt_inactive", QVariantMap{});
        QCoreApplication::processEvents();
        QCOMPARE(stage.sync->speakerName(), std::nullopt);
        QVERIFY(!stage.sync->ducker()->isDucked());
        QCOMPARE(stage.engine.volume(), 80.0);
    }

    // Strings match in any letter case but are not trimmed, so " true" is false. Among the
    // numbers, 2 does not count as set although it is not zero.
    void truthyFlags_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("set");
        QTest::newRow("true") << QVariant(true) << true;
        QTest::newRow("1") << QVariant(1) << true;
        QTest::newRow("\"TRUE\"") << QVariant("TRUE") << true;
        QTest::newRow("\"1\"") << QVariant("1") << true;
        QTest::newRow("\" true\"") << QVariant(" true") << false;
        QTest::newRow("2") << QVariant(2) << false;
        QTest::newRow("absent") << QVariant() << false;
    }
    void truthyFlags()
    {
        QFETCH(QVariant, value);
        QTEST(isTruthyFlag(value), "set");
    }

    // Party playback: a flag, or the current party's id; the stored inline
    // arguments only while a session is active.
    void partyPlaybackRules()
    {
        WatchPartyPlaybackBinding binding;
        QVERIFY(binding.isInWatchPartyPlayback(QVariantMap{{"watch_party", "TRUE"}}));
        QVERIFY(!binding.isInWatchPartyPlayback(QVariantMap{{"watch_party", " true"}}));
        // No session holds a party yet, so an id by itself has nothing to match.
        QVERIFY(!binding.isInWatchPartyPlayback(QVariantMap{{"watch_party_id", "wp_1"}}));
        FakeClock clock;
        sessionWith(partyWith(snapshotJson(0, false, 0, QStringLiteral("lobby"))));
        QVERIFY(binding.isInWatchPartyPlayback(QVariantMap{{"watch_party_id", "wp_1"}}));
        QVERIFY(!binding.isInWatchPartyPlayback(QVariantMap{{"watch_party_id", "wp_2"}}));
        QVERIFY(!binding.isWatchPartyInlinePlayback());
        QCOMPARE(binding.partyArguments(), std::nullopt);
    }

    // The player page comes before the party: the retries 150, 300, 450 and
    // 600 ms apart find it on the fourth, 1.5 s after the first attempt.
    void attachWaitsForTheParty()
    {
        SyncStage stage(kGuestId);
        // The attach reads from the route that this is party playback, so the route comes first.
        Router::instance().toNamed(QStringLiteral("/video/x"), QVariantMap{{"watch_party", true}});
        stage.engine.reportDurationMs(3600000);
        // Started without waiting for its end: it sleeps on the fake clock, which only the lines
        // below move.
        auto attach = startTask(attachWatchPartySync(&stage.engine));
        // The attempts at 150, 450 and 900 ms have already failed by now. The fourth is due at
        // 1500, so the party appears in time for it, and the steps of 499 and 1 ms pin that
        // moment.
        stage.clock.advance(1000);
        sessionWith(partyWith(snapshotJson(0, false, 0, QStringLiteral("lobby"))));
        stage.clock.advance(499);
        QVERIFY(!findWatchPartySyncController());
        stage.clock.advance(1);
        QTRY_VERIFY(attach->done);
        attach->take();
        WatchPartySyncController *first = findWatchPartySyncController();
        QVERIFY(first);
        QCOMPARE(first->player(), &stage.engine);

        // Again for the same party and player: kept. Another player: replaced.
        runTask(attachWatchPartySync(&stage.engine));
        // The same pointer, so attaching again does not lose the state of a running sync.
        QCOMPARE(findWatchPartySyncController(), first);
        FakePlayerEngine other;
        // Turns null when the controller is deleted, which shows that the old one is really gone
        // and not merely unregistered.
        QPointer<WatchPartySyncController> replaced(first);
        runTask(attachWatchPartySync(&other));
        QVERIFY(!replaced);
        QCOMPARE(findWatchPartySyncController()->player(), &other);
        // Done while the second engine is still alive, since the controller keeps a pointer to it
        // and the engine ends with this function.
        runTask(detachWatchPartySync());
        QVERIFY(!findWatchPartySyncController());
    }

    // The voice sees party playback through the session: attached, the sync
    // controller's members as they change, and its ducker lowering and
    // restoring the film; after the detach none of it.
    void voiceSessionReadsThePartyPlayback()
    {
        SyncStage stage(kGuestId);
        Router::instance().toNamed(QStringLiteral("/video/x"), QVariantMap{{"watch_party", true}});
        runTask(stage.engine.setVolume(80));
        WatchPartyController *session = sessionWith(partyWith(snapshotJson(0, false, 0, QStringLiteral("lobby"))));
        WatchPartyControllerVoiceSession *voice = WatchPartyControllerVoiceSession::of(session);
        QVERIFY(!voice->hasSyncController());
        QVERIFY(!voice->isWatchPartySyncAttached());
        // Without a sync controller there is no ducker, so the call has to pass without touching
        // the volume.
        voice->duck();
        QCOMPARE(stage.engine.volume(), 80.0);

        runTask(attachWatchPartySync(&stage.engine));
        QVERIFY(voice->hasSyncController());
        QVERIFY(voice->isWatchPartySyncAttached());
        // Made after the attach, so it counts only the change caused by the list delivered next.
        QSignalSpy membersChanged(voice, &WatchPartyVoiceSession::syncMembersChanged);
        const QVariantList members{QVariantMap{{"profile_id", kHostId}, {"role", "host"}},
                                   QVariantMap{{"profile_id", kGuestId}, {"role", "guest"}}};
        // The last channel made is the session's, joined in sessionWith(), and not the one that
        // the stage joined for itself.
        FakePartyChannel::made().last()->deliver("party:members", QVariantMap{{"members", members}});
        QCoreApplication::processEvents();
        QCOMPARE(membersChanged.count(), 1);
        QCOMPARE(voice->syncMembers().size(), 2);
        QCOMPARE(voice->syncMembers().at(1).profileId, kGuestId);

        voice->duck();
        // Waits for the value, as the volume need not have changed by the time duck() returns.
        QTRY_COMPARE(stage.engine.volume(), 16.0);
        voice->restore();
        QTRY_COMPARE(stage.engine.volume(), 80.0);

        runTask(detachWatchPartySync(false));
        QVERIFY(!voice->hasSyncController());
        QVERIFY(voice->syncMembers().isEmpty());
        // The ducker went with the controller, so the film stays at 80.
        voice->duck();
        QCOMPARE(stage.engine.volume(), 80.0);
    }

    // The overlay's gate: its body only for party playback with a sync
    // controller, made anew when another controller takes over, gone with it.
    void overlayGate()
    {
        SyncStage stage(kGuestId);
        Router::instance().toNamed(QStringLiteral("/video/x"), QVariantMap{{"watch_party", true}});
        stage.engine.reportDurationMs(3600000);
        sessionWith(partyWith(snapshotJson(0, false, 0, QStringLiteral("lobby"))));
        WatchPartyOverlayState gate;
        // The route already marks party playback; what is still lacking is the sync controller.
        QVERIFY(!gate.showBody());
        runTask(attachWatchPartySync(&stage.engine));
        QVERIFY(gate.showBody());
        // Remembered for comparison: a changed key is the sign that the body belongs to another
        // controller and has to be made anew.
        const int first = gate.bodyKey();
        FakePlayerEngine other;
        runTask(attachWatchPartySync(&other));
        QVERIFY(gate.showBody());
        QVERIFY(gate.bodyKey() != first);
        runTask(detachWatchPartySync());
        QVERIFY(!gate.showBody());
    }

    // The overlay's playback buttons are the host's alone, whatever guest
    // controls allow; its −10 s at 5 s lands on 0. A guest without guest
    // controls only gets the notice, one with them seeks.
    void overlayPlaybackControls_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<bool>("guestControls");
        QTest::addColumn<bool>("buttons");
        QTest::addColumn<QStringList>("seeks");
        // How often the notice about the host is expected. Seeking back 10 s from 5 s would give
        // -5000, which is raised to "seek 0".
        QTest::addColumn<int>("notices");
        QTest::newRow("host") << kHostId << false << true << QStringList{"seek 0"} << 0;
        QTest::newRow("guest with guest controls") << kGuestId << true << false << QStringList{"seek 0"} << 0;
        QTest::newRow("guest without") << kGuestId << false << false << QStringList{} << 1;
    }
    void overlayPlaybackControls()
    {
        QFETCH(QString, profile);
        QFETCH(bool, guestControls);
        SyncStage stage(profile);
        // Put in place before the body is used, so that the notice is recorded and can be counted.
        auto messages = putSeam<UserMessages>(std::make_shared<RecordedMessages>());
        putSeam<PartyPlayerControls>(std::make_shared<PlayerPartyControls>());
        Router::instance().toNamed(QStringLiteral("/video/x"), QVariantMap{{"watch_party", true}});
        stage.engine.reportDurationMs(3600000);
        stage.engine.reportPositionMs(5000);
        // The room is paused at the very position of the player, so attaching leaves the player at
        // 5 s, where the seek of this test begins.
        sessionWith(partyWith(snapshotJson(5000, false, 1, QStringLiteral("paused")), guestControls));
        runTask(attachWatchPartySync(&stage.engine));
        QVERIFY(findWatchPartySyncController());

        WatchPartyOverlayBodyState body;
        body.setEngine(&stage.engine);
        QTEST(body.showPlaybackButtons(), "buttons");
        if (!body.showPlaybackButtons())
            QCOMPARE(body.guestLine(), QStringLiteral("کنترل با میزبان"));
        stage.engine.clearRecords();
        // Called directly, so guests try it too although they see no buttons. Whether the seek is
        // allowed is thus checked apart from what is shown.
        runTask(body._seekBy(-10000));
        QTEST(stage.callsStartingWith(QStringLiteral("seek")), "seeks");
        QTEST(int(messages->shown.count(QStringLiteral("تماشای گروهی: فقط میزبان می‌تواند موقعیت پخش را تغییر دهد."))),
              "notices");
        // The stage's engine dies with this function, before cleanup() runs, so the controller has
        // to let go of it here.
        runTask(detachWatchPartySync());
    }

    // The host opens a paused party with a playing player: it pauses, then
    // tells the room where it stands.
    void hostAlignsOnPlayerOpened()
    {
        SyncStage stage(kHostId);
        Router::instance().toNamed(QStringLiteral("/video/x"), QVariantMap{{"watch_party", true}});
        // The same position as the party's; only the play state differs, so a pause is all that
        // the alignment needs.
        stage.engine.reportPositionMs(42000);
        stage.engine.reportPlayingState(true);
        WatchPartyController *session = sessionWith(partyWith(snapshotJson(42000, false, 3, QStringLiteral("paused"))));
        runTask(attachWatchPartySync(&stage.engine));
        WatchPartySyncController *sync = findWatchPartySyncController();
        QVERIFY(sync && sync->isHost());
        FakePartyChannel &channel = *FakePartyChannel::made().last();
        // Forgets what joining and attaching sent, so the single seek counted below comes from the
        // alignment.
        channel.sent.clear();
        stage.engine.clearRecords();
        // The media opened.
        stage.engine.reportDurationMs(3600000);
        runTask(sync->alignOnPlayerOpened());
        // The complete list of calls, which also rules out a seek on the host's own player.
        QCOMPARE(stage.engine.calls(), QStringList{"pause"});
        QList<QVariantMap> seeks;
        for (const FakePartyChannel::Sent &sent : channel.sent)
            if (sent.event == QLatin1String("sync:seek"))
                seeks << sent.payload;
        QCOMPARE(seeks.size(), 1);
        // The seek event carries the play state too, and it must already be the one after the
        // pause, or the room would start playing.
        QCOMPARE(seeks.first().value("is_playing"), QVariant(false));
        QCOMPARE(seeks.first().value("position_ms").toLongLong(), qint64(42000));
        QVERIFY(session->playbackReady());
        stage.clock.advance(400);
        // The wait is longer than the 350 ms of the play/pause debounce, so a pause caused by the
        // alignment itself is not sent as if the host had pressed it.
        QCOMPARE(channel.sentEvents().count("sync:pause"), 0);
    }
};

// Runs on a QCoreApplication, so no display is needed, while the event loop that the tasks and
// processEvents() rely on is there.
QTEST_GUILESS_MAIN(TestWatchPartySyncController)
#include "tst_watch_party_sync_controller.moc"
