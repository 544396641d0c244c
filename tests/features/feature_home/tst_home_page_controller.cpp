/*
 * Exercises the home page's loading, paging and profile switching, the model that feeds its list,
 * and tab selection, with the network, the clock and the stored keys replaced by test doubles. A
 * test usually queues answers in the scripted repository, sets the API switch and the stored keys,
 * and then reaches the controller through home(), which builds it on first use. Asynchronous calls
 * are run to their end by runTask, or left pending by startTask so that a second call can overtake
 * them. The environment, the router and the prefetched layout are process-wide, so init() resets
 * them before each test and data row.
 */
#include "app/core/routes/app_routes.h"
#include "app/core/services/app_startup.h"
#include "app/core/services/splash_bootstrap_service.h"
#include "app/core/services/home_layout_cache.h"
#include "app/core/services/seams_messages.h"
#include "app/core/services/seams_support.h"
#include "app/features/feature_home/domain/home_catagory_use_case.h"
#include "platform/clock.h"
#include "app/features/feature_home/presentation/bottom_app_bar_controller.h"
#include "app/features/feature_home/presentation/home_list_models.h"
#include "app/features/feature_home/presentation/home_page_controller.h"
#include "app/core/data/records/dictionary_database_helper.h"
#include "platform/dotenv.h"
#include "platform/key_value_store.h"
#include "tests/support/fake_clock.h"
#include "tests/support/run_task.h"
#include "tests/support/scripted_home_repository.h"
#include "tests/support/temp_key_value_store.h"
#include "tests/support/test_services.h"
#include "toolkit/router.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {
// One string serves as id, title and tag, so a test can recognise the card by whichever of the
// three fields it reads back.
HomeItemData card(const QString &id)
{
    HomeItemData item;
    item.id = id;
    item.title = id;
    item.tag = id;
    return item;
}

// The id is "id-" plus the title, which lets appendFeedRowsNamesCopies predict the ids of copied
// rows. A row holds one card unless told otherwise, because dedupeRows drops rows without cards.
// row(QString()) has a title that is present but empty, which is not the same as an absent one.
HomeCatagoryItemModel row(const QString &title, const QString &view = HomeViewName::grid,
                          QStringList cards = {QStringLiteral("c")})
{
    QList<HomeItemData> items;
    for (const QString &id : cards)
        items.append(card(id));
    HomeCatagoryItemModel model(items, title, view);
    model.id = QStringLiteral("id-") + title;
    return model;
}

// The defaults describe an accepted answer: code "200" and no status. Passing std::nullopt as the
// code as well gives a layout without any success mark.
HomeCatagory layoutOf(QList<HomeCatagoryItemModel> rows, std::optional<QString> code = QStringLiteral("200"),
                      std::optional<QString> status = std::nullopt)
{
    HomeCatagoryData page;
    page.rows = rows;
    HomeCatagory home;
    home.code = code;
    home.status = status;
    home.data = page;
    return home;
}

// The layout, its data and its rows may each be absent, and any gap gives an empty list. The
// result is a copy because the argument can be a temporary, as with HomeLayoutCache::read(); a
// reference into it would dangle.
QList<HomeCatagoryItemModel> rowsOfLayout(const std::optional<HomeCatagory> &layout)
{
    if (!layout || !layout->data || !layout->data->rows)
        return {};
    return *layout->data->rows;
}

// An absent title is written as "-", so it can be told from an empty one, which stays an empty
// string.
QStringList titlesOf(const QList<HomeCatagoryItemModel> &rows)
{
    QStringList titles;
    for (const HomeCatagoryItemModel &r : rows)
        titles << r.title.value_or(QStringLiteral("-"));
    return titles;
}

// Counting the calls lets a test tell one opening from two, which a plain flag could not.
class CountingSupportPage : public SupportPageOpener
{
public:
    int opened = 0;
    void openSupportPage() override { ++opened; }
};

// Both entry points end in one list as "title / message", so a test need not know which was
// called, and comparing the whole list also catches a message too many.
class RecordedMessages : public UserMessages
{
public:
    QStringList shown;
    void showMessage(const QString &title, const QString &message) override { shown << title + QStringLiteral(" / ") + message; }
    void showTitled(const QString &title, const QString &message) override { showMessage(title, message); }
};
} // namespace

class TestHomePageController : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempKeyValueStore> m_store;
    std::unique_ptr<FakeClock> m_clock;
    // Shared with the use case inside the controller, so a test can still queue answers and read
    // the recorded calls after the controller is built.
    std::shared_ptr<ScriptedHomeRepository> m_repository;
    std::unique_ptr<HomePageController> m_home;

    void useV2(bool on) { DotEnv::instance().set(QStringLiteral("USE_V2_API"), on ? QStringLiteral("true") : QStringLiteral("false")); }

    // Building on first use lets a test write the profile key and the API switch before the
    // constructor runs. Later calls in the same test return the same controller, with its rows and
    // page counters as they were left.
    HomePageController &home()
    {
        if (!m_home)
            m_home = std::make_unique<HomePageController>(std::make_shared<HomeCatagoryUseCase>(m_repository));
        return *m_home;
    }

private Q_SLOTS:
    // Runs once for the whole class: the router is a singleton and keeps its routes between tests,
    // while init() goes back to "/" each time.
    void initTestCase() { registerAppRoutes(Router::instance()); }

    // Qt Test calls this before each test function and again before each data row. The store and
    // the clock are made first so that they stand ready when the services are installed and the
    // startup runs.
    void init()
    {
        DotEnv::instance().clear();
        useV2(false);
        m_store = std::make_unique<TempKeyValueStore>();
        m_clock = std::make_unique<FakeClock>();
        installCoreServices();
        useScriptedStartup();
        runTask(locator().get<AppStartup>().ensure());
        // The legacy device is authorised already.
        m_store->store().write(QStringLiteral("Authorizedd"), true);
        m_store->store().write(QStringLiteral("logined"), true);
        m_repository = std::make_shared<ScriptedHomeRepository>();
        // The parking slot does not belong to the controller, so a layout left over from an
        // earlier test could otherwise be taken up by this one.
        clearPrefetchedHomeLayout();
        Router::instance().offAll(QStringLiteral("/"));
    }
    void cleanup()
    {
        // The controller goes first, while the clock and the store still exist; the order is the
        // reverse of the one in which they were built.
        m_home.reset();
        m_clock.reset();
        m_store.reset();
        DotEnv::instance().clear();
    }

    // A layout parked for one profile is not shown to another; the slot is
    // empty afterwards either way.
    void prefetchSlotBelongsToItsProfile()
    {
        useV2(true);
        m_store->store().write(QStringLiteral("v2_profile_id"), QStringLiteral("pf_A"));
        // Parking takes no profile argument: the owner is the profile stored at this moment, so
        // the key has to be written before this call.
        SplashBootstrapService::parkPrefetchedHomeLayout(layoutOf({row(QStringLiteral("A"))}));
        m_store->store().write(QStringLiteral("v2_profile_id"), QStringLiteral("pf_B"));
        QVERIFY(!home().takePrefetchedLayout());
        m_store->store().write(QStringLiteral("v2_profile_id"), QStringLiteral("pf_A"));
        QVERIFY(!home().takePrefetchedLayout());

        SplashBootstrapService::parkPrefetchedHomeLayout(layoutOf({row(QStringLiteral("A"))}));
        // A successful take also empties the slot, so the same layout is handed out once and the
        // next take finds nothing.
        QVERIFY(home().takePrefetchedLayout());
        QVERIFY(!home().takePrefetchedLayout());
    }

    void adoptLayout_data()
    {
        QTest::addColumn<bool>("v2");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QStringList>("views");
        QTest::addColumn<PageStatus>("expected");
        QTest::addColumn<int>("rowsLeft");
        const QStringList grid{HomeViewName::grid};
        const QStringList banners{HomeViewName::banner, HomeViewName::banner};
        // Under v2 the presence of rows is enough, while the legacy API needs code "200" or status
        // "success"; with "500" and "fail" the state is error although the row is kept. Banner
        // rows do not count for the v2 rule: two of them leave 0 rows and, without a mark, an
        // error.
        QTest::newRow("code 200") << false << "200" << "" << grid << PageStatus::success << 1;
        QTest::newRow("status success") << false << "" << "success" << grid << PageStatus::success << 1;
        QTest::newRow("v2 rows, no mark") << true << "" << "" << grid << PageStatus::success << 1;
        QTest::newRow("legacy rows, no mark") << false << "500" << "fail" << grid << PageStatus::error << 1;
        QTest::newRow("banners only, code 200") << false << "200" << "" << banners << PageStatus::success << 0;
        QTest::newRow("banners only, v2 no mark") << true << "" << "" << banners << PageStatus::error << 0;
    }
    void adoptLayout()
    {
        QFETCH(bool, v2);
        QFETCH(QString, code);
        QFETCH(QString, status);
        QFETCH(QStringList, views);
        QFETCH(PageStatus, expected);
        QFETCH(int, rowsLeft);
        useV2(v2);
        QList<HomeCatagoryItemModel> rows;
        for (const QString &view : views)
            rows << row(QStringLiteral("r%1").arg(rows.size()), view);
        // An empty column becomes an absent field. Passing the empty string on would describe a
        // different layout, one whose code is present but blank.
        home().adoptLayout(layoutOf(rows, code.isEmpty() ? std::nullopt : std::optional<QString>(code),
                                    status.isEmpty() ? std::nullopt : std::optional<QString>(status)));
        QCOMPARE(home().status(), expected);
        QCOMPARE(home().rows().size(), rowsLeft);

        // Code "200" does not help a layout that carries no data at all. This runs on the same
        // controller, so it also shows that an earlier success is replaced by the error.
        HomeCatagory noRows;
        noRows.code = QStringLiteral("200");
        home().adoptLayout(noRows);
        QCOMPARE(home().status(), PageStatus::error);
    }

    void dedupeRows()
    {
        const QList<HomeCatagoryItemModel> existing{row(QStringLiteral("Drama"))};
        const QList<HomeCatagoryItemModel> fresh{row(QStringLiteral("  Drama ")), row(QString()),
                                                 row(QStringLiteral("Comedy")), row(QStringLiteral("Comedy ")),
                                                 row(QString()), row(QStringLiteral("Empty"), HomeViewName::grid, {})};
        // Titles are compared trimmed, against the existing rows and among the new ones: "  Drama
        // " matches "Drama" and "Comedy " matches "Comedy", so both go. Rows with an empty title
        // are exempt and both stay. "Empty" goes because it has no cards.
        const QList<HomeCatagoryItemModel> kept = HomePageController::dedupeRows(fresh, existing);
        QCOMPARE(titlesOf(kept), (QStringList{QString(), QStringLiteral("Comedy"), QString()}));
    }

    void appendFeedRowsNamesCopies()
    {
        home().adoptLayout(layoutOf({row(QStringLiteral("Top"))}));
        home().feedCursor = 3;
        HomeCatagoryItemModel untitledId = row(QStringLiteral("Second"));
        untitledId.id.reset();
        // The new id is the row's own id, or its title when it has none, followed by "-feed-", the
        // cursor and a position: cursor 3 gives "id-First-feed-3-0" and "Second-feed-3-1". "Top"
        // is already on the page and is dropped, hence 3 rows in total.
        home().appendFeedRows({row(QStringLiteral("First")), untitledId, row(QStringLiteral("Top"))});
        const QList<HomeCatagoryItemModel> rows = home().rows();
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.at(1).id.value_or(QString()), QStringLiteral("id-First-feed-3-0"));
        QCOMPARE(rows.at(2).id.value_or(QString()), QStringLiteral("Second-feed-3-1"));
        QCOMPARE(rows.at(2).items, untitledId.items);
    }

    // Rows added at the end reach a bound list as an insertion, so it keeps
    // its scroll position; any other change is a reset.
    void rowsModelInsertsAppendedRows()
    {
        HomeRowsModel model;
        model.sync({row(QStringLiteral("A"))});
        // The spies are attached after the first sync, so the signals of filling an empty model
        // are not counted.
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        model.sync({row(QStringLiteral("A")), row(QStringLiteral("B")), row(QStringLiteral("C"))});
        // The arguments of rowsInserted are parent, first and last. B and C arrive in one signal
        // covering rows 1 to 2, not in one signal each.
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(inserted.first().at(1).toInt(), 1);
        QCOMPARE(inserted.first().at(2).toInt(), 2);
        QVERIFY(reset.isEmpty());
        model.sync({row(QStringLiteral("B"))});
        QCOMPARE(reset.size(), 1);
        QCOMPARE(model.data(model.index(0), HomeRowsModel::TitleRole).toString(), QStringLiteral("B"));
    }

    void interleave_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");
        // K is a carousel with the banners x and y. One banner follows B, the next follows C, and
        // then both come once more at the end. A carousel with no rows after it gets none, and a
        // list without a carousel is left alone.
        QTest::newRow("K, B, C") << QStringList{"K", "B", "C"} << QStringList{"K", "B", "x", "C", "y", "x", "y"};
        QTest::newRow("K alone") << QStringList{"K"} << QStringList{"K"};
        QTest::newRow("no carousel") << QStringList{"B", "C"} << QStringList{"B", "C"};
    }
    void interleave()
    {
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        QList<HomeCatagoryItemModel> rows;
        for (const QString &name : before) {
            if (name == QLatin1String("K"))
                rows << row(name, HomeViewName::carouselSlider, {QStringLiteral("x"), QStringLiteral("y")});
            else
                rows << row(name);
        }
        HomePageController::interleaveBannerRows(rows);
        QStringList names;
        // A banner row is named by its first card, because the inserted rows do not carry a
        // telling title; legacyPaging sees one as plain "banner".
        for (const HomeCatagoryItemModel &r : rows)
            names << (HomePageController::isBannerRow(r) ? r.items->first().id.value_or(QString())
                                                         : r.title.value_or(QString()));
        QCOMPARE(names, after);
    }

    // An answer for profile A that lands after the switch to B is neither
    // shown nor cached under B's key.
    void answerForTheLastProfileIsDropped()
    {
        useV2(true);
        m_store->store().write(QStringLiteral("v2_profile_id"), QStringLiteral("pf_A"));
        m_repository->homeAnswers << DataState<HomeCatagory>(DataSuccess<HomeCatagory>{layoutOf({row(QStringLiteral("A"))})})
                                  << DataState<HomeCatagory>(DataSuccess<HomeCatagory>{layoutOf({row(QStringLiteral("B"))})});
        // The first answer is held until the fake clock has moved 1000, the second comes at once,
        // so the answers land in the opposite order to the requests.
        m_repository->homeDelays << 1000 << 0;
        const auto first = startTask(home().getHomeData(false));
        // The request for A must have reached the repository before the profile changes. Otherwise
        // it could go out under B, and the overtaking would not be tested.
        QTRY_COMPARE(m_repository->homeCalls.size(), 1);

        m_store->store().write(QStringLiteral("v2_profile_id"), QStringLiteral("pf_B"));
        runTask(home().reloadForProfile());
        QCOMPARE(titlesOf(home().rows()), QStringList{QStringLiteral("B")});
        m_clock->advance(1000);
        // Waiting for the first task to finish shows that A's answer was handled and discarded,
        // and is not merely still on its way when the rows are compared.
        QTRY_VERIFY(first->done);
        QCOMPARE(titlesOf(home().rows()), QStringList{QStringLiteral("B")});
        // Polled instead of read once, so the test does not depend on the cache being written by
        // the time the load returns.
        QTRY_VERIFY(HomeLayoutCache::read().has_value());
        QCOMPARE(titlesOf(rowsOfLayout(HomeLayoutCache::read())), QStringList{QStringLiteral("B")});
        m_store->store().write(QStringLiteral("v2_profile_id"), QStringLiteral("pf_A"));
        QVERIFY(!HomeLayoutCache::read().has_value());
    }

    // Legacy paging: amount "10" and page "0", then page "1" appended; the
    // television mode interleaves the carousel's banners anew on each page,
    // while the server's own "banner" row ("S") stays where it was sent.
    void legacyPaging()
    {
        m_repository->homeAnswers << DataState<HomeCatagory>(DataSuccess<HomeCatagory>{
            layoutOf({row(QStringLiteral("K"), HomeViewName::carouselSlider, {QStringLiteral("x")}),
                      row(QStringLiteral("B")), row(QStringLiteral("S"), HomeViewName::banner, {QStringLiteral("s")}),
                      row(QStringLiteral("C"))})});
        m_repository->homeAnswers << DataState<HomeCatagory>(
            DataSuccess<HomeCatagory>{layoutOf({row(QStringLiteral("D"))})});
        // The first argument asks for the next page instead of a fresh load, and the second turns
        // on the television mode.
        runTask(home().getHomeData(false, true));
        QCOMPARE(home().status(), PageStatus::success);
        QCOMPARE(m_repository->homeCalls.at(0).amount, QStringLiteral("10"));
        QCOMPARE(m_repository->homeCalls.at(0).page, QStringLiteral("0"));
        QCOMPARE(titlesOf(home().rows()), (QStringList{"K", "B", "banner", "S", "C"}));

        runTask(home().getHomeData(true, true));
        QCOMPARE(m_repository->homeCalls.at(1).page, QStringLiteral("1"));
        // Still one "banner" row after the second page: the first page's inserted banner is not
        // kept beside a new one.
        QCOMPARE(titlesOf(home().rows()), (QStringList{"K", "B", "banner", "S", "C", "D"}));
    }

    // A "banner" row of the server: drawn by the classic home, dropped by v2.
    void serverBannerRows_data()
    {
        QTest::addColumn<bool>("v2");
        QTest::addColumn<QStringList>("titles");
        // These cases go through getHomeData. The adoptLayout cases differ: there two banner rows
        // leave nothing even with v2 off.
        QTest::newRow("legacy keeps it") << false << QStringList{"A", "S", "B"};
        QTest::newRow("v2 drops it") << true << QStringList{"A", "B"};
    }
    void serverBannerRows()
    {
        QFETCH(bool, v2);
        QFETCH(QStringList, titles);
        useV2(v2);
        m_repository->homeAnswers << DataState<HomeCatagory>(DataSuccess<HomeCatagory>{
            layoutOf({row(QStringLiteral("A")), row(QStringLiteral("S"), HomeViewName::banner, {QStringLiteral("s")}),
                      row(QStringLiteral("B"))})});
        runTask(home().getHomeData(false));
        QCOMPARE(home().status(), PageStatus::success);
        QCOMPARE(titlesOf(home().rows()), titles);
    }

    // A failed legacy load ends in the error state, not loading, and the
    // configuration is fetched again.
    void legacyFailureShowsTheErrorState()
    {
        m_repository->homeAnswers << DataState<HomeCatagory>(DataFailed(QStringLiteral("All API bases failed")));
        runTask(home().getHomeData(false));
        QCOMPARE(home().status(), PageStatus::error);
        m_clock->advance(0);
        QCOMPARE(m_repository->configCalls, 1);
    }

    // A page of artists that failed is asked for again.
    void failedArtistPageIsAskedAgain()
    {
        m_repository->artistAnswers << DataState<QList<ArtistItemData>>(DataFailed(QStringLiteral("error in internet connection")));
        ArtistItemData artist;
        artist.artist_name = QStringLiteral("نیما");
        m_repository->artistAnswers << DataState<QList<ArtistItemData>>(DataSuccess<QList<ArtistItemData>>{{artist}});
        QVERIFY(!runTask(home().getArtistSuggestions()));
        // The page counter moves on success alone. It stands at -1 after the failure, so the next
        // call asks for page 0 again, and the good answer then sets it to 0.
        QCOMPARE(home().artistPage, -1);
        QVERIFY(runTask(home().getArtistSuggestions()));
        QCOMPARE(m_repository->artistPages, (QList<int>{0, 0}));
        QCOMPARE(home().artistPage, 0);
        QCOMPARE(home().artists().size(), 1);
    }

    // The support chat opens once for a pending support push; a video push
    // with an empty tag opens nothing and keeps its flag.
    void pendingPushPayload()
    {
        auto support = putSeam<SupportPageOpener>(std::make_shared<CountingSupportPage>());
        m_store->store().write(QStringLiteral("has_notif"), true);
        m_store->store().write(QStringLiteral("notif_data"), QVariantMap{{"type", "support_message"}});
        runTask(home().handlePendingPushPayload());
        // The second run finds nothing pending, so the count stays at 1.
        runTask(home().handlePendingPushPayload());
        QCOMPARE(support->opened, 1);

        m_store->store().write(QStringLiteral("has_notif"), true);
        m_store->store().write(QStringLiteral("notif_data"), QVariantMap{{"type", "video"}, {"tag", ""}});
        const int depth = Router::instance().depth();
        runTask(home().handlePendingPushPayload());
        // An unchanged depth means that no page was pushed for the video without a tag.
        QCOMPARE(Router::instance().depth(), depth);
        QCOMPARE(m_store->store().read(QStringLiteral("has_notif")), QVariant(true));
    }

    void failingNewsReadTurnsTheDotOff()
    {
        // Written before the controller is built, because hasUnreadNews() is expected to be true
        // straight after construction.
        m_store->store().write(QStringLiteral("updateBadge"), true);
        // With the database helper gone from the locator, the news read fails. The failure must
        // end in a cleared dot and a single change signal.
        locator().remove<DictionaryDataBaseHelper>();
        HomePageController controller(std::make_shared<HomeCatagoryUseCase>(m_repository));
        QVERIFY(controller.hasUnreadNews());
        QSignalSpy badge(&controller, &HomePageController::notificationBadgeChanged);
        runTask(controller.getNotificationNewsNew());
        QVERIFY(!controller.hasUnreadNews());
        QCOMPARE(badge.size(), 1);
    }

    void tvModeFollowsTheWindowWidth()
    {
        home().setWindowWidth(600);
        // The limit is inclusive: 600 still counts as television mode and 601 does not.
        QVERIFY(home().tvModeNow());
        home().setWindowWidth(601);
        QVERIFY(!home().tvModeNow());
    }

    void vpnInterfaceNames()
    {
        QVERIFY(!HomePageController::isVpnInterfaceList({}));
        // One matching name is enough to make the list a VPN list, wherever it stands: "utun3" is
        // found behind "lo". An empty list is not one, and "wg0" is not among the names that
        // match.
        QVERIFY(!HomePageController::isVpnInterfaceList({"lo", "eth0", "wg0"}));
        QVERIFY(HomePageController::isVpnInterfaceList({"lo", "utun3"}));
        QVERIFY(HomePageController::isVpnInterfaceList({"ppp0"}));
    }

    void selectTabSignedOut_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("message");
        QTest::newRow("profile") << 3 << BottomAppBarController::sectionLoginMessage();
        QTest::newRow("settings") << 7 << BottomAppBarController::settingsLoginMessage();
    }
    void selectTabSignedOut()
    {
        QFETCH(int, tab);
        QFETCH(QString, message);
        auto messages = putSeam<UserMessages>(std::make_shared<RecordedMessages>());
        BottomAppBarController tabs;
        // Replaces the login check for this controller, so the test can sign in halfway through
        // without touching the store.
        tabs.isLoggedInTest = [] { return false; };
        tabs.selectTab(1);
        tabs.setIsCompact(true);
        tabs.selectTab(tab);
        // A refused tab leaves the selection on 1, shows one message and goes to the login page.
        // As the message list is compared whole, this also proves that choosing tab 1 while signed
        // out raised none.
        QCOMPARE(tabs.selectedTab(), 1);
        QCOMPARE(messages->shown, QStringList{QStringLiteral("خطا / ") + message});
        QCOMPARE(Router::instance().currentRoute(), QStringLiteral("/login_screen"));

        tabs.isLoggedInTest = [] { return true; };
        tabs.selectTab(tab);
        QCOMPARE(tabs.selectedTab(), tab);
        // A selection that goes through also ends the compact form set earlier.
        QVERIFY(!tabs.isCompact());
    }
};

// The class with Q_OBJECT is declared in this .cpp, so its moc output has to be included below;
// without it the meta-object code would be missing at link time.
QTEST_MAIN(TestHomePageController)
#include "tst_home_page_controller.moc"
