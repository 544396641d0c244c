/*
 * Checks how watch party rooms, playback snapshots, events, reactions and chat messages are read
 * from JSON, and what is computed from them afterwards. Test rows name a case in one fixture file;
 * the test function loads that case, passes it to the record's fromJson and compares the fields
 * with the row's expected columns. A few tests build a record by hand instead, to reach values
 * that reading would have corrected. A fixed clock and a fixed local time zone are shared by the
 * whole run, so default server times, expected positions and times without a zone come out exact.
 */
#include "app/core/models/watch_party_chat_message.h"
#include "app/core/models/watch_party_event_model.h"
#include "app/core/models/watch_party_model.h"
#include "app/features/feature_watch_party/data/models/watch_party_reaction_event.h"

#include "app/core/utils/record_json.h"
#include "tests/support/record_test_support.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace RecordTest;

namespace {
// The file holds the sections party, sync and event, looked up by the helpers below, and also
// reaction and chat, which their tests fetch directly with fixtureFile.
const QString kPartyFile = QStringLiteral("party_records.json");
QVariantMap partyCase(const QString &name) { return fixture(kPartyFile, QStringLiteral("party"), name); }
QVariantMap syncCase(const QString &name) { return fixture(kPartyFile, QStringLiteral("sync"), name); }
QVariantMap eventCase(const QString &name) { return fixture(kPartyFile, QStringLiteral("event"), name); }
}

// Qt Test runs the private slots as tests. A slot ending in _data fills the table for the slot of
// the same name, which then runs once per row.
class TestWatchPartyRecords : public QObject
{
    Q_OBJECT

    FixedClock m_clock{kNowMs};

private Q_SLOTS:
    // Runs once before the tests. The zone has to be set before any record is read, because times
    // written without an offset are taken as local time.
    void initTestCase()
    {
        useTehranTime();
        // The clock is handed over by address and is a member of this object, so cleanupTestCase
        // takes it back before the object goes away.
        Clock::setInstance(&m_clock);
    }
    void cleanupTestCase() { Clock::setInstance(nullptr); }
    // Runs before each test row, so a row starts at kNowMs even if an earlier one had moved the
    // shared clock.
    void init() { m_clock.set(kNowMs); }

    // The first value of a row is the fixture name; the others are the expected results. The rows
    // show which wrong values are quietly corrected, while snapshotTypeErrors covers those that
    // are refused.
    void snapshot_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("positionSec");
        QTest::addColumn<qint64>("positionMs");
        QTest::addColumn<bool>("isPlaying");
        QTest::addColumn<double>("rate");

        QTest::newRow("only position_sec") << "only_position_sec" << qint64(12) << qint64(12000) << false << 1.0;
        // Seconds and milliseconds are read separately: the seconds lose their fraction and become
        // 12, yet 12950 stays. Rebuilding the milliseconds from the cut seconds would give 12000
        // and lose 950 ms.
        QTest::newRow("fraction cut, ms as given") << "fraction_cut" << qint64(12) << qint64(12950) << false << 1.0;
        // Cutting toward zero differs from rounding down for negative numbers: a value such as
        // -3.5 gives -3, not -4. The milliseconds then follow from the cut value, -3 * 1000 =
        // -3000.
        QTest::newRow("negative fraction cut toward zero") << "negative_fraction" << qint64(-3) << qint64(-3000) << false << 1.0;
        // Zero and negative rates mean no usable rate and become 1.0. They are not raised to the
        // lower limit of 0.1, which is what happens to a small positive rate such as 0.05.
        QTest::newRow("rate 0") << "rate_zero" << qint64(0) << qint64(0) << false << 1.0;
        QTest::newRow("rate negative") << "rate_negative" << qint64(0) << qint64(0) << false << 1.0;
        QTest::newRow("rate 10 clamped") << "rate_ten" << qint64(0) << qint64(0) << false << 8.0;
        QTest::newRow("rate 0.05 clamped") << "rate_tiny" << qint64(0) << qint64(0) << false << 0.1;
        QTest::newRow("rate 1.25 kept") << "rate_one_and_quarter" << qint64(0) << qint64(0) << false << 1.25;
        // Only a real JSON boolean turns playback on. Text and the number 1 are read as false
        // without an error.
        QTest::newRow("is_playing as text") << "playing_as_text" << qint64(0) << qint64(0) << false << 1.0;
        QTest::newRow("is_playing as 1") << "playing_as_one" << qint64(0) << qint64(0) << false << 1.0;
    }

    void snapshot()
    {
        QFETCH(QString, name);
        const auto sync = WatchPartySyncModel::fromJson(syncCase(name));
        // QTEST compares the value with the column of that name in the current row, so these names
        // must match those given to addColumn.
        QTEST(sync.positionSec, "positionSec");
        QTEST(sync.positionMs, "positionMs");
        QTEST(sync.isPlaying, "isPlaying");
        QTEST(sync.playbackRate, "rate");
        // Every other field keeps its default.
        QCOMPARE(sync.status, QStringLiteral("lobby"));
        QCOMPARE(sync.contentType, QStringLiteral("movie"));
        QCOMPARE(sync.partyId, QString());
        QCOMPARE(sync.seq, qint64(0));
        QVERIFY(!sync.playbackAnchorAt);
        // Without a server time in the record the clock's current time is used. The exact
        // comparison works because the clock stands still.
        QCOMPARE(sync.serverTimeMs, kNowMs);
    }

    // Numeric fields are stricter than is_playing: a value of the wrong type raises JsonTypeError
    // instead of falling back to a default.
    void snapshotTypeErrors_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("position_ms as text") << "position_ms_as_text";
        QTest::newRow("playback_rate as text") << "rate_as_text";
        QTest::newRow("seq as flag") << "seq_as_flag";
    }

    void snapshotTypeErrors()
    {
        QFETCH(QString, name);
        // The check passes only when the expression throws this exception type or one derived from
        // it; a normal return fails the test.
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, WatchPartySyncModel::fromJson(syncCase(name)));
    }

    void normalizeRate_data()
    {
        QTest::addColumn<double>("input");
        QTest::addColumn<double>("expected");
        // NaN needs its own handling, since comparisons with it are false and a plain range check
        // could let it through.
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << 1.0;
        // Infinity counts as an invalid rate and gives 1.0. It is not cut to the upper limit of
        // 8.0 as a finite 10 is.
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << 1.0;
        // Both limits belong to the allowed range, so 0.1 and 8.0 come back unchanged.
        QTest::newRow("lower bound") << 0.1 << 0.1;
        QTest::newRow("upper bound") << 8.0 << 8.0;
        QTest::newRow("half") << 0.5 << 0.5;
    }

    void normalizeRate()
    {
        QFETCH(double, input);
        QTEST(normalizePlaybackRate(input), "expected");
    }

    // Reads a room with its fields filled in, including nested members and a playback snapshot,
    // and checks that the values reach the right place and that given values replace the defaults.
    void fullParty()
    {
        const auto party = WatchPartyModel::fromJson(partyCase(QStringLiteral("full")));
        QCOMPARE(party.id, QStringLiteral("123"));
        QCOMPARE(party.inviteCode, QStringLiteral("abcd12"));
        QCOMPARE(party.status, QStringLiteral("playing"));
        QCOMPARE(party.visibility, QStringLiteral("official"));
        QCOMPARE(party.contentType, QStringLiteral("episode"));
        QCOMPARE(party.contentId, QStringLiteral("ep-77"));
        QCOMPARE(party.hostProfileId, QStringLiteral("p-host"));
        // The room keeps its own position in whole seconds, next to the finer one in its snapshot,
        // which is checked below as 95800 ms.
        QCOMPARE(party.positionSec, qint64(95));
        QVERIFY(party.isPlaying);
        QCOMPARE(party.maxMembers, qint64(25));
        // The room keeps its start time as the text it was sent; an event turns it into a date
        // instead. The expected value is wrapped in an optional so that both sides of the
        // comparison have the same type.
        QCOMPARE(party.scheduledAt, std::optional<QString>(QStringLiteral("2024-05-01T20:30:00Z")));
        QCOMPARE(party.title, std::optional<QString>(QStringLiteral("شب فیلم")));
        QCOMPARE(party.description, std::optional<QString>(QStringLiteral("تماشای گروهی آخر هفته")));
        QCOMPARE(party.coverImageUrl, std::optional<QString>(QStringLiteral("https://cdn.example.test/cover.jpg")));
        QCOMPARE(party.chatSlowModeSec, qint64(5));
        QVERIFY(party.guestControls);

        QCOMPARE(party.members.size(), 3);
        const auto &host = party.members.at(0);
        QCOMPARE(host.userId, QStringLiteral("9"));
        QCOMPARE(host.name, QStringLiteral("سارا"));
        QCOMPARE(host.avatarId, std::optional<QString>(QStringLiteral("a1")));
        QCOMPARE(host.role, QStringLiteral("host"));
        QVERIFY(host.isOnline && !host.isBuffering && host.isInPlayback);
        QVERIFY(party.members.at(1).isBuffering);
        const auto &third = party.members.at(2);
        QVERIFY(!third.isOnline);                     // the text "true" is no flag
        QCOMPARE(third.role, QStringLiteral("member")); // null gives the default
        QVERIFY(!third.avatarId);
        // A missing user id becomes an empty string, whereas a missing avatar id leaves its
        // optional without a value. Callers have to test the two in different ways.
        QCOMPARE(third.userId, QString());
        // No counts in the answer: derived from the members.
        QCOMPARE(party.memberCount, qint64(3));
        // Two of the three members are online: the third one's flag was text and therefore read as
        // false.
        QCOMPARE(party.onlineCount, qint64(2));

        QCOMPARE(party.sync.partyId, QStringLiteral("123"));
        QCOMPARE(party.sync.positionMs, qint64(95800));
        // A server time in the record wins over the clock: this value is 11:59:58Z, two seconds
        // before the fixed time of 12:00:00Z.
        QCOMPARE(party.sync.serverTimeMs, qint64(1709294398000));
        QCOMPARE(party.sync.seq, qint64(41));
        QCOMPARE(party.sync.playbackRate, 1.25);
        QCOMPARE(party.sync.playbackAnchorAt, std::optional<QString>(QStringLiteral("2024-03-01T11:59:58.000Z")));

        QVERIFY(party.isInProgress());
        // The visibility here is "official", which counts as public.
        QVERIFY(party.isPublic());
    }

    // A key that is present with null must give the same result as a missing key, so both fixtures
    // share one set of expected defaults.
    void minimalParty_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("empty object") << "minimal";
        QTest::newRow("every key null") << "nulls_everywhere";
    }

    void minimalParty()
    {
        QFETCH(QString, name);
        const auto party = WatchPartyModel::fromJson(partyCase(name));
        QCOMPARE(party.id, QString());
        QCOMPARE(party.status, QStringLiteral("lobby"));
        QCOMPARE(party.visibility, QStringLiteral("private"));
        QCOMPARE(party.contentType, QStringLiteral("movie"));
        QCOMPARE(party.maxMembers, qint64(10));
        QCOMPARE(party.positionSec, qint64(0));
        QVERIFY(!party.isPlaying && !party.guestControls);
        // Optional fields stay without a value, so "not given" can be told apart from an empty
        // text.
        QVERIFY(!party.title && !party.scheduledAt && !party.description && !party.coverImageUrl);
        QVERIFY(party.members.isEmpty());
        QCOMPARE(party.memberCount, qint64(0));
        QCOMPARE(party.onlineCount, qint64(0));
        // Without "sync" the snapshot is the one read from an empty object.
        QCOMPARE(party.sync.status, QStringLiteral("lobby"));
        QCOMPARE(party.sync.positionMs, qint64(0));
        QCOMPARE(party.sync.playbackRate, 1.0);
        QCOMPARE(party.sync.serverTimeMs, kNowMs);
        QVERIFY(!party.isInProgress());
        QVERIFY(!party.isPublic());
    }

    // Counts come from the record when it has them; otherwise they are worked out from the member
    // list, as the total and the number online.
    void partyCounts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("memberCount");
        QTest::addColumn<qint64>("onlineCount");
        QTest::newRow("derived from members") << "counts_from_members" << qint64(3) << qint64(2);
        QTest::newRow("given counts win") << "counts_given" << qint64(7) << qint64(0);
    }

    void partyCounts()
    {
        QFETCH(QString, name);
        const auto party = WatchPartyModel::fromJson(partyCase(name));
        QTEST(party.memberCount, "memberCount");
        QTEST(party.onlineCount, "onlineCount");
    }

    // An error in a nested part or a single number makes the whole room fail to read. No partly
    // filled room is returned.
    void partyTypeErrors_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("members is an object") << "members_is_object";
        QTest::newRow("member is text") << "member_is_text";
        QTest::newRow("sync is a list") << "sync_is_list";
        QTest::newRow("max_members as text") << "max_members_is_text";
        QTest::newRow("position_sec as flag") << "position_is_flag";
    }

    void partyTypeErrors()
    {
        QFETCH(QString, name);
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, WatchPartyModel::fromJson(partyCase(name)));
    }

    // The rooms are built by hand, so status and visibility can be combined freely without
    // fixtures.
    void roomTests_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("visibility");
        QTest::addColumn<bool>("inProgress");
        QTest::addColumn<bool>("isPublic");
        QTest::newRow("lobby private") << "lobby" << "private" << false << false;
        QTest::newRow("ended public") << "ended" << "public" << false << true;
        QTest::newRow("paused official") << "paused" << "official" << true << true;
        // Both tests work by exclusion. Among these values "lobby" and "ended" are not in progress
        // and "private" is not public, so an unknown status counts as running and an unknown
        // visibility as public.
        QTest::newRow("unknown status") << "starting" << "friends" << true << true;
    }

    void roomTests()
    {
        QFETCH(QString, status);
        QFETCH(QString, visibility);
        WatchPartyModel party;
        party.status = status;
        party.visibility = visibility;
        QTEST(party.isInProgress(), "inProgress");
        QTEST(party.isPublic(), "isPublic");
    }

    void hostProfile_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("profile");
        QTest::addColumn<bool>("expected");
        QTest::newRow("same id") << "p1" << "p1" << true;
        QTest::newRow("other id") << "p1" << "p2" << false;
        // Two empty ids are equal as text but must not match. Otherwise a user without a profile
        // would pass as host of a room that has no host.
        QTest::newRow("no host, no profile") << "" << "" << false;
        QTest::newRow("host, no profile") << "p1" << "" << false;
    }

    void hostProfile()
    {
        QFETCH(QString, host);
        QFETCH(QString, profile);
        WatchPartyModel party;
        party.hostProfileId = host;
        QTEST(party.isHostProfile(profile), "expected");
    }

    // copyWith returns a changed copy: fields named in the argument are replaced and the others
    // are carried over. An empty argument therefore changes nothing.
    void partyCopyWith()
    {
        const auto party = WatchPartyModel::fromJson(partyCase(QStringLiteral("counts_from_members")));
        QList<WatchPartyMemberModel> one{party.members.first()};

        const auto same = party.copyWith({});
        QCOMPARE(same.id, party.id);
        QCOMPARE(same.members.size(), 3);

        // The names in a designated initializer must follow the order in which the members are
        // declared, or the code does not compile.
        const auto copy = party.copyWith({.status = QStringLiteral("paused"), .positionSec = 40, .members = one});
        QCOMPARE(copy.status, QStringLiteral("paused"));
        QCOMPARE(copy.positionSec, qint64(40));
        QCOMPARE(copy.members.size(), 1);
        QCOMPARE(copy.memberCount, qint64(3)); // counts are not recomputed
        QCOMPARE(copy.onlineCount, qint64(2));
        QCOMPARE(copy.id, party.id);
        QCOMPARE(copy.maxMembers, party.maxMembers);
        QCOMPARE(party.status, QStringLiteral("lobby")); // the original is untouched

        // Code that replaces the member list has to pass new counts itself. Here 1 and 1 replace
        // the 3 and 2 carried over from the first room.
        const auto counted = copy.copyWith({.isPlaying = false, .memberCount = 1, .onlineCount = 1});
        QCOMPARE(counted.memberCount, qint64(1));
        QCOMPARE(counted.onlineCount, qint64(1));
    }

    void syncCopyWith()
    {
        const auto sync = WatchPartySyncModel::fromJson(syncCase(QStringLiteral("fraction_cut")));
        const auto copy = sync.copyWith({.isPlaying = true, .playbackAnchorAt = QStringLiteral("2024-03-01T12:00:00Z"),
                                         .playbackRate = 12.0, .status = QStringLiteral("playing")});
        QVERIFY(copy.isPlaying);
        // The limit of 8.0 is applied when a record is read, not when it is copied. A caller
        // passing a rate here has to keep it in range or normalise it first.
        QCOMPARE(copy.playbackRate, 12.0); // stored without normalisation
        QCOMPARE(copy.positionMs, qint64(12950));
        QCOMPARE(copy.positionSec, qint64(12));
        QCOMPARE(copy.status, QStringLiteral("playing"));
        QCOMPARE(copy.playbackAnchorAt, std::optional<QString>(QStringLiteral("2024-03-01T12:00:00Z")));
        // No parameter can clear a field.
        QCOMPARE(copy.copyWith({.playbackAnchorAt = std::nullopt}).playbackAnchorAt, copy.playbackAnchorAt);
    }

    // While playing, the expected position is positionMs plus the time since the anchor multiplied
    // by the rate. If playback is paused or there is no usable anchor, it is positionMs itself.
    void expectedPosition_data()
    {
        QTest::addColumn<bool>("playing");
        QTest::addColumn<QString>("anchor");
        QTest::addColumn<double>("rate");
        QTest::addColumn<qint64>("expectedMs");

        // positionMs 10000; now is 12:00:00Z.
        QTest::newRow("paused") << false << "2024-03-01T11:59:50Z" << 1.0 << qint64(10000);
        QTest::newRow("no anchor") << true << QString() << 1.0 << qint64(10000);
        QTest::newRow("anchor not a date") << true << "yesterday" << 1.0 << qint64(10000);
        // The anchor lies five seconds ahead, so plain arithmetic would give 5000. The elapsed
        // time is held at zero and the position does not run backwards.
        QTest::newRow("anchor in the future") << true << "2024-03-01T12:00:05Z" << 1.0 << qint64(10000);
        QTest::newRow("ten seconds ago") << true << "2024-03-01T11:59:50Z" << 1.0 << qint64(20000);
        // No zone means local time: 15:29:50 in Tehran at +03:30 is 11:59:50Z, ten seconds ago,
        // which gives 10000 + 10000 = 20000.
        QTest::newRow("anchor in local time") << true << "2024-03-01T15:29:50" << 1.0 << qint64(20000);
        // Ten seconds at rate 1.5 add 15000 ms, which gives 25000.
        QTest::newRow("rate 1.5") << true << "2024-03-01T11:59:50Z" << 1.5 << qint64(25000);
        QTest::newRow("rate NaN counts as 1") << true << "2024-03-01T11:59:50Z"
                                              << std::numeric_limits<double>::quiet_NaN() << qint64(20000);
        QTest::newRow("rate 0 counts as 1") << true << "2024-03-01T11:59:50Z" << 0.0 << qint64(20000);
        // One millisecond at rate 0.5 gives 10000.5, which is rounded to 10001. Cutting the
        // fraction would give 10000.
        QTest::newRow("half rounds away from zero") << true << "2024-03-01T11:59:59.999Z" << 0.5 << qint64(10001);
    }

    void expectedPosition()
    {
        QFETCH(bool, playing);
        QFETCH(QString, anchor);
        QFETCH(double, rate);
        QFETCH(qint64, expectedMs);
        // Setting the fields directly bypasses the correction done by fromJson, so the rates NaN
        // and 0 really reach the calculation.
        WatchPartySyncModel sync;
        sync.positionMs = 10000;
        sync.isPlaying = playing;
        // A null QString in the row stands for no anchor and leaves the optional without a value.
        if (!anchor.isNull())
            sync.playbackAnchorAt = anchor;
        sync.playbackRate = rate;
        QCOMPARE(sync.expectedPositionMs(kNowMs), expectedMs);
        // This method takes its time from the clock, which stands at kNowMs, so both methods must
        // agree. Integer division drops the rest: 10001 ms is 10 s.
        QCOMPARE(sync.expectedPositionSecNow(), expectedMs / 1000);
    }

    // Activity, the live flag and joinability are related but separate. A given activity is used
    // as it is; otherwise it is worked out from other fields. In these rows joining is refused
    // only when the activity is "ended".
    void eventActivity_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("activity");
        QTest::addColumn<bool>("isLive");
        QTest::addColumn<bool>("joinable");
        // The live flag can still be true on an ended event, so it does not decide whether one can
        // join.
        QTest::newRow("ended") << "ended_without_activity" << "ended" << true << false;
        QTest::newRow("empty even when live") << "empty_but_live_flag" << "empty" << true << true;
        QTest::newRow("live") << "live" << "live" << true << true;
        QTest::newRow("inactive") << "inactive" << "inactive" << false << true;
        QTest::newRow("given activity wins") << "given_activity" << "ended" << false << false;
        // The dependency also runs the other way: an activity of "live" sets isLive even when the
        // record has no such flag.
        QTest::newRow("live activity makes it live") << "live_activity_no_flag" << "live" << true << true;
        QTest::newRow("is_live as text") << "live_flag_as_text" << "inactive" << false << true;
    }

    void eventActivity()
    {
        QFETCH(QString, name);
        const auto event = WatchPartyEventModel::fromJson(eventCase(name));
        QTEST(event.activity, "activity");
        QTEST(event.isLive, "isLive");
        QTEST(event.isJoinable(), "joinable");
    }

    void fullEvent()
    {
        const auto event = WatchPartyEventModel::fromJson(eventCase(QStringLiteral("full")));
        QCOMPARE(event.id, QStringLiteral("88"));
        QCOMPARE(event.status, QStringLiteral("scheduled"));
        QCOMPARE(event.visibility, QStringLiteral("public"));
        QCOMPARE(event.description, std::optional<QString>(QStringLiteral("پخش زنده")));
        QCOMPARE(event.maxMembers, qint64(100));
        QCOMPARE(event.memberCount, qint64(3));
        QCOMPARE(event.onlineCount, qint64(1));
        QVERIFY(event.reminderSet);
        QCOMPARE(event.activity, QStringLiteral("inactive"));
        // QVERIFY leaves the test on failure, so the optional is known to hold a value before it
        // is dereferenced below.
        QVERIFY(event.content);
        QCOMPARE(event.content->id, QStringLiteral("5"));
        QCOMPARE(event.content->title, QStringLiteral("The Salt Orchard"));
        // An empty title and cover fall back to the content's.
        QCOMPARE(event.displayTitle(), QStringLiteral("The Salt Orchard"));
        QCOMPARE(event.coverUrl(), std::optional<QString>(QStringLiteral("https://cdn.example.test/p.jpg")));
        QCOMPARE(event.contentSlug(), std::optional<QString>(QStringLiteral("salt-orchard")));
        // No zone: local time (Tehran, +03:30), so 15:30 local is 12:00Z.
        QVERIFY(event.scheduledAt);
        QCOMPARE(event.scheduledAt->toMSecsSinceEpoch(), kNowMs);

        // withReminderSet returns a changed copy and leaves the event it is called on as it was,
        // as the next checks show.
        const auto off = event.withReminderSet(false);
        QVERIFY(!off.reminderSet);
        QVERIFY(event.reminderSet);
        QCOMPARE(off.id, event.id);
        QCOMPARE(off.displayTitle(), event.displayTitle());
        QCOMPARE(off.scheduledAt, event.scheduledAt);
    }

    void eventFallbacks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("displayTitle");
        QTest::addColumn<bool>("hasContent");
        QTest::addColumn<QString>("slug"); // null: none
        // Content of the wrong type is treated as absent and raises no error, unlike a room's sync
        // or members, which do.
        QTest::newRow("content as text, titled") << "content_is_text" << "Quiz night" << false << QString();
        QTest::newRow("content as text, untitled") << "content_is_text_untitled" << "تماشای گروهی" << false << QString();
        // When content exists, its title is used even if it is empty, so the default title does
        // not appear. contentSlug still answers "c1" although the content has no slug.
        QTest::newRow("content without title or slug") << "untitled_with_content" << "" << true << "c1";
        QTest::newRow("minimal") << "not_a_date" << "تماشای گروهی" << false << QString();
    }

    void eventFallbacks()
    {
        QFETCH(QString, name);
        QFETCH(QString, slug);
        const auto event = WatchPartyEventModel::fromJson(eventCase(name));
        QTEST(event.displayTitle(), "displayTitle");
        QTEST(event.content.has_value(), "hasContent");
        // A null text in the row means that no slug is expected. isNull is needed here because an
        // empty text would be a different expectation.
        QCOMPARE(event.contentSlug(), slug.isNull() ? std::nullopt : std::optional<QString>(slug));
        QVERIFY(!event.coverUrl());
    }

    void eventSchedule_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("untilMs"); // -1: none
        QTest::newRow("not a date") << "not_a_date" << qint64(-1);
        // A start that has passed gives a remaining time of zero, not a negative one, and still
        // differs from having no date.
        QTest::newRow("in the past") << "in_the_past" << qint64(0);
        QTest::newRow("in an hour") << "in_an_hour_utc" << qint64(3600000);
    }

    void eventSchedule()
    {
        QFETCH(QString, name);
        QFETCH(qint64, untilMs);
        const auto event = WatchPartyEventModel::fromJson(eventCase(name));
        const auto until = event.timeUntilStart();
        // The sign of untilMs also says whether a date is expected: -1 means neither a start time
        // nor a remaining time.
        QCOMPARE(event.scheduledAt.has_value(), untilMs >= 0);
        QCOMPARE(until.has_value(), untilMs >= 0);
        if (until)
            QCOMPARE(qint64(until->count()), untilMs);
    }

    void eventTypeError()
    {
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, WatchPartyEventModel::fromJson(eventCase(QStringLiteral("counts_as_text"))));
    }

    void reaction()
    {
        const auto file = fixtureFile(kPartyFile).value(QStringLiteral("reaction")).toMap();
        const auto heart = WatchPartyReactionEvent::fromJson(file.value(QStringLiteral("no_emoji")).toMap());
        // The emoji used when a record brings none. The literal is written as UTF-8 bytes, hence
        // fromUtf8.
        QCOMPARE(heart.emoji, QString::fromUtf8("\xE2\x9D\xA4\xEF\xB8\x8F"));
        QCOMPARE(heart.id, QStringLiteral("1700000000000_p1"));
        QCOMPARE(heart.name, QStringLiteral("Ali"));

        const auto untimed = WatchPartyReactionEvent::fromJson(file.value(QStringLiteral("no_time")).toMap());
        QCOMPARE(untimed.serverTimeMs, kNowMs);
        // The id contains the time, so a record without one gets the clock's time in its id as
        // well as in serverTimeMs.
        QCOMPARE(untimed.id, QString::number(kNowMs) + QStringLiteral("_p2"));
        QCOMPARE(untimed.emoji, QStringLiteral("😂"));

        QVERIFY_THROWS_EXCEPTION(JsonTypeError,
                                 WatchPartyReactionEvent::fromJson(file.value(QStringLiteral("time_as_text")).toMap()));
    }

    void chatMessage()
    {
        const auto file = fixtureFile(kPartyFile).value(QStringLiteral("chat")).toMap();
        const auto bare = WatchPartyChatMessage::fromJson(file.value(QStringLiteral("only_body")).toMap());
        QCOMPARE(bare.body, QStringLiteral("سلام به همه"));
        // Missing fields in a chat message become empty strings, so a message with just a body can
        // still be read.
        QVERIFY(bare.id.isEmpty() && bare.profileId.isEmpty() && bare.name.isEmpty());
        const auto full = WatchPartyChatMessage::fromJson(file.value(QStringLiteral("full")).toMap());
        QCOMPARE(full.id, QStringLiteral("501"));
        QCOMPARE(full.profileId, QStringLiteral("p2"));
    }
};

// Runs the tests under a core application without a GUI. The include below is needed because a
// Q_OBJECT class defined in a .cpp file has its generated code in a .moc file.
QTEST_GUILESS_MAIN(TestWatchPartyRecords)
#include "tst_watch_party_records.moc"
