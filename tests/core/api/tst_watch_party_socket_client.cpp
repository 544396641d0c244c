/*
 * Drives the watch party client over scripted channels and checks what it sends, publishes, caches
 * and times. A test signs in through the session, lets the client make a fake channel through the
 * installed factory, and then plays the server by delivering events, answering acks or dropping
 * the connection. Time moves only when a test advances the fake clock, so time limits are checked
 * to the millisecond. The list of channels made shows whether the client reused its channel or
 * built another.
 */
#include "app/core/api/v2_service_support.h"
#include "app/core/api/v2_session.h"
#include "app/core/api/watch_party_socket_client.h"
#include "platform/dotenv.h"
#include "platform/key_value_store.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_party_channel.h"
#include "tests/support/run_task.h"
#include "tests/support/test_services.h"

#include <QSignalSpy>
#include <QTest>

namespace {
// A party client over fake channels, signed in and joined to "wp_1" as
// "pf_1" unless a test says otherwise.
struct PartyChannelRig
{
    // Declared before the client, so it is constructed first and destroyed last: the client never
    // runs on real time.
    FakeClock clock;
    WatchPartySocketClient client;

    // The factory must be set before joining, because joinRoom() opens the channel. With join set
    // to false no channel exists, and channel() and lastSent() must not be called.
    explicit PartyChannelRig(bool join = true)
    {
        client.setChannelFactory(FakePartyChannel::factory());
        if (join)
            runTask(client.joinRoom(QStringLiteral("wp_1"), QStringLiteral("pf_1")));
    }
    // The newest channel made, which after a reconnect is not the one the test began with.
    FakePartyChannel &channel() { return *FakePartyChannel::made().last(); }
    FakePartyChannel::Sent lastSent() { return channel().sent.last(); }
};

QVariantMap snapshotPayload(qint64 positionMs)
{
    return QVariantMap{{"party_id", "wp_1"}, {"position_ms", positionMs}, {"is_playing", true}, {"seq", 1}};
}
} // namespace

// The party channel's client over a scripted channel on the fake clock.
class TestWatchPartySocketClient : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Starts each test from an empty in-memory store and a saved login. The login matters because
    // connect() refuses to run without a token.
    void init()
    {
        KeyValueStore::instance().resetForTest();
        KeyValueStore::instance().initInMemory();
        installCoreServices();
        DotEnv::instance().set(QStringLiteral("USE_LOCAL_API"), QStringLiteral("true"));
        runTask(locator().get<V2Session>().saveLogin(QStringLiteral("tok"), QStringLiteral("rt"), QStringLiteral("u1"),
                                                     QStringLiteral("dev"), QStringLiteral("pf_1")));
    }

    // Undoes the login from init(). connect() must fail before it makes a channel; if it did not
    // throw, the text would stay empty and the comparison would fail.
    void noTokenNoChannel()
    {
        runTask(locator().get<V2Session>().clear());
        PartyChannelRig rig(false);
        QString refusal;
        try {
            runTask(rig.client.connect());
        } catch (const ServiceStateError &error) {
            refusal = error.message();
        }
        QCOMPARE(refusal, QStringLiteral("Not authenticated"));
        QVERIFY(!rig.client.hasSocket());
    }

    // The payloads of the sends: ids always, optional fields only when given.
    void sendPayloads()
    {
        PartyChannelRig rig;
        QCOMPARE(rig.lastSent().event, QStringLiteral("party:join"));
        // joinRoom() sends its join without asking for an ack, unlike ensureJoined().
        QVERIFY(!rig.lastSent().withAck);
        const QVariantMap ids{{"party_id", "wp_1"}, {"profile_id", "pf_1"}};

        // The seconds are derived from the milliseconds by cutting, not rounding: 61999 ms gives
        // 61 s.
        rig.client.sendRate(true, 61999, 1.5);
        QVariantMap rate{{"position_sec", 61}, {"position_ms", 61999}, {"is_playing", true}, {"playback_rate", 1.5}};
        rate.insert(ids);
        QCOMPARE(rig.lastSent().payload, rate);

        // Here the caller gives both units, and each is passed on as it is.
        rig.client.sendSeek(40, false, 40250);
        QVariantMap seek{{"position_sec", 40}, {"position_ms", 40250}, {"is_playing", false}};
        seek.insert(ids);
        QCOMPARE(rig.lastSent().payload, seek);

        // A null key is left out of the payload, not sent as an empty field.
        QVERIFY(runTask(rig.client.sendReaction(QStringLiteral("🔥"), QString())));
        QVariantMap reaction = ids;
        reaction.insert(QStringLiteral("emoji"), QStringLiteral("🔥"));
        QCOMPARE(rig.lastSent().payload, reaction);
        QVERIFY(runTask(rig.client.sendReaction(QStringLiteral("🔥"), QStringLiteral("k1"))));
        QCOMPARE(rig.lastSent().payload.value("reaction_key").toString(), QStringLiteral("k1"));

        // Without a target there is no "to_profile_id" in the signal, and without a description no
        // "sdp". The offer below has both but no "candidate".
        rig.client.sendVoiceSignal(std::nullopt, QStringLiteral("ice"), std::nullopt, QVariantMap{{"candidate", "c"}});
        QVariantMap signal{{"type", "ice"}, {"candidate", QVariantMap{{"candidate", "c"}}}};
        signal.insert(ids);
        QCOMPARE(rig.lastSent().payload, signal);
        rig.client.sendVoiceSignal(QStringLiteral("pf_2"), QStringLiteral("offer"), QStringLiteral("v=0\r\n"));
        QVariantMap offer{{"type", "offer"}, {"sdp", "v=0\r\n"}, {"to_profile_id", "pf_2"}};
        offer.insert(ids);
        QCOMPARE(rig.lastSent().payload, offer);

        // With no channel left, sendPlay() must simply return, and sendReaction() tells its caller
        // by answering false.
        rig.client.disconnect();
        rig.client.sendPlay(1, 1000);
        QVERIFY(!runTask(rig.client.sendReaction(QStringLiteral("🔥"))));
    }

    // Counts absent from "party:members" stay none; payloads that are not
    // objects publish nothing, except "party:ended", which publishes none.
    void receivedEvents()
    {
        PartyChannelRig rig;
        QSignalSpy members(&rig.client, &WatchPartySocketClient::partyMembersReceived);
        QSignalSpy ended(&rig.client, &WatchPartySocketClient::partyEndedReceived);
        QSignalSpy kicked(&rig.client, &WatchPartySocketClient::kickedReceived);
        QSignalSpy syncs(&rig.client, &WatchPartySocketClient::syncReceived);

        rig.channel().deliver("party:members",
                              QVariantMap{{"members", QVariantList{QVariantMap{{"profile_id", "pf_2"}}}},
                                          {"member_count", 3}, {"online_count", 2}});
        QCOMPARE(rig.client.memberCount(), std::optional<qint64>(3));
        // An update without counts replaces the earlier 3 and 2 with none, so old numbers are not
        // shown beside a new member list.
        rig.channel().deliver("party:members", QVariantMap{{"members", QVariantList{}}});
        QCOMPARE(members.count(), 2);
        QCOMPARE(rig.client.memberCount(), std::nullopt);
        QCOMPARE(rig.client.onlineCount(), std::nullopt);

        rig.channel().deliver("party:ended", QStringLiteral("bye"));
        rig.channel().deliver("party:ended", QVariantMap{{"reason", "WATCH_PARTY_QUOTA_EXHAUSTED"}});
        QCOMPARE(ended.count(), 2);
        // The text payload still reports the end of the party, but carries no details.
        QVERIFY(!ended.at(0).first().value<std::optional<QVariantMap>>().has_value());
        QCOMPARE(ended.at(1).first().value<std::optional<QVariantMap>>()->value("reason").toString(),
                 QStringLiteral("WATCH_PARTY_QUOTA_EXHAUSTED"));
        rig.channel().deliver("party:kicked", QStringLiteral("pf_1"));
        QCOMPARE(kicked.count(), 0);
        // An object this time, but its position is not a number, so no sync is published from it.
        rig.channel().deliver("sync:state", QVariantMap{{"position_ms", "not a number"}});
        QCOMPARE(syncs.count(), 0);
    }

    // Another party's join forgets the cached state; the same party keeps it.
    void joiningAnotherPartyClearsTheCache()
    {
        PartyChannelRig rig;
        rig.channel().deliver("sync:snapshot", snapshotPayload(5000));
        rig.channel().deliver("party:members", QVariantMap{{"members", QVariantList{}}, {"member_count", 1}});
        // Joins the same party and profile again, which must leave the cached sync and members
        // alone.
        runTask(rig.client.joinRoom(QStringLiteral("wp_1"), QStringLiteral("pf_1")));
        QVERIFY(rig.client.lastSync().has_value());
        QVERIFY(rig.client.lastMembers().has_value());

        // Created after the snapshot was delivered, so it counts only what replayCachedState()
        // publishes.
        QSignalSpy syncs(&rig.client, &WatchPartySocketClient::syncReceived);
        rig.client.replayCachedState();
        QCOMPARE(syncs.count(), 1);

        runTask(rig.client.joinRoom(QStringLiteral("wp_2"), QStringLiteral("pf_1")));
        QVERIFY(!rig.client.lastSync().has_value());
        QVERIFY(!rig.client.lastMembers().has_value());
        QCOMPARE(rig.client.memberCount(), std::nullopt);
        // With the cache empty the replay publishes nothing, and the count stays at 1.
        rig.client.replayCachedState();
        QCOMPARE(syncs.count(), 1);
    }

    // An object answer or a one-element list; a late answer changes nothing.
    void pingTime()
    {
        PartyChannelRig rig;
        // Holds answers back so that each one can be given at a chosen time.
        rig.channel().stallAcks = true;
        // Starts a ping, answers it after the given delay, then moves 3 s on so that an unanswered
        // ping has run out too. The outcome is taken only then, when the task must be finished.
        auto asked = [&rig](qint64 answerAfterMs, const QVariantList &answer) {
            auto outcome = startTask(rig.client.pingTime());
            rig.clock.advance(answerAfterMs);
            rig.channel().answer("time:ping", answer);
            rig.clock.advance(3000);
            return outcome->take();
        };
        const qint64 sent = rig.clock.nowMs();
        // Round trip 60 ms, so the server's time is matched to the midpoint, 30 ms after sending:
        // 1030 - 30 = 1000 ms offset.
        std::optional<WatchPartyTimeSample> sample = asked(60, {QVariantMap{{"server_time_ms", sent + 1030}}});
        QVERIFY(sample.has_value());
        QCOMPARE(sample->rttMs, 60);
        QCOMPARE(sample->offsetMs, 1000);
        // The ping carries its sending time. The helper has since moved the clock by 60 + 3000 ms,
        // hence 3060.
        QCOMPARE(rig.channel().sent.last().payload.value("client_time_ms").toLongLong(), rig.clock.nowMs() - 3060);

        const qint64 second = rig.clock.nowMs();
        sample = asked(41, {QVariantList{QVariantMap{{"server_time_ms", second + 500}}}});
        QVERIFY(sample.has_value());
        QCOMPARE(sample->offsetMs, 480); // midpoint 20.5 cut toward zero

        // An answer without a server time gives no sample, and neither does one that comes after
        // 3001 ms, whatever it holds.
        QVERIFY(!asked(10, {QVariantMap{{"ok", true}}}).has_value());
        QVERIFY(!asked(3001, {QVariantMap{{"server_time_ms", 1}}}).has_value());
    }

    // Two connects while the channel comes up make one channel; a dropped
    // channel re-joins by itself and pings 5 s after that.
    void singleFlightAndRejoin()
    {
        FakeClock clock;
        WatchPartySocketClient client;
        // With false the channel does not connect by itself, which leaves time for a second
        // connect() while the first is still waiting.
        client.setChannelFactory(FakePartyChannel::factory(false));
        auto first = startTask(client.connect());
        auto second = startTask(client.connect());
        QCOMPARE(FakePartyChannel::made().size(), 1);
        FakePartyChannel &channel = *FakePartyChannel::made().first();
        channel.serverConnects();
        QVERIFY(first->done && second->done);
        first->take();
        second->take();

        runTask(client.joinRoom(QStringLiteral("wp_1"), QStringLiteral("pf_1")));
        channel.networkDrops();
        // Asked while the connection is down, so this call has to wait for the same channel to
        // return.
        auto during = startTask(client.ensureJoined());
        clock.advance(5000);
        QCOMPARE(channel.sentEvents().count("presence:ping"), 0);
        QCOMPARE(FakePartyChannel::made().size(), 1);
        // Forgets the first join, so that the list below holds only what follows the reconnect.
        channel.sent.clear();
        channel.serverConnects();
        clock.advance(400);
        QVERIFY(during->done);
        during->take();
        // The first join is the automatic one, sent without an ack; the second comes from the
        // waiting ensureJoined(), which asks for one.
        QCOMPARE(channel.sentEvents(), (QStringList{"party:join", "party:join"}));
        QVERIFY(!channel.sent.first().withAck);
        QVERIFY(channel.sent.last().withAck);
        clock.advance(5000);
        QCOMPARE(channel.sentEvents().count("presence:ping"), 1);
        // The channel was opened once and recovered by itself; the client did not open it again.
        QCOMPARE(channel.opens, 1);
    }

    // A join whose ack never comes counts as done after 5 s.
    void joinAckTimeout()
    {
        PartyChannelRig rig;
        // Set after the rig has joined, so only the ack for ensureJoined() is held back.
        rig.channel().stallAcks = true;
        auto joined = startTask(rig.client.ensureJoined());
        rig.clock.advance(4999);
        QVERIFY(!joined->done);
        rig.clock.advance(1);
        QVERIFY(joined->done);
        joined->take();
    }

    void reconnectCurrent()
    {
        FakeClock clock;
        // With no client around yet this must finish quietly.
        runTask(WatchPartySocketClient::reconnectCurrent());
        WatchPartySocketClient client;
        client.setChannelFactory(FakePartyChannel::factory());
        runTask(client.joinRoom(QStringLiteral("wp_1"), QStringLiteral("pf_1")));
        QCOMPARE(WatchPartySocketClient::current(), &client);
        // The rebase service reaches the client through current(). It gets a second channel and
        // joins the same party on it without being asked.
        runTask(locator().get<PartySocketRebase>().followActiveBase());
        QCOMPARE(FakePartyChannel::made().size(), 2);
        QCOMPARE(FakePartyChannel::made().last()->sentEvents(), QStringList{"party:join"});
        client.disconnect();
        // After a deliberate disconnect there is nothing to restore, so no third channel is made.
        runTask(WatchPartySocketClient::reconnectCurrent());
        QCOMPARE(FakePartyChannel::made().size(), 2);
        QVERIFY(!client.hasSocket());
    }
};

QTEST_GUILESS_MAIN(TestWatchPartySocketClient)
#include "tst_watch_party_socket_client.moc"
