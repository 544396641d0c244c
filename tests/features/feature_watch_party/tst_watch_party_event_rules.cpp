/*
 * Checks the texts, filters and buttons derived from party events and rooms, and the list model
 * that orders them. Items are built from JSON maps through fromJson(), so the tests also depend on
 * how the model reads its fields. Rooms and events share one item type; where the rules differ,
 * the caller passes isRoom. Most tests are tables whose expected column is compared by QTEST,
 * while eventList() follows one model through several changes.
 */
#include "app/features/feature_watch_party/presentation/watch_party_event_list_model.h"
#include "app/features/feature_watch_party/presentation/watch_party_event_rules.h"

#include <QAbstractItemModelTester>

#include <QTest>

using namespace std::chrono_literals;

namespace {
WatchPartyEventModel partyItem(const QVariantMap &json) { return WatchPartyEventModel::fromJson(json); }

// Makes one room per activity and keeps their order. The id uses the list size before the append,
// so the ids run wp_0, wp_1 and so on without duplicates.
QList<WatchPartyEventModel> roomsOf(const QStringList &activities)
{
    QList<WatchPartyEventModel> rooms;
    for (const QString &activity : activities)
        rooms << partyItem({{"id", "wp_" + QString::number(rooms.size())}, {"activity", activity}});
    return rooms;
}
} // namespace

// Lets RoomFilter be a column of the test data, which is stored by metatype. The macro has to
// stand outside any namespace.
Q_DECLARE_METATYPE(RoomFilter)

// What the events page shows of its events and rooms.
class TestWatchPartyEventRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startsIn_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("label");
        QTest::newRow("already started") << qint64(0) << "به‌زودی شروع می‌شود";
        QTest::newRow("30 s") << qint64(30) << "به‌زودی شروع می‌شود";
        // Time is cut down to whole units, never rounded up. 5400 s give 1 hour and 30 minutes,
        // 7200 s drop the zero minutes, and 86399 s give 23 hours and 59 minutes with the last 59
        // s left out. From a day on the hours go too: 26 h read as 1 day.
        QTest::newRow("59 min") << qint64(59 * 60) << "59 دقیقه دیگر";
        QTest::newRow("90 min") << qint64(90 * 60) << "1 ساعت و 30 دقیقه دیگر";
        QTest::newRow("120 min") << qint64(120 * 60) << "2 ساعت دیگر";
        QTest::newRow("just under a day") << qint64(24 * 3600 - 1) << "23 ساعت و 59 دقیقه دیگر";
        QTest::newRow("26 h") << qint64(26 * 3600) << "1 روز دیگر";
    }
    void startsIn()
    {
        QFETCH(qint64, seconds);
        QTEST(eventStartsInLabel(std::chrono::seconds(seconds)), "label");
    }
    // Without a start time there is no label, unlike a start at 0 s, which reads as starting soon.
    void startsInWithoutSchedule() { QCOMPARE(eventStartsInLabel(std::nullopt), QString()); }

    // The first rooms answer picks the filter; the ended link and the chips
    // count per activity, "empty" nowhere although inactive lists it.
    void filterPick_data()
    {
        QTest::addColumn<QStringList>("activities");
        QTest::addColumn<RoomFilter>("picked");
        QTest::addColumn<QString>("summary");
        // Eleven rooms in all; the single live one decides the filter against ten ended ones.
        QStringList liveAndTenEnded{"live"};
        for (int i = 0; i < 10; ++i)
            liveAndTenEnded << "ended";
        QTest::newRow("one live, ten ended") << liveAndTenEnded << RoomFilter::live << "1 زنده · 0 غیرفعال · 10 تمام‌شده";
        // Empty rooms do not make the inactive filter the pick, so the choice falls back to all.
        QTest::newRow("only empty") << QStringList{"empty", "empty"} << RoomFilter::all << "0 زنده · 0 غیرفعال · 0 تمام‌شده";
        // The ended room comes first in the list, yet inactive is picked: the kind of activity
        // counts, not the position.
        QTest::newRow("inactive and ended") << QStringList{"ended", "inactive", "empty"} << RoomFilter::inactive
                                            << "0 زنده · 1 غیرفعال · 1 تمام‌شده";
        QTest::newRow("none") << QStringList{} << RoomFilter::all << "0 زنده · 0 غیرفعال · 0 تمام‌شده";
    }
    void filterPick()
    {
        QFETCH(QStringList, activities);
        const QList<WatchPartyEventModel> rooms = roomsOf(activities);
        QTEST(pickRoomFilter(rooms), "picked");
        QTEST(roomsSummaryLine(countRooms(rooms)), "summary");
    }
    void filterLists()
    {
        QVERIFY(roomFilterLists(RoomFilter::inactive, "empty"));
        QVERIFY(roomFilterLists(RoomFilter::inactive, "inactive"));
        QVERIFY(!roomFilterLists(RoomFilter::live, "inactive"));
        QVERIFY(roomFilterLists(RoomFilter::all, "ended"));
        QVERIFY(!roomFilterLists(RoomFilter::ended, "live"));
        QCOMPARE(endedRoomsLinkLabel(10), QStringLiteral("مشاهده 10 اتاق تمام‌شده"));
        // The counts stand in the order live, inactive, ended; the chip takes its 10 from the
        // third.
        QCOMPARE(roomFilterChipLabel(RoomFilter::ended, RoomCounts{1, 0, 10}), QStringLiteral("تمام‌شده (10)"));
    }

    void memberLine_data()
    {
        QTest::addColumn<bool>("isRoom");
        QTest::addColumn<int>("members");
        QTest::addColumn<int>("online");
        QTest::addColumn<QString>("line");
        // A room names its online members, or says that nobody is online, and with no members at
        // all it says just that.
        QTest::newRow("room, none online") << true << 3 << 0 << "3 عضو · کسی آنلاین نیست";
        QTest::newRow("room, two online") << true << 3 << 2 << "2 آنلاین · 3 عضو";
        QTest::newRow("room without members") << true << 0 << 0 << "بدون عضو";
        // An event shows its 37 members and leaves out the 29 online; without members its line is
        // empty.
        QTest::newRow("event with members") << false << 37 << 29 << "37 نفر";
        QTest::newRow("event without members") << false << 0 << 0 << "";
    }
    void memberLine()
    {
        QFETCH(bool, isRoom);
        QFETCH(int, members);
        QFETCH(int, online);
        // Rooms and events get the same JSON shape, so the difference between their lines comes
        // from isRoom.
        const WatchPartyEventModel item =
            partyItem({{"id", "x"}, {"activity", "inactive"}, {"member_count", members}, {"online_count", online}});
        QTEST(eventMemberLine(item, isRoom), "line");
    }

    // The card's button, the first that applies.
    void mainButton_data()
    {
        QTest::addColumn<QVariantMap>("json");
        QTest::addColumn<bool>("isRoom");
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("label");
        // A scheduled status alone does not bring the reminder button; the rows below get it
        // through the activity "upcoming". The missing members do not prevent joining.
        QTest::newRow("upcoming event, no activity, no members")
            << QVariantMap{{"id", "ev"}, {"status", "scheduled"}, {"member_count", 0}} << false
            << int(EventCardAction::join) << "بپیوند";
        QTest::newRow("upcoming event") << QVariantMap{{"id", "ev"}, {"activity", "upcoming"}} << false
                                        << int(EventCardAction::reminder) << "یادآوری کن";
        // A set reminder changes the label but not the action, so the button still leads to the
        // reminder.
        QTest::newRow("reminded event") << QVariantMap{{"id", "ev"}, {"activity", "upcoming"}, {"reminder_set", true}}
                                        << false << int(EventCardAction::reminder) << "یادآوری فعال شد";
        QTest::newRow("inactive room") << QVariantMap{{"id", "wp"}, {"activity", "inactive"}} << true
                                       << int(EventCardAction::join) << "ورود (غیرفعال)";
        QTest::newRow("empty room") << QVariantMap{{"id", "wp"}, {"activity", "empty"}} << true
                                    << int(EventCardAction::join) << "ورود به اتاق خالی";
        QTest::newRow("ended room") << QVariantMap{{"id", "wp"}, {"activity", "ended"}} << true
                                    << int(EventCardAction::createRoom) << "ساخت اتاق جدید برای این فیلم";
        // An activity without a rule gives no action and an empty label rather than a guess at
        // joining.
        QTest::newRow("room of another activity") << QVariantMap{{"id", "wp"}, {"activity", "paused"}} << true
                                                  << int(EventCardAction::none) << "";
    }
    void mainButton()
    {
        QFETCH(QVariantMap, json);
        QFETCH(bool, isRoom);
        const WatchPartyEventModel item = partyItem(json);
        // Action and label come from two functions, so both get the same item and isRoom and must
        // agree on the case.
        QTEST(int(eventCardAction(item, isRoom)), "action");
        QTEST(eventCardActionLabel(item, isRoom), "label");
    }

    // The id is one path segment of the link.
    void shareText()
    {
        // Left as they are, the slash would start another path segment and the question mark a
        // query; they become %2F and %3F.
        const WatchPartyEventModel item = partyItem({{"id", "ev/3?x"}, {"title", "شب فیلم"}});
        const QString link = eventShareLink("https://site.test", item.id);
        QCOMPARE(link, QStringLiteral("https://site.test/app/party/event/ev%2F3%3Fx"));
        QCOMPARE(eventShareText(item, link), "بیا با هم تماشا کنیم!\nشب فیلم\n" + link);
    }

    // Events: the live ones first, each part in the order received; the
    // pending reminder and the countdowns change their rows in place.
    void eventList()
    {
        WatchPartyEventListModel model(false);
        // Attached before the first setItems(), so it checks the model's signals and indexes
        // through every later change and reports a breach as a test failure.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // An item is live through is_live, as b, or through its activity, as d. Both move ahead of
        // a and c, and neither pair changes its inner order.
        model.setItems({partyItem({{"id", "a"}, {"activity", "upcoming"}}), partyItem({{"id", "b"}, {"is_live", true}}),
                        partyItem({{"id", "c"}, {"activity", "upcoming"}}), partyItem({{"id", "d"}, {"activity", "live"}})});
        QStringList order;
        QStringList sections;
        for (int row = 0; row < model.rowCount(); ++row) {
            order << model.data(model.index(row), WatchPartyEventListModel::EventIdRole).toString();
            sections << model.data(model.index(row), WatchPartyEventListModel::SectionRole).toString();
        }
        QCOMPARE(order, (QStringList{"b", "d", "a", "c"}));
        QCOMPARE(sections, (QStringList{"در حال پخش", "در حال پخش", "به‌زودی", "به‌زودی"}));
        // The pending set goes by event id, not by row: a was received first but now stands in row
        // 2.
        model.setPending({"a"});
        QVERIFY(model.data(model.index(2), WatchPartyEventListModel::ReminderPendingRole).toBool());
        QVERIFY(!model.data(model.index(3), WatchPartyEventListModel::ReminderPendingRole).toBool());
        // No value is compared after this; the model tester watches the signals it sends.
        model.refreshCountdowns();
    }
};

QTEST_GUILESS_MAIN(TestWatchPartyEventRules)
#include "tst_watch_party_event_rules.moc"
