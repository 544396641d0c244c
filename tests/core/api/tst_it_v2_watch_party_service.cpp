/*
 * Exercises V2WatchPartyService against the sandbox server, from single answers and errors to a
 * host's room from creation to its end. The service acts as whichever profile id lies in the local
 * store, so actAs is how a test switches between host and guest, and it has to come before the
 * call it is meant for. The outcome overloads run a call and turn either its result or its
 * exception into one string, which lets data rows compare successes and refusals alike. init
 * restarts the sandbox API and signs in for each row, and tests count on that for ids such as
 * wp_7001.
 */
#include "app/core/api/v2_watch_party_service.h"

#include "app/core/services/local_store.h"
#include "app/core/services/stored_keys.h"
#include "tests/support/sandbox_session.h"
#include "tests/support/test_metatypes.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include <functional>

namespace {
V2WatchPartyService &parties() { return locator().get<V2WatchPartyService>(); }

// Changes the stored profile id and nothing else: the same user stays signed in, and requests from
// here on are made in the other profile's name. No PIN is given, which the locked profile's row
// below depends on.
void actAs(const QString &profileId)
{
    runTask(localStoreWrite(StoredKeys::v2ProfileId, profileId));
}

// Each operation, run to its end; the outcome as thrownBy names it, or
// "ok" with a short account of the result.
using Operation = std::function<QString()>;

// For calls that return a value. T can't be deduced from a lambda or function passed as describe,
// so callers spell it out, as in outcome<WatchPartyModel>(...).
template<typename T>
QString outcome(QCoro::Task<T> task, std::function<QString(const T &)> describe)
{
    std::optional<T> value;
    // The running task and the target are handed over as parameters, which live in the coroutine's
    // frame; captures would belong to the lambda object instead. The task is moved in because it
    // can't be copied, and value must stay alive until the run is over.
    const QString thrown = thrownBy([](QCoro::Task<T> running, std::optional<T> *out) -> QCoro::Task<> {
        *out = co_await std::move(running);
    }(std::move(task), &value));
    // value is filled only when nothing was thrown, so the string must be checked before it is
    // dereferenced.
    return thrown.isEmpty() ? describe(*value) : thrown;
}
// For calls without a result, where finishing without an exception is the whole success.
QString outcome(QCoro::Task<> task)
{
    const QString thrown = thrownBy(std::move(task));
    return thrown.isEmpty() ? QStringLiteral("ok") : thrown;
}
QString room(const WatchPartyModel &party) { return QStringLiteral("room ") + party.id; }
} // namespace

// Watch-party rooms against the sandbox: the demo user acts as pf_1001 (or
// another of its profiles); seeded rooms are wp_6001 (public, playing, two
// chat lines), wp_6002 (full), wp_6003 (ended) and wp_6004 (pf_1001 banned).
class TestItV2WatchPartyService : public QObject
{
    Q_OBJECT

    SandboxApi api;

private Q_SLOTS:
    void initTestCase() { QVERIFY2(api.sandbox().isRunning(), qPrintable(api.sandbox().error())); }
    // Runs again for each data row, after the row's data was built. Rooms created, bans and
    // reminders from one row are not meant to reach the next.
    void init()
    {
        api.start();
        api.signIn("pf_1001");
    }
    void cleanup() { api.stop(); }

    // The room is the answer's "party", else its "data", else the answer
    // itself; an answer that is not an object is refused.
    void partyAnswerRule_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("expected");
        // Both wrappers are there, so the row shows which one wins: r1 from "party", not r2.
        QTest::newRow("{party}") << "{\"party\": {\"id\": \"r1\"}, \"data\": {\"id\": \"r2\"}}" << "room r1";
        QTest::newRow("{data}") << "{\"data\": {\"id\": \"r2\"}}" << "room r2";
        // A "party" that is null counts as absent, and the search goes on to the answer itself.
        QTest::newRow("the room itself") << "{\"id\": \"r3\", \"party\": null}" << "room r3";
        // A list is refused even though its first entry would make a good room; the service
        // doesn't unpack it. An empty body ends in the same error.
        QTest::newRow("a list") << "[{\"id\": \"r4\"}]" << "state: پاسخ سرور نامعتبر است";
        QTest::newRow("no body") << "" << "state: پاسخ سرور نامعتبر است";
    }
    void partyAnswerRule()
    {
        QFETCH(QString, answer);
        QFETCH(QString, expected);
        // The answer replaces the sandbox's reply to this one path, so the room named in the call
        // doesn't matter: the id in the result comes from the planted body.
        api.sandbox().setAnswer({{"path", "/api/watch-parties/wp_6001/join"}, {"body", answer}});
        QCOMPARE(outcome<WatchPartyModel>(parties().join("wp_6001"), room), expected);
    }

    // The sandbox answers create with {"party"}, join by id with {"data"}
    // and join by code with the bare room: one room all the same.
    void oneRoomThroughEveryAnswerShape()
    {
        const WatchPartyModel created = runTask(parties().create("mv_101", "movie", "public"));
        // The first room created after a fresh start gets this id. Other tests below write it out
        // and depend on the same numbering.
        QCOMPARE(created.id, QStringLiteral("wp_7001"));
        QCOMPARE(created.inviteCode, QStringLiteral("LUNA4K"));
        QCOMPARE(created.hostProfileId, QStringLiteral("pf_1001"));
        // A second profile has to join, since the host is already a member; that is what brings
        // the count to 2.
        actAs("pf_1003");
        const WatchPartyModel byCode = runTask(parties().joinByInviteCode("luna4k"));
        QCOMPARE(byCode.id, created.id);
        QCOMPARE(byCode.members.size(), 2);
        // The same profile joins a second time, by id. The count stays at 2, so a repeated join
        // adds no member.
        const WatchPartyModel byId = runTask(parties().join(created.id));
        QCOMPARE(byId.id, created.id);
        QCOMPARE(byId.memberCount, 2);
    }

    // What each operation does without a selected profile.
    void withoutAProfile_data()
    {
        // Rows hold functions, not results. Qt Test builds the rows before init has run for them,
        // so calling the service here would come too early; the test calls the function once the
        // profile is gone.
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<QString>("expected");
        // Whether a request reached the sandbox. It separates a refusal made by the service itself
        // from one that the server answered.
        QTest::addColumn<bool>("sent");
        const QString refused = QStringLiteral("state: Profile required");
        QTest::newRow("create") << Operation([] { return outcome<WatchPartyModel>(parties().create("mv_101", "movie"), room); }) << refused << false;
        QTest::newRow("join") << Operation([] { return outcome<WatchPartyModel>(parties().join("wp_6001"), room); }) << refused << false;
        QTest::newRow("join by code") << Operation([] { return outcome<WatchPartyModel>(parties().joinByInviteCode("MAHTAB"), room); }) << refused << false;
        QTest::newRow("fetch") << Operation([] { return outcome<WatchPartyModel>(parties().fetchParty("wp_6001"), room); }) << refused << false;
        QTest::newRow("start") << Operation([] { return outcome<WatchPartyModel>(parties().start("wp_6001"), room); }) << refused << false;
        QTest::newRow("guest controls") << Operation([] { return outcome<WatchPartyModel>(parties().enableGuestControls("wp_6001"), room); }) << refused << false;
        QTest::newRow("kick") << Operation([] { return outcome(parties().kickMember("wp_6001", "pf_other_2", false)); }) << refused << false;
        QTest::newRow("report") << Operation([] { return outcome(parties().reportMessage("wp_6001", "wpm_1")); }) << refused << false;
        QTest::newRow("heartbeat") << Operation([] { return outcome<QVariantMap>(parties().heartbeat("wp_6001"), [](const QVariantMap &) { return QStringLiteral("ok"); }); }) << refused << false;
        QTest::newRow("remind") << Operation([] { return outcome(parties().setEventReminder("ev_301")); }) << refused << false;
        QTest::newRow("cancel reminder") << Operation([] { return outcome(parties().cancelEventReminder("ev_301")); }) << refused << false;
        // From here on a missing profile is no error: asking for the active room gives nothing,
        // leaving does nothing and the chat is empty, each without a request. Callers may use
        // these three with no profile chosen.
        QTest::newRow("active: nothing") << Operation([] {
            return outcome<std::optional<WatchPartyModel>>(parties().fetchActive(), [](const std::optional<WatchPartyModel> &p) {
                return p ? room(*p) : QStringLiteral("none");
            });
        }) << "none" << false;
        QTest::newRow("leave: nothing") << Operation([] { return outcome(parties().leave("wp_6001")); }) << "ok" << false;
        QTest::newRow("messages: none") << Operation([] {
            return outcome<QList<WatchPartyChatMessage>>(parties().fetchMessages("wp_6001"), [](const QList<WatchPartyChatMessage> &m) {
                return QString::number(m.size()) + " messages";
            });
        }) << "0 messages" << false;
        // Browsing rooms, events and the voice relays don't depend on a profile, so these rows do
        // send a request and get the sandbox's real answer.
        QTest::newRow("public rooms need none") << Operation([] {
            return outcome<QList<WatchPartyEventModel>>(parties().browseRooms(), [](const QList<WatchPartyEventModel> &r) {
                return QString::number(r.size()) + " rooms";
            });
        }) << "14 rooms" << true;
        QTest::newRow("events need none") << Operation([] {
            return outcome<QList<WatchPartyEventModel>>(parties().fetchEvents(), [](const QList<WatchPartyEventModel> &e) {
                return QString::number(e.size()) + " events";
            });
        }) << "7 events" << true;
        QTest::newRow("voice relays need none") << Operation([] {
            return outcome<QVariantMap>(parties().fetchIceConfig(), [](const QVariantMap &c) {
                return QString::number(c.value("ice_servers").toList().size()) + " servers";
            });
        }) << "1 servers" << true;
    }
    void withoutAProfile()
    {
        QFETCH(Operation, operation);
        QFETCH(QString, expected);
        QFETCH(bool, sent);
        // Removes the key that signing in wrote. This is not the same as storing an empty id, so
        // it is the case of no profile ever having been chosen.
        runTask(localStoreRemove(StoredKeys::v2ProfileId));
        QCOMPARE(operation(), expected);
        QCOMPARE(!api.apiRequests().isEmpty(), sent);
    }

    // "visibility" only when not private; "device_id" only when stored.
    void whatARoomRequestSends_data()
    {
        QTest::addColumn<QString>("visibility");
        // A QVariant, so that a row can have no stored device (invalid) as well as an empty one.
        QTest::addColumn<QVariant>("device");
        QTest::addColumn<QJsonObject>("body");
        const QJsonObject base{{"profile_id", "pf_1001"}, {"content_type", "movie"}, {"content_id", "mv_101"}};
        QJsonObject withDevice = base;
        withDevice.insert("device_id", "dev-1");
        QJsonObject publicRoom = withDevice;
        publicRoom.insert("visibility", "public");
        QJsonObject emptyDevice = base;
        emptyDevice.insert("device_id", "");
        // "private" is passed in but never appears in the expected body; only the public row
        // carries a visibility.
        QTest::newRow("private, device stored") << "private" << QVariant("dev-1") << withDevice;
        QTest::newRow("public") << "public" << QVariant("dev-1") << publicRoom;
        QTest::newRow("no device") << "private" << QVariant() << base;
        // What counts is whether an id is stored, not whether it has text: an empty one is sent as
        // "".
        QTest::newRow("empty device stored") << "private" << QVariant("") << emptyDevice;
    }
    void whatARoomRequestSends()
    {
        QFETCH(QString, visibility);
        QFETCH(QVariant, device);
        QFETCH(QJsonObject, body);
        // Both branches set the store explicitly, so the outcome doesn't hang on what signing in
        // may have left under this key.
        if (device.isValid())
            runTask(localStoreWrite(StoredKeys::v2DeviceId, device));
        else
            runTask(localStoreRemove(StoredKeys::v2DeviceId));
        runTask(parties().create("mv_101", "movie", visibility));
        QCOMPARE(jsonBodyOf(api.onlyRequest("/api/watch-parties")), body);

        // The join is made by another profile, since pf_1001 is in the room already as its host.
        actAs("pf_1003");
        runTask(parties().join("wp_7001"));
        QJsonObject join{{"profile_id", "pf_1003"}};
        // A join follows the same device rule as create but has neither visibility nor content, so
        // the device id is the one value carried over from the expected create body.
        if (body.contains("device_id"))
            join.insert("device_id", body.value("device_id"));
        QCOMPARE(jsonBodyOf(api.onlyRequest("/api/watch-parties/wp_7001/join")), join);
    }

    // Upper-cased, otherwise as typed.
    void inviteCodes_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("expected");
        QTest::newRow("lower case") << "mahtab" << "MAHTAB" << "room wp_6001";
        // The leading blank survives the upper-casing, so the server looks for " MAHTAB" and finds
        // no room. Trimming is left to whoever calls the service.
        QTest::newRow("blanks kept") << " mahtab" << " MAHTAB" << "http 404 WATCH_PARTY_NOT_FOUND";
    }
    void inviteCodes()
    {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        QFETCH(QString, expected);
        QCOMPARE(outcome<WatchPartyModel>(parties().joinByInviteCode(typed), room), expected);
        QCOMPARE(jsonBodyOf(api.onlyRequest("/api/watch-parties/join")).value("invite_code").toString(), sent);
    }

    // The rooms' state answers with the service's error codes.
    void roomErrors_data()
    {
        // As above, the rows hold functions because some of them first bring the sandbox into the
        // state that causes the error.
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<QString>("expected");
        QTest::newRow("ended") << Operation([] { return outcome<WatchPartyModel>(parties().join("wp_6003"), room); }) << "http 410 WATCH_PARTY_ENDED";
        QTest::newRow("full") << Operation([] { return outcome<WatchPartyModel>(parties().join("wp_6002"), room); }) << "http 409 WATCH_PARTY_FULL";
        QTest::newRow("banned") << Operation([] { return outcome<WatchPartyModel>(parties().join("wp_6004"), room); }) << "http 403 WATCH_PARTY_BANNED";
        QTest::newRow("unknown") << Operation([] { return outcome<WatchPartyModel>(parties().fetchParty("wp_1"), room); }) << "http 404 WATCH_PARTY_NOT_FOUND";
        // The first join has to succeed: it is membership in wp_6001 that makes the server refuse
        // the new room.
        QTest::newRow("already in a room") << Operation([] {
            runTask(parties().join("wp_6001"));
            return outcome<WatchPartyModel>(parties().create("mv_102", "movie"), room);
        }) << "http 409 WATCH_PARTY_ALREADY_ACTIVE";
        // A created room waits in the lobby until its host starts it, and heartbeats are refused
        // until then.
        QTest::newRow("not started") << Operation([] {
            runTask(parties().create("mv_102", "movie"));
            return outcome<QVariantMap>(parties().heartbeat("wp_7001"), [](const QVariantMap &) { return QStringLiteral("ok"); });
        }) << "http 409 WATCH_PARTY_NOT_STARTED";
        // The allowance is emptied after joining, so it is the heartbeat that gets refused and not
        // the join. The lambda captures nothing, so it reaches the sandbox through its instance
        // and not through api.
        QTest::newRow("minutes used up") << Operation([] {
            runTask(parties().join("wp_6001"));
            Sandbox::instance().control("POST", "watch-parties/minutes", {{"remaining", 0}});
            return outcome<QVariantMap>(parties().heartbeat("wp_6001"), [](const QVariantMap &) { return QStringLiteral("ok"); });
        }) << "http 403 WATCH_PARTY_QUOTA_EXHAUSTED";
        QTest::newRow("no subscription") << Operation([] {
            Sandbox::instance().control("POST", "subscription", {{"state", "free"}});
            return outcome<WatchPartyModel>(parties().create("mv_102", "movie"), room);
        }) << "http 403 SUBSCRIPTION_REQUIRED";
        // pf_1002 belongs to the same user but is locked. Storing its id doesn't unlock it, and
        // the server turns the join down.
        QTest::newRow("locked profile without its PIN") << Operation([] {
            actAs("pf_1002");
            return outcome<WatchPartyModel>(parties().join("wp_6001"), room);
        }) << "http 403 PROFILE_LOCKED";
    }
    void roomErrors()
    {
        QFETCH(Operation, operation);
        QFETCH(QString, expected);
        QCOMPARE(operation(), expected);
    }

    // A host's room from creation to its end.
    void hostRoomLifecycle()
    {
        const WatchPartyModel created = runTask(parties().create("sr_201", "series"));
        QCOMPARE(created.status, QStringLiteral("lobby"));
        // A room still in the lobby already counts as the host's active one.
        QCOMPARE(runTask(parties().fetchActive())->id, created.id);

        const WatchPartyModel started = runTask(parties().start(created.id));
        QCOMPARE(started.status, QStringLiteral("playing"));
        QVERIFY(started.isPlaying);
        QVERIFY(runTask(parties().enableGuestControls(created.id)).guestControls);
        QCOMPARE(jsonBodyOf(api.onlyRequest("/api/watch-parties/wp_7001/settings")),
                 QJsonObject({{"profile_id", "pf_1001"}, {"guest_controls", true}}));

        const QVariantMap beat = runTask(parties().heartbeat(created.id));
        // The service reports 60 seconds per beat, as the body below shows, and the answer holds
        // what is left of the allowance after this first one.
        QCOMPARE(beat.value("minutes_remaining").toLongLong(), 239);
        QCOMPARE(jsonBodyOf(api.onlyRequest("/api/watch-parties/wp_7001/heartbeat")),
                 QJsonObject({{"profile_id", "pf_1001"}, {"seconds", 60}}));

        // The guest must be in the room before it can be kicked, and the kick must come from the
        // host again; hence the switch there and back.
        actAs("pf_1003");
        runTask(parties().join(created.id));
        actAs("pf_1001");
        // The last argument asks for a ban on top of the kick. The join that follows proves it:
        // without the ban the guest could simply come back.
        runTask(parties().kickMember(created.id, "pf_1003", true));
        QCOMPARE(jsonBodyOf(api.onlyRequest("/api/watch-parties/wp_7001/kick")),
                 QJsonObject({{"profile_id", "pf_1001"}, {"target_profile_id", "pf_1003"}, {"ban", true}}));
        actAs("pf_1003");
        QCOMPARE(outcome<WatchPartyModel>(parties().join(created.id), room), QStringLiteral("http 403 WATCH_PARTY_BANNED"));

        actAs("pf_1001");
        // Once the host has left there is no active room, so fetchActive gives an empty optional
        // where it gave the room before.
        runTask(parties().leave(created.id));
        QCOMPARE(runTask(parties().fetchActive()), std::nullopt);
        // The active room was asked for twice in this test, so onlyRequest doesn't fit; the last
        // entry is the request made after leaving.
        QCOMPARE(queryOf(api.requests("/api/watch-parties/active").last().toObject()).value("profile_id").toString(),
                 QStringLiteral("pf_1001"));
    }

    void chatHistoryAndReports()
    {
        const QList<WatchPartyChatMessage> messages = runTask(parties().fetchMessages("wp_6001"));
        QCOMPARE(messages.size(), 2);
        QCOMPARE(messages.at(0).name, QStringLiteral("سپیده"));
        QCOMPARE(messages.at(1).body, QStringLiteral("این صحنه عالی است"));
        // The service asks for 50 lines of its own accord; the caller passes no limit.
        QCOMPARE(queryOf(api.onlyRequest("/api/watch-parties/wp_6001/messages")),
                 QJsonObject({{"profile_id", "pf_1001"}, {"limit", "50"}}));
        runTask(parties().reportMessage("wp_6001", "wpm_2"));
        // An unknown message is refused, and the check below finds a single report, so the failed
        // attempt left no trace.
        QCOMPARE(outcome(parties().reportMessage("wp_6001", "wpm_9")), QStringLiteral("http 404 MESSAGE_NOT_FOUND"));
        // Reads the sandbox's own record instead of trusting the service's return, which carries
        // nothing to compare.
        const QJsonArray reports = api.sandbox().control("GET", "watch-parties").toObject().value("reports").toArray();
        QCOMPARE(reports.size(), 1);
        QCOMPARE(reports.at(0).toObject().value("message_id").toString(), QStringLiteral("wpm_2"));
    }

    void publicRoomsAndEvents()
    {
        const QList<WatchPartyEventModel> rooms = runTask(parties().browseRooms());
        QStringList activities;
        for (const WatchPartyEventModel &room : rooms)
            activities << room.activity;
        // The four kinds add up to 14 (1 + 2 + 1 + 10), the number of rooms that browsing gives
        // without a profile too.
        QCOMPARE(activities.count("live"), 1);
        QCOMPARE(activities.count("inactive"), 2);
        QCOMPARE(activities.count("empty"), 1);
        QCOMPARE(activities.count("ended"), 10);
        QCOMPARE(rooms.at(0).id, QStringLiteral("wp_6001"));
        QVERIFY(rooms.at(0).isLive);
        QCOMPARE(rooms.at(0).contentSlug(), QStringLiteral("niloufar-glass-clocks"));

        // Set before the events are fetched, since the mark comes with the fetched list. The
        // second event is checked as well, to show that the reminder touched one event and not its
        // neighbour.
        runTask(parties().setEventReminder("ev_301"));
        QList<WatchPartyEventModel> events = runTask(parties().fetchEvents());
        QCOMPARE(events.size(), 7);
        QVERIFY(events.at(0).reminderSet);
        QVERIFY(!events.at(1).reminderSet);
        QVERIFY(events.at(1).isLive);
        runTask(parties().cancelEventReminder("ev_301"));
        // Fetches the list anew: the events read earlier are a snapshot and would still show the
        // reminder as set.
        QVERIFY(!runTask(parties().fetchEvents()).at(0).reminderSet);
        QCOMPARE(outcome(parties().setEventReminder("ev_999")), QStringLiteral("http 404 EVENT_NOT_FOUND"));
    }

    // The voice relays name only this machine.
    void iceConfigStaysLocal()
    {
        const QVariantMap config = runTask(parties().fetchIceConfig());
        const QVariantList servers = config.value("ice_servers").toList();
        // Without this an empty list would pass, as the loop below would have nothing to check.
        QVERIFY(!servers.isEmpty());
        for (const QVariant &server : servers) {
            for (const QVariant &url : server.toMap().value("urls").toList())
                QVERIFY2(url.toString().contains("127.0.0.1"), qPrintable(url.toString()));
        }
    }

    void idsStayOneSegment()
    {
        // The slash in the id is sent as %2F, so the server sees one odd room id and answers 404.
        // Left as it is, it would split the path and name a different address, with "kick" as a
        // segment of its own.
        QCOMPARE(outcome(parties().leave("wp_6001/kick")), QStringLiteral("http 404 WATCH_PARTY_NOT_FOUND"));
        QCOMPARE(api.sandbox().requests(0).at(0).toObject().value("target").toString(),
                 QStringLiteral("/api/watch-parties/wp_6001%2Fkick/leave"));
        // "..", "." and an empty id contain nothing that encoding would change, yet they would
        // alter the path's shape. The service refuses them before sending, in the room's id as
        // well as in the message's and the event's.
        QCOMPARE(outcome<WatchPartyModel>(parties().join(".."), room), QStringLiteral("unsafe path"));
        QCOMPARE(outcome(parties().reportMessage("wp_6001", ".")), QStringLiteral("unsafe path"));
        QCOMPARE(outcome(parties().setEventReminder("")), QStringLiteral("unsafe path"));
        // Of the four calls only the encoded one went out, which confirms that the other three
        // stopped in the client.
        QCOMPARE(api.apiRequests().size(), 1);
    }
};

// Runs on a QCoreApplication, so no display is needed. The .moc include that follows is required
// because a Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestItV2WatchPartyService)
#include "tst_it_v2_watch_party_service.moc"
