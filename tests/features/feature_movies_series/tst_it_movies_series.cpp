/*
 * Drives the films and series controllers, their repository and the staged QML pages against a
 * sandbox server, then compares what they show with the requests the sandbox recorded. Each test
 * starts with a started sandbox session, the row's services registered and the router at home.
 * Tests of the legacy API switch to it before they build a controller or a page, while
 * v2OneRequest keeps the mode that api.start() leaves. Controller tests finish a load with
 * runTask; page tests wait on the QML items instead, because there the page starts its own load.
 */
#include "app/features/feature_movies_series/data/serias_movies_repository.h"
#include "app/features/feature_movies_series/movies_series_row.h"
#include "app/features/feature_movies_series/presentation/movies_series_controllers.h"

#include "app/core/models/type_show.h"
#include "app/core/routes/app_routes.h"
#include "app/core/services/local_store.h"
#include "tests/support/quick_page_stage.h"
#include "tests/support/run_task.h"
#include "tests/support/sandbox_session.h"
#include "toolkit/router.h"
#include "toolkit/service_registry.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QQuickItem>
#include <QTest>

namespace {
// One path serves both to set canned answers and to look up recorded requests, so the two uses
// cannot drift apart.
const QString kHomeScript = QStringLiteral("/v10/orvanta/home.php");

// Keeps only requests whose query has the given "typePage" and returns their "page" values in
// recorded order. The numbers stay text, as in the query, so expectations are written "0", "1" and
// so on.
QStringList catalogueAskedPages(const QJsonArray &requests, const QString &typePage)
{
    QStringList pages;
    for (const QJsonValue &entry : requests) {
        const QJsonObject query = queryOf(entry.toObject());
        if (query.value(QStringLiteral("typePage")).toString() == typePage)
            pages << query.value(QStringLiteral("page")).toString();
    }
    return pages;
}

// Reads the ids through the model's role, as a view would. The role number is looked up by its
// name; if no role is called "rowId", key() gives 0, which is Qt::DisplayRole, so a renamed role
// shows up as wrong ids and not as a build error.
QStringList shownSectionIds(const MoviesSeriesPageController &controller)
{
    QStringList ids;
    auto *model = controller.sectionsModel();
    for (int i = 0; i < model->rowCount(); ++i)
        ids << model->data(model->index(i), model->roleNames().key("rowId")).toString();
    return ids;
}

} // namespace

// The films and series tab against the sandbox: the legacy pages of
// "home.php", the v2 browse sections, the see-all rule and the frame that
// keeps both pages alive.
class TestItMoviesSeries : public QObject
{
    Q_OBJECT

    SandboxApi api;

private Q_SLOTS:
    void initTestCase()
    {
        // A failure here makes Qt Test skip the test functions, so a sandbox that did not start is
        // reported once with its own error text.
        QVERIFY2(api.sandbox().isRunning(), qPrintable(api.sandbox().error()));
        registerAppRoutes(Router::instance());
    }
    void init()
    {
        api.start();
        registerMoviesSeriesRow(locator());
        // Puts the route back to home before each test. Otherwise a play list route left by one
        // seeAll row could satisfy the route check of a later one.
        Router::instance().offAll(AppRoutes::home);
    }
    void cleanup() { api.stop(); }

    // Legacy: the first load asks page 0 and each pull-up the next; a page
    // without sections adds nothing and the footer goes back to idle. The
    // "catagory" and "continue_watchin" rows are not shown.
    void legacyPages()
    {
        api.useLegacyApi(true);
        MvoiesController films;
        runTask(films.loadMovies(false));
        QCOMPARE(films.status(), PageStatus::success);
        QCOMPARE(shownSectionIds(films), (QStringList{"video_1", "video_2"}));
        QVERIFY(films.canLoadMore());
        // Each turn needs the footer idle again, since startLoading() must accept the next pull.
        // The first load gave 2 sections and the three pulls bring the total to 6, so pages 1 to 3
        // add 4 between them.
        for (int i = 0; i < 3; ++i) {
            QVERIFY(films.refreshController()->startLoading());
            runTask(films.loadMovies(false));
            QCOMPARE(films.refreshController()->status(), int(LoadFooterState::idle));
        }
        QCOMPARE(shownSectionIds(films).size(), 6);
        // Pages "0" to "3", each once and in order: one from the first load and three from the
        // pulls. A page asked twice or skipped would change this list.
        QCOMPARE(catalogueAskedPages(api.requests(kHomeScript), QStringLiteral("video")),
                 (QStringList{"0", "1", "2", "3"}));
        const QJsonObject first = queryOf(api.requests(kHomeScript).at(0).toObject());
        QVERIFY(!first.contains(QStringLiteral("version")));
        QCOMPARE(first.value(QStringLiteral("support_area")).toString(), QStringLiteral("true"));
    }

    // v2: one browse request fills the page; a load that is not a refresh
    // only ends the footer.
    void v2OneRequest()
    {
        SeriasController series;
        runTask(series.loadSeries(false));
        QCOMPARE(series.status(), PageStatus::success);
        QVERIFY(!series.canLoadMore());
        // This second load must finish without a request: the footer ends at noMore and the browse
        // count below is still 1.
        runTask(series.loadSeries(false));
        QCOMPARE(series.refreshController()->status(), int(LoadFooterState::noMore));
        QCOMPARE(api.requests(QStringLiteral("/api/series/browse")).size(), 1);
        QCOMPARE(series.bottomSpacing(), 112.0);
    }

    // Only hidden sections: the page has no section to show.
    void onlyHiddenSections()
    {
        // The first two sections hold one item each, so an empty list cannot be what hides them;
        // their view name is. The grid section covers the other reason, having no items.
        HomeCatagoryItemModel chips({QList<HomeItemData>{HomeItemData()}}, QStringLiteral("c"), HomeViewName::catagory);
        HomeCatagoryItemModel resume({QList<HomeItemData>{HomeItemData()}}, QStringLiteral("r"), HomeViewName::continueWatchin);
        HomeCatagoryItemModel bare({QList<HomeItemData>()}, QStringLiteral("b"), HomeViewName::grid);
        QVERIFY(MoviesSeriesPageController::visibleSections({chips, resume, bare}).isEmpty());
    }

    // "همه" opens the section's full list of its kind while "logined" is the
    // boolean true and the section has an id.
    void seeAll_data()
    {
        QTest::addColumn<bool>("logined");
        QTest::addColumn<bool>("withId");
        // Holds the expected result of openSeeAll(0); the row without an id expects a refusal
        // directly and does not read it.
        QTest::addColumn<bool>("opens");
        QTest::newRow("signed in") << true << true << true;
        QTest::newRow("signed out") << false << true << false;
        QTest::newRow("no id") << true << false << false;
    }
    void seeAll()
    {
        QFETCH(bool, logined);
        QFETCH(bool, withId);
        QFETCH(bool, opens);
        api.useLegacyApi(true);
        // The flag is stored, and the write finished, before the controller is built and loaded,
        // so the value is in place whichever of those steps reads it.
        runTask(localStoreWrite(QStringLiteral("logined"), logined));
        SeriasController series;
        runTask(series.loadSeries(false));
        // The see-all mark follows the sign-in flag alone. In the "no id" row it is still shown,
        // although opening section 7 is refused.
        QCOMPARE(series.showSeeAll(), logined);
        if (!withId) {
            QVERIFY(!series.openSeeAll(7));
            return;
        }
        QCOMPARE(series.openSeeAll(0), opens);
        if (!opens)
            return;
        QCOMPARE(Router::instance().currentRoute(), AppRoutes::playList);
        // The target page gets its section through the route entry's arguments, so these key names
        // are a contract with the page that reads them.
        const QVariantMap arguments = Router::instance().currentEntry().value(QStringLiteral("arguments")).toMap();
        QCOMPARE(arguments.value(QStringLiteral("homeCatagoryItemID")).toString(), QStringLiteral("session_1"));
        QCOMPARE(arguments.value(QStringLiteral("collectionSlug")).toString(), QStringLiteral(""));
        QCOMPARE(arguments.value(QStringLiteral("videoType")).toString(), QStringLiteral("serial"));
    }

    void columns_data()
    {
        // The count has a floor of 2: width 300 gives 2, and width 20 still gives 2, not 0 or 1.
        // Wider pages gain columns slowly, from 5 at 900 to 6 at 1400.
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("900") << 900.0 << 5;
        QTest::newRow("300") << 300.0 << 2;
        QTest::newRow("20") << 20.0 << 2;
        QTest::newRow("1400") << 1400.0 << 6;
    }
    void columns()
    {
        QFETCH(double, width);
        QFETCH(int, columns);
        QCOMPARE(MoviesSeriesPageController::gridColumns(width), columns);
    }

    // Leaves the icon unset on purpose. It must be written as a present key holding null, and
    // reading that null back must give a value equal to the unset one, or the final comparison
    // fails.
    void typeShowRoundTrip()
    {
        TypeShow chip;
        chip.id = QStringLiteral("0");
        chip.typeShow = QStringLiteral("all");
        chip.typeShowTitle = QStringLiteral("همه");
        const QJsonObject json = chip.toJson();
        QVERIFY(json.contains(QStringLiteral("iconUrl")) && json.value(QStringLiteral("iconUrl")).isNull());
        QCOMPARE(TypeShow::fromJson(json.toVariantMap()), chip);
    }

    // A legacy series answer that is not JSON is a failure like any other:
    // the page shows its error with the retry.
    void seriesBodyNotJson()
    {
        api.useLegacyApi(true);
        // Two different bad bodies: one script answers with html, the other with the bare number 3
        // sent as text. They are set before the page is staged as well, because its own load has
        // to fail too.
        api.sandbox().setAnswer(QJsonObject{{"path", kHomeScript}, {"method", "POST"}, {"kind", "html"}});
        api.sandbox().setAnswer(
            QJsonObject{{"path", "/v10/orvanta/movies_serias.php"}, {"method", "POST"}, {"kind", "json_as_text"}, {"json", 3}});
        const DataState<HomeCatagory> answer = runTask(locator().get<SeriasMoviesRepository>().getSeries(0));
        // Only the start of the message is compared, which leaves the detail after it free to
        // vary.
        QVERIFY(failureOf(answer).startsWith(QStringLiteral("error on internet ")));
        const DataState<QList<TypeShow>> chips = runTask(locator().get<SeriasMoviesRepository>().getShowTypes(true));
        QVERIFY(failureOf(chips).startsWith(QStringLiteral("error on internet")));

        QuickPageStage stage(QStringLiteral("SeriaseScreen"), QSize(900, 800));
        QVERIFY2(stage.page, qPrintable(stage.error));
        // The load runs in the event loop, so the error is polled for up to 20 seconds. The retry
        // is then checked without waiting: it must be visible as soon as the error is.
        QTRY_VERIFY_WITH_TIMEOUT(stage.firstVisible(QStringLiteral("catalogError")), 20000);
        QVERIFY(stage.firstVisible(QStringLiteral("catalogRetry")));
    }

    // Switching to the series and back keeps the films list where it was
    // and asks nothing more.
    void tabsKeepTheirPages()
    {
        api.useLegacyApi(true);
        QuickPageStage stage(QStringLiteral("MovieSeriesPage"), QSize(900, 500));
        QQuickItem *frame = stage.page;
        QVERIFY2(frame, qPrintable(stage.error));
        QVERIFY(QTest::qWaitForWindowExposed(&stage.window()));

        QQuickItem *films = frame->findChild<QQuickItem *>(QStringLiteral("MoviesScreen"));
        QVERIFY(films);
        QQuickItem *list = nullptr;
        // The macro evaluates the whole expression again on each try, so the assignment repeats
        // the search until the list exists and is visible.
        QTRY_VERIFY_WITH_TIMEOUT((list = films->findChild<QQuickItem *>(QStringLiteral("_CatalogScrollView")))
                                     && list->isVisible(),
                                 20000);
        // Makes sure there is room to scroll. With a page 500 high, position 300 needs a content
        // height of at least 800, so more than 900 is enough.
        QTRY_VERIFY(list->property("contentHeight").toReal() > 900);
        list->setProperty("contentY", 300.0);
        // Reads the position back, so the later check compares with what the list really took.
        const qreal place = list->property("contentY").toReal();
        // Both requests must have arrived before the switch; one that came late would look as if
        // changing tabs had caused it.
        QTRY_COMPARE(api.requests(kHomeScript).size(), 2);

        frame->setProperty("currentIndex", 1);
        QTRY_VERIFY(frame->findChild<QQuickItem *>(QStringLiteral("SeriaseScreen")));
        frame->setProperty("currentIndex", 0);
        // Compares pointers: the films page must be the same object, not a new one built on
        // return.
        QCOMPARE(frame->findChild<QQuickItem *>(QStringLiteral("MoviesScreen")), films);
        QCOMPARE(list->property("contentY").toReal(), place);
        QCOMPARE(api.requests(kHomeScript).size(), 2);
    }
};

// The staged pages need a GUI application, so this main cannot be the guiless one.
QTEST_MAIN(TestItMoviesSeries)
#include "tst_it_movies_series.moc"
