#include "app/core/api/v2_watch_party_service.h"
#include "app/core/routes/app_routes.h"
#include "app/core/services/party_link_join.h"
#include "app/features/feature_watch_party/presentation/watch_party_controller.h"
#include "app/features/feature_watch_party/presentation/watch_party_entry.h"
#include "app/features/feature_watch_party/presentation/watch_party_entry_sheet_state.h"
#include "app/features/feature_watch_party/presentation/watch_party_events_page_state.h"
#include "app/features/feature_watch_party/presentation/watch_party_join_page_state.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_dialog_presenter.h"
#include "tests/support/fake_party_channel.h"
#include "tests/support/party_screen_world.h"
#include "tests/support/player_test_doubles.h"
#include "tests/support/sandbox_session.h"
#include "tests/support/test_services.h"
#include "toolkit/controller_registry.h"
#include "toolkit/router.h"

#include <QSignalSpy>
#include <QTest>

namespace {
const QString kQuotaRefusedText =
    QStringLiteral("سهمیه دقیقه تماشای چندنفره در این دوره اشتراک تمام شده است. برای ادامه، اشتراک مناسب تهیه کنید.");

// The party a page handed to the route on top.
std::optional<WatchPartyModel> topRouteParty()
{
    const QVariant argument = Router::instance().stack().last().arguments;
    if (!argument.canConvert<WatchPartyModel>())
        return std::nullopt;
    return argument.value<WatchPartyModel>();
}

// Signed out.
class NoSession : public SessionPresence
{
public:
    bool hasSession() const override { return false; }
};

int entryRequestCount(const SandboxApi &api, const QString &request) { return int(api.apiRequests().count(request)); }
} // namespace

// The ways into a party against the sandbox: the events page, the entry
// sheet with its guest-controls question, the join page and the links. The
// lobby is reached by route; the dialogs are answered by a fake presenter.
class TestItWatchPartyEntry : public QObject
{
    Q_OBJECT
    PartyScreenWorld world;
    SandboxApi &api = world.api;
    std::shared_ptr<RecordedMessages> &messages = world.messages;
    std::shared_ptr<FakeDialogPresenter> &dialogs = world.dialogs;
    WatchPartyController *session = nullptr;

    void waitForLists(WatchPartyEventsPageState &page)
    {
        QTRY_VERIFY_WITH_TIMEOUT(!page.eventsLoading() && !page.roomsLoading(), 20000);
    }
    int rowOf(const WatchPartyEventListModel &model, const QString &id)
    {
        for (int row = 0; row < model.items().size(); ++row) {
            if (model.items().at(row).id == id)
                return row;
        }
        return -1;
    }

private Q_SLOTS:
    void init()
    {
        world.begin();
        auto *controller = new WatchPartyController(nullptr);
        controller->socket().setChannelFactory(FakePartyChannel::factory());
        session = ControllerRegistry::instance().put<WatchPartyController>(controller, true);
    }
    void cleanup()
    {
        session = nullptr;
        world.end();
    }

    // The first rooms answer (one live, ten ended) picks live and offers the
    // ended rooms; the user's choice then outlives refreshes and silent
    // reloads. Events list the live ones first.
    void eventsPageLists()
    {
        WatchPartyEventsPageState page;
        waitForLists(page);
        QCOMPARE(page.roomFilter(), RoomFilter::live);
        QCOMPARE(page.roomsModel()->rowCount(), 1);
        QCOMPARE(page.endedLinkLabel(), QStringLiteral("مشاهده 10 اتاق تمام‌شده"));
        QCOMPARE(page.summaryLine(), QStringLiteral("1 زنده · 2 غیرفعال · 10 تمام‌شده"));
        QCOMPARE(page.eventsModel()->items().first().id, QStringLiteral("ev_302"));
        QCOMPARE(page.eventsModel()->data(page.eventsModel()->index(0), WatchPartyEventListModel::SectionRole).toString(),
                 QStringLiteral("در حال پخش"));

        page.selectFilter(int(RoomFilter::ended));
        QCOMPARE(page.roomsModel()->rowCount(), 10);
        QVERIFY(page.endedLinkLabel().isEmpty());
        runTask(page._loadRooms(true));
        runTask(page._refreshCurrentTab());
        page.setCurrentTab(1);
        runTask(page._refreshCurrentTab());
        QCOMPARE(page.roomFilter(), RoomFilter::ended);
        QCOMPARE(page.roomsModel()->rowCount(), 10);

        page.selectFilter(int(RoomFilter::inactive));
        QCOMPARE(page.roomsModel()->rowCount(), 3); // the "empty" room is listed, not counted
    }

    // A second press while the first request runs sends nothing; the answer
    // turns the button.
    void reminderPressedTwice()
    {
        WatchPartyEventsPageState page;
        waitForLists(page);
        const int row = rowOf(*page.eventsModel(), "ev_304");
        QVERIFY(row >= 0);
        page.runMainAction(0, row);
        QVERIFY(page.eventsModel()->data(page.eventsModel()->index(row), WatchPartyEventListModel::ReminderPendingRole).toBool());
        page.runMainAction(0, row);
        QTRY_VERIFY_WITH_TIMEOUT(!page.eventsModel()->data(page.eventsModel()->index(row),
                                                           WatchPartyEventListModel::ReminderPendingRole).toBool(), 20000);
        QCOMPARE(entryRequestCount(api, "POST /api/watch-parties/events/ev_304/remind"), 1);
        QCOMPARE(page.eventsModel()->data(page.eventsModel()->index(row), WatchPartyEventListModel::ActionLabelRole).toString(),
                 QStringLiteral("یادآوری فعال شد"));
        const QJsonObject reminders = api.sandbox().control("GET", "watch-parties").toObject().value("reminders").toObject();
        QCOMPARE(reminders.value("pf_1001").toArray(), QJsonArray{"ev_304"});
    }

    // A failed events request shows its error and spares the rooms; its
    // retry lists them. A failed reminder keeps the event as it was.
    void pageFailures()
    {
        api.sandbox().setAnswer({{"method", "GET"}, {"path", "/api/watch-parties/events"}, {"status", 500},
                                 {"json", QJsonObject{{"message", "down"}}}, {"times", 1}});
        WatchPartyEventsPageState page;
        waitForLists(page);
        QCOMPARE(page.eventsError(), QStringLiteral("دریافت رویدادها ناموفق بود. دوباره تلاش کنید."));
        QCOMPARE(page.roomsModel()->rowCount(), 1);
        runTask(page._loadEvents());
        QVERIFY(page.eventsError().isEmpty());
        QCOMPARE(page.events().size(), 7);

        api.sandbox().setAnswer({{"method", "POST"}, {"path", "/api/watch-parties/events/ev_304/remind"}, {"status", 500},
                                 {"json", QJsonObject{{"message", "down"}}}});
        const int row = rowOf(*page.eventsModel(), "ev_304");
        runTask(page._toggleReminder(page.eventsModel()->items().at(row)));
        QCOMPARE(messages->shown, QStringList{"یادآوری: ثبت یادآوری انجام نشد. دوباره تلاش کنید."});
        QCOMPARE(page.eventsModel()->data(page.eventsModel()->index(row), WatchPartyEventListModel::ActionLabelRole).toString(),
                 QStringLiteral("یادآوری کن"));
        QVERIFY(!page.eventsModel()->data(page.eventsModel()->index(row), WatchPartyEventListModel::ReminderPendingRole).toBool());
    }

    // The 30 s rooms refresh runs only on the rooms tab, and not while a
    // rooms request is still out.
    void roomsTick()
    {
        FakeClock clock;
        WatchPartyEventsPageState page;
        waitForLists(page);
        clock.advance(WatchPartyEventsPageState::autoRefreshMs);
        QCOMPARE(entryRequestCount(api, "GET /api/watch-parties/browse"), 1);

        page.setCurrentTab(1);
        clock.advance(WatchPartyEventsPageState::autoRefreshMs / 2);
        api.sandbox().setAnswer({{"method", "GET"}, {"path", "/api/watch-parties/browse"}, {"delay_ms", 1500},
                                 {"json", QJsonObject{{"rooms", QJsonArray()}}}, {"times", 1}});
        startDetached(page._loadRooms(false), "held rooms");
        QTRY_COMPARE_WITH_TIMEOUT(entryRequestCount(api, "GET /api/watch-parties/browse"), 2, 20000);
        QVERIFY(page.roomsLoading());
        clock.advance(WatchPartyEventsPageState::autoRefreshMs / 2);
        QCOMPARE(entryRequestCount(api, "GET /api/watch-parties/browse"), 2);

        QTRY_VERIFY_WITH_TIMEOUT(!page.roomsLoading(), 20000);
        clock.advance(WatchPartyEventsPageState::autoRefreshMs);
        QTRY_COMPARE_WITH_TIMEOUT(entryRequestCount(api, "GET /api/watch-parties/browse"), 3, 20000);
        page.setCurrentTab(0);
        QTRY_VERIFY_WITH_TIMEOUT(!page.roomsLoading(), 20000);
        clock.advance(WatchPartyEventsPageState::autoRefreshMs);
        QCOMPARE(entryRequestCount(api, "GET /api/watch-parties/browse"), 3);
    }

    // A listed id goes into the join path as one encoded segment; a dot
    // segment never leaves.
    void joinRoomIdIsOneSegment_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("request");
        QTest::newRow("dots") << ".." << "";
        QTest::newRow("slash and question mark") << "a/b?c" << "POST /api/watch-parties/a%2Fb%3Fc/join";
    }
    void joinRoomIdIsOneSegment()
    {
        QFETCH(QString, id);
        QFETCH(QString, request);
        WatchPartyEventsPageState page;
        waitForLists(page);
        const qsizetype before = api.apiRequests().size();
        WatchPartyEventModel item = WatchPartyEventModel::fromJson({{"id", id}, {"activity", "live"}});
        runTask(page._joinRoom(item));
        QStringList joins;
        for (const QString &sent : api.apiRequests().mid(before)) {
            if (sent.endsWith("/join"))
                joins << sent;
        }
        QCOMPARE(joins, request.isEmpty() ? QStringList() : QStringList{request});
        QCOMPARE(Router::instance().currentRoute(), AppRoutes::home);
        QCOMPARE(messages->shown.size(), 1);
    }

    // A listed live room or event joined: the lobby of that room.
    void joinListed_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("id");
        QTest::newRow("live event") << 0 << "ev_302";
        QTest::newRow("live room") << 1 << "wp_6001";
    }
    void joinListed()
    {
        QFETCH(int, tab);
        QFETCH(QString, id);
        WatchPartyEventsPageState page;
        waitForLists(page);
        page.runMainAction(tab, 0);
        QTRY_COMPARE_WITH_TIMEOUT(Router::instance().currentRoute(), "/watch-party/lobby/" + id, 20000);
        QCOMPARE(topRouteParty()->id, id);
    }

    // After a create the question is asked; declined, accepted, or accepted
    // with a failing request, the lobby opens with the room.
    void createThenPrompt_data()
    {
        QTest::addColumn<QVariant>("answer");
        QTest::addColumn<bool>("settingsFail");
        QTest::addColumn<bool>("guestControls");
        QTest::newRow("declined") << QVariant(false) << false << false;
        QTest::newRow("closed unanswered") << QVariant() << false << false;
        QTest::newRow("accepted") << QVariant(true) << false << true;
        QTest::newRow("accepted, request fails") << QVariant(true) << true << false;
    }
    void createThenPrompt()
    {
        QFETCH(QVariant, answer);
        QFETCH(bool, settingsFail);
        QFETCH(bool, guestControls);
        dialogs->answer = answer;
        if (settingsFail) {
            api.sandbox().setAnswer({{"method", "PATCH"}, {"path", "/api/watch-parties/wp_7001/settings"}, {"status", 500},
                                     {"json", QJsonObject{{"message", "down"}}}});
        }
        WatchPartyEntrySheetState sheet;
        sheet.setProperty("contentId", "mv_101");
        QSignalSpy closed(&sheet, &WatchPartyEntrySheetState::closeRequested);
        runTask(sheet._createRoomAndOpenLobby());

        QCOMPARE(dialogs->shown.size(), 1);
        QCOMPARE(dialogs->shown.first().dialog, guestControlsDialogView);
        QCOMPARE(closed.size(), 1);
        QCOMPARE(Router::instance().currentRoute(), QStringLiteral("/watch-party/lobby/wp_7001"));
        QCOMPARE(topRouteParty()->id, QStringLiteral("wp_7001"));
        QCOMPARE(topRouteParty()->guestControls, guestControls);
        QCOMPARE(entryRequestCount(api, "PATCH /api/watch-parties/wp_7001/settings"), answer.toBool() ? 1 : 0);
        QCOMPARE(messages->shown.size(), settingsFail ? 1 : 0);
        QVERIFY(!sheet.busy());
        QVERIFY(!session->isLoading());
    }

    // The sheet closed while the room is being made: no question, no lobby,
    // and the session is not left busy.
    void sheetClosedDuringCreate()
    {
        auto *sheet = new WatchPartyEntrySheetState();
        sheet->setProperty("contentId", "mv_101");
        startDetached(sheet->_createRoomAndOpenLobby(), "create");
        delete sheet;
        QTRY_VERIFY_WITH_TIMEOUT(session->hasParty(), 20000);
        QVERIFY(!session->isLoading());
        QVERIFY(dialogs->shown.isEmpty());
        QCOMPARE(Router::instance().currentRoute(), AppRoutes::home);
    }

    // A create the quota refuses: its text in the sheet, no message, no room.
    void quotaRefusedInSheet()
    {
        api.sandbox().control("POST", "subscription", {{"state", "free"}});
        WatchPartyEntrySheetState sheet;
        sheet.setProperty("contentId", "mv_101");
        sheet.setInitialPublic(true);
        runTask(sheet._createRoomAndOpenLobby());
        QCOMPARE(sheet.errorText(), kQuotaRefusedText);
        QVERIFY(messages->shown.isEmpty());
        QCOMPARE(entryRequestCount(api, "POST /api/watch-parties"), 0);
        QVERIFY(!sheet.busy());
        QCOMPARE(Router::instance().currentRoute(), AppRoutes::home);
    }

    // A room made public from the events page is sent as public.
    void publicCreate()
    {
        dialogs->answer = false;
        WatchPartyEntrySheetState sheet;
        sheet.setProperty("contentId", "mv_102");
        sheet.setInitialPublic(true);
        runTask(sheet._createRoomAndOpenLobby());
        QCOMPARE(jsonBodyOf(api.onlyRequest("/api/watch-parties")).value("visibility").toString(), QStringLiteral("public"));
    }

    // The code as typed, what was sent, and what the page then shows; a
    // joined room replaces the page.
    void joinByCode_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("error");
        QTest::newRow("blanks, lower case") << "  mahtab " << "MAHTAB" << "";
        QTest::newRow("five characters") << "MAHTA" << "" << "کد دعوت را کامل وارد کنید.";
        QTest::newRow("six, unknown") << "ZZZZZZ" << "ZZZZZZ" << "کد دعوت پیدا نشد. از میزبان کد جدید بگیرید.";
        QTest::newRow("seven, unknown") << "ZZZZZZ7" << "ZZZZZZ7" << "کد دعوت پیدا نشد. از میزبان کد جدید بگیرید.";
    }
    void joinByCode()
    {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        QFETCH(QString, error);
        Router::instance().toNamed(AppRoutes::watchPartyJoin);
        WatchPartyJoinPageState page;
        page.setPage(Router::instance().stack().last().toMap());
        page.setCode(typed);
        runTask(page._join());
        const QJsonArray requests = api.requests("/api/watch-parties/join");
        QCOMPARE(requests.size(), sent.isEmpty() ? 0 : 1);
        if (!sent.isEmpty())
            QCOMPARE(jsonBodyOf(requests.first().toObject()).value("invite_code").toString(), sent);
        QCOMPARE(page.errorText(), error);
        QVERIFY(messages->shown.isEmpty());
        if (error.isEmpty()) {
            QCOMPARE(Router::instance().currentRoute(), QStringLiteral("/watch-party/lobby/wp_6001"));
            QCOMPARE(Router::instance().depth(), 2); // the join page was replaced
        } else {
            QCOMPARE(Router::instance().currentRoute(), AppRoutes::watchPartyJoin);
        }
    }

    // The route's code fills the field and waits for the button.
    void joinPageRouteCode()
    {
        Router::instance().toNamed("/watch-party/join?code=mahtab");
        WatchPartyJoinPageState page;
        page.setPage(Router::instance().stack().last().toMap());
        QCOMPARE(page.code(), QStringLiteral("MAHTAB"));
        QCOMPARE(api.requests("/api/watch-parties/join").size(), 0);
    }

    // The home entry: signed out a note and the sign-in page; signed in the
    // sheet, offering the active room.
    void homeEntry()
    {
        WatchPartyEntrySeams entries;
        WatchPartyModel active;
        active.id = "wp_6001";
        active.inviteCode = "MAHTAB";
        entries.openWatchPartyFromHome(active);
        QTRY_COMPARE(dialogs->shown.size(), 1);
        QCOMPARE(dialogs->shown.first().dialog, watchPartyHomeSheetView);
        QCOMPARE(dialogs->shown.first().properties.value("activeInviteCode").toString(), QStringLiteral("MAHTAB"));

        putSeam<SessionPresence>(std::make_shared<NoSession>());
        entries.openWatchPartyFromHome(std::nullopt);
        QCOMPARE(messages->shown, QStringList{"ورود لازم است: برای تماشای گروهی ابتدا وارد حساب کاربری شوید"});
        QCOMPARE(Router::instance().currentRoute(), AppRoutes::loginScreen);
    }

    // A party link joins through the seam, then the lobby; a code that does
    // not join opens the join page with it.
    void partyLinks()
    {
        putSeam<WatchPartyLinkJoin>(std::make_shared<WatchPartyEntrySeams>());
        runTask(openPartyByCode("MAHTAB"));
        QCOMPARE(Router::instance().currentRoute(), QStringLiteral("/WatchPartyLobbyPage"));
        runTask(openPartyByCode("ZZZZZZ"));
        QCOMPARE(Router::instance().currentRoute(), QStringLiteral("/WatchPartyJoinPage"));
        QCOMPARE(Router::instance().stack().last().arguments.toMap().value("code").toString(), QStringLiteral("ZZZZZZ"));
    }
};

QTEST_MAIN(TestItWatchPartyEntry)
#include "tst_it_watch_party_entry.moc"
