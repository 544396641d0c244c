/*
 * Runs the categories tab from its repository up to its drawn page. demoLayout and fallback use
 * the real repository against the sandbox and read back the requests it made; the tests of
 * controller state, page and navigation script the answers instead. Those go through
 * scriptedController, which registers the controller and finishes its first load. Controllers,
 * services and the router are shared through global registries, so init and cleanup run around
 * each test row. A controller must be registered before a page or the shell looks it up.
 */
#include "app/features/feature_categories/categories_row.h"
#include "app/features/feature_categories/data/categories_layout_mapping.h"
#include "app/features/feature_categories/data/categories_repository.h"
#include "app/features/feature_categories/presentation/categories_v2_controller.h"
#include "app/features/feature_home/presentation/bottom_app_bar_controller.h"
#include "app/features/feature_home/presentation/home_page_controller.h"
#include "app/features/feature_home/presentation/home_screen_controller.h"

#include "app/core/api/layout_home_mapper.h"
#include "app/core/routes/app_routes.h"
#include "app/core/services/app_startup.h"
#include "app/core/services/local_store.h"
#include "app/core/services/seams_home.h"
#include "tests/support/quick_page_stage.h"
#include "tests/support/run_task.h"
#include "tests/support/test_services.h"
#include "tests/support/sandbox_session.h"
#include "toolkit/controller_registry.h"
#include "toolkit/router.h"
#include "toolkit/service_registry.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTest>

namespace {
// A repository that answers what the test scripted, in order; the last
// answer repeats.
class ScriptedCategories : public CategoriesRepository
{
public:
    // Must hold at least one answer before the first call, since the index is cut to size - 1.
    QList<DataState<HomeCatagory>> answers;
    // Counts the layouts asked for, which lets a test show that an action caused no reload.
    int calls = 0;
    QCoro::Task<DataState<HomeCatagory>> getCategoriesLayout() override
    {
        // With three answers, calls 0, 1 and 2 take them in turn and a fourth call gets the third
        // again. The explicit qsizetype is needed because calls is an int and size() is not.
        const DataState<HomeCatagory> answer = answers.at(std::min<qsizetype>(calls, answers.size() - 1));
        ++calls;
        co_return answer;
    }
};

// The number runs through id, title, tag and picture, so card 3 has the id "3", the tag "genre-3"
// and the picture genres/g3.jpg.
HomeItemData categoriesCard(int n, const QString &type = QStringLiteral("genre"))
{
    HomeItemData card;
    card.id = QString::number(n);
    card.title = QStringLiteral("ژانر %1").arg(n);
    card.tag = QStringLiteral("genre-%1").arg(n);
    card.thumbnail_1x = QStringLiteral("genres/g%1.jpg").arg(n);
    card.type = type;
    return card;
}

// Cards are numbered from 1. Without an id the row takes its view name as one, so two rows of the
// same kind on a page need ids of their own to be told apart.
HomeCatagoryItemModel categoriesRowOf(const QString &viewName, int items, const QString &id = QString())
{
    QList<HomeItemData> cards;
    for (int i = 1; i <= items; ++i)
        cards << categoriesCard(i, viewName == HomeViewName::miniSlider ? QStringLiteral("video") : QStringLiteral("genre"));
    HomeCatagoryItemModel row(cards, QStringLiteral("ردیف ") + viewName, viewName);
    row.id = id.isEmpty() ? viewName : id;
    return row;
}

// The banner goes through LayoutHomeMapper, so the row has the form a mapped layout would give it.
// The dereference relies on the mapper accepting this section; one it gives no row for can't be
// used here.
HomeCatagoryItemModel categoriesBanner()
{
    QVariantMap banner{{"id", "bn"}, {"title", "تبلیغ"}, {"image_url", "banners/bn_701.jpg"}};
    QVariantMap section{{"type", "promo_banner"}, {"tracking_id", "promo"},
                        {"items", QVariantList{QVariantMap{{"content_id", "bn"}, {"banner", banner}}}}};
    return *LayoutHomeMapper::mapPromoBannerSection(section);
}

// An empty list gives a successful answer whose row list is present but empty, which the
// controller reports as PageStatus::empty.
DataState<HomeCatagory> categoriesPage(const QList<HomeCatagoryItemModel> &rows)
{
    HomeCatagoryData data;
    data.page = QStringLiteral("categories");
    data.rows = rows;
    HomeCatagory page;
    page.status = QStringLiteral("success");
    page.data = data;
    return DataSuccess<HomeCatagory>{page};
}

// The home's bottom bar as the seam hands it to other parts.
class CategoriesTabs : public HomeTabSelection
{
public:
    // The bar is looked up again on each call, so no pointer outlives a clearing of the registry.
    // A BottomAppBarController must be registered before either method is used.
    void selectTab(int tab) override { ControllerRegistry::instance().find<BottomAppBarController>()->selectTab(tab); }
    int selectedTab() const override { return ControllerRegistry::instance().find<BottomAppBarController>()->selectedTab(); }
};

QStringList pathsOf(const QJsonArray &requests)
{
    QStringList out;
    for (const QJsonValue &entry : requests)
        out << entry[QStringLiteral("path")].toString();
    return out;
}

} // namespace

// The categories tab: its repository against the sandbox's layouts, its
// controller, its page at several widths, the shell's back and the
// collections' full lists.
class TestItCategories : public QObject
{
    Q_OBJECT

    SandboxApi api;
    // Shared with the controller, so a test can still read the call count after handing the
    // repository over.
    std::shared_ptr<ScriptedCategories> scripted;

    // The first answer is used up here, so a test that refreshes starts with the second.
    // Registration matters because neither QuickPageStage nor openGenreInCategories is passed the
    // controller.
    CategoriesV2Controller *scriptedController(const QList<DataState<HomeCatagory>> &answers)
    {
        scripted = std::make_shared<ScriptedCategories>();
        scripted->answers = answers;
        auto *controller = new CategoriesV2Controller(scripted);
        ControllerRegistry::instance().put<CategoriesV2Controller>(controller, true);
        // runTask finishes the load before returning, so the caller can check status and rows at
        // once.
        runTask(controller->load());
        return controller;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A failure here makes Qt Test skip the test functions, so a sandbox that didn't start is
        // reported once with its own error.
        QVERIFY2(api.sandbox().isRunning(), qPrintable(api.sandbox().error()));
        registerAppRoutes(Router::instance());
    }
    void init()
    {
        // Runs before each row of a data table too. Controllers left from an earlier test are
        // cleared before the tab's services are registered, and the router goes back to home,
        // which collectionMore relies on when nothing opens.
        api.start();
        ControllerRegistry::instance().clear();
        registerCategoriesRow(locator());
        Router::instance().offAll(AppRoutes::home);
    }
    void cleanup()
    {
        // Controllers go first, while the API they may use is still up.
        ControllerRegistry::instance().clear();
        api.stop();
    }

    // The demo layout: the banner, the 57-genre grid, the 12-genre row and
    // the collections, each once; the fetched collection wins over its
    // inline items.
    void demoLayout()
    {
        const DataState<HomeCatagory> answer = runTask(CategoriesRepositoryImpl().getCategoriesLayout());
        QVERIFY2(answer.isSuccess(), qPrintable(failureOf(answer)));
        QStringList kinds;
        for (const HomeCatagoryItemModel &row : *answer.value().data->rows)
            kinds << row.viewName.value_or(QString()) + QLatin1Char(':') + row.id.value_or(QString());
        // A kind is the view name and the row id joined by a colon, so one text checks both.
        QCOMPARE(kinds.first(), QStringLiteral("promo_banner:promo_categories_short"));
        QVERIFY(kinds.contains(QStringLiteral("genre_grid:cat_genres")));
        // filter matches parts of a text, so the prefix with its colon counts the grids whatever
        // their ids are.
        QCOMPARE(kinds.filter(QStringLiteral("genre_grid:")).size(), 1);
        // The family collection may appear under either of two ids; a sum of 1 rules out both a
        // missing row and a repeated one.
        QCOMPARE(kinds.filter(QStringLiteral(":col_family_night")).size() + kinds.filter(QStringLiteral("cat_family")).size(), 1);
        QVERIFY(!kinds.contains(QStringLiteral("mini_slider:cat_unknown")));
        // A layout with rows must not cause the extra request for the genre list.
        QVERIFY(!pathsOf(api.sandbox().requests(0)).contains(QStringLiteral("/api/genres")));
    }

    // Only an empty layout falls back to the genre list; a failing one is a
    // failure and asks for no genres.
    void fallback_data()
    {
        QTest::addColumn<QString>("variant");
        QTest::addColumn<bool>("fallback");
        QTest::newRow("empty") << "empty" << true;
        QTest::newRow("failing") << "failing" << false;
    }
    void fallback()
    {
        QFETCH(QString, variant);
        QFETCH(bool, fallback);
        // The variant has to be set before the repository asks, as the answer is read just once.
        api.sandbox().control(QStringLiteral("POST"), QStringLiteral("layouts/categories"),
                              QJsonObject{{QStringLiteral("variant"), variant}});
        const DataState<HomeCatagory> answer = runTask(CategoriesRepositoryImpl().getCategoriesLayout());
        // One flag covers both outcomes: the empty layout succeeds by asking for the genres, and
        // the failing one does neither.
        QCOMPARE(answer.isSuccess(), fallback);
        QCOMPARE(pathsOf(api.sandbox().requests(0)).contains(QStringLiteral("/api/genres")), fallback);
        if (fallback) {
            const QList<HomeCatagoryItemModel> rows = *answer.value().data->rows;
            QCOMPARE(rows.size(), 1);
            QCOMPARE(rows.first().id, QStringLiteral("categories_genre_client_fallback"));
            QCOMPARE(rows.first().title, QStringLiteral("ژانرها"));
        }
    }

    // Banners alone: success with nothing below them. A failed refresh
    // keeps the banners above the error.
    void bannersAndFailedRefresh()
    {
        // The first answer is taken by scriptedController and the next two by the load(true) calls
        // below: banner alone, banner with a grid, then a failure.
        CategoriesV2Controller *controller = scriptedController(
            {categoriesPage({categoriesBanner()}),
             categoriesPage({categoriesBanner(), categoriesRowOf(HomeViewName::genreGrid, 3)}),
             DataState<HomeCatagory>(DataFailed(QStringLiteral("down")))});
        QCOMPARE(controller->status(), PageStatus::success);
        QCOMPARE(controller->promoRows()->rowCount(), 1);
        QCOMPARE(controller->contentRows()->rowCount(), 0);

        runTask(controller->load(true));
        QCOMPARE(controller->contentRows()->rowCount(), 1);
        runTask(controller->load(true));
        QCOMPARE(controller->status(), PageStatus::error);
        // The failed load brought no rows, so this banner is still the one from the second answer.
        QCOMPARE(controller->promoRows()->rowCount(), 1);

        // The stage is built after the failure, so the page opens in the error state instead of
        // changing into it.
        QuickPageStage stage(QStringLiteral("CategoriesV2Content"), QSize(1000, 900));
        QVERIFY2(stage.page, qPrintable(stage.error));
        QTRY_COMPARE(stage.visibleNamed(QStringLiteral("categoriesError")).size(), 1);
        // The second answer had a grid, but the page shows the error in its place.
        QCOMPARE(stage.named(QStringLiteral("CategoriesV2GenreGrid")).size(), 0);
        QVERIFY(stage.page->findChild<QQuickItem *>(QStringLiteral("categoriesPromoBanners")));
        QCOMPARE(stage.page->findChild<QQuickItem *>(QStringLiteral("categoriesPromoBanners"))->property("count").toInt(), 1);
    }

    // The grid's cap and its button, the pills' cap, and a carousel row
    // that this tab does not draw.
    void rowsOnThePage_data()
    {
        QTest::addColumn<int>("gridItems");
        QTest::addColumn<int>("shownCards");
        QTest::addColumn<bool>("moreButton");
        // The cap is 56 cards: 57 genres show 56 and the button, while exactly 56 fit and need
        // none.
        QTest::newRow("57") << 57 << 56 << true;
        QTest::newRow("56") << 56 << 56 << false;
    }
    void rowsOnThePage()
    {
        QFETCH(int, gridItems);
        QFETCH(int, shownCards);
        QFETCH(bool, moreButton);
        scriptedController({categoriesPage({categoriesRowOf(HomeViewName::genreGrid, gridItems),
                                            categoriesRowOf(HomeViewName::genreRow, 12),
                                            categoriesRowOf(HomeViewName::carouselSlider, 4)})});
        QuickPageStage stage(QStringLiteral("CategoriesV2Content"), QSize(1000, 900));
        QVERIFY2(stage.page, qPrintable(stage.error));
        // Items may appear only after the event loop has run, so the count is retried until it
        // fits or times out.
        QTRY_COMPARE(stage.named(QStringLiteral("_GenreGridCard")).size(), shownCards);
        QCOMPARE(stage.visibleNamed(QStringLiteral("categoriesGridMore")).size(), moreButton ? 1 : 0);
        // The list makes only the pills in view; its model holds them all.
        QTRY_COMPARE(stage.named(QStringLiteral("categoriesGenrePills")).size(), 1);
        // The row holds 12 genres, and the pills are cut to 8.
        QCOMPARE(stage.named(QStringLiteral("categoriesGenrePills")).first()->property("count").toInt(), 8);
        QCOMPARE(stage.named(QStringLiteral("CategoriesV2CollectionRow")).size(), 0);
        if (moreButton) {
            QQuickItem *more = stage.visibleNamed(QStringLiteral("categoriesGridMore")).first();
            // The signal is raised by name, so the test needs no pointer position and doesn't
            // depend on the button being scrolled into view.
            QMetaObject::invokeMethod(more, "tapped");
            QTRY_COMPARE(stage.named(QStringLiteral("_GenreGridCard")).size(), gridItems);
            QCOMPARE(stage.visibleNamed(QStringLiteral("categoriesGridMore")).size(), 0);
        }
    }

    void gridColumns_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("columns");
        // The middle widths are multiples of 178: 356 gives 2 columns, 534 gives 3 and 1068 gives
        // 6. A width of 2000 has room for 11 such steps but stays at 6, and 0 still gives 2.
        QTest::newRow("0") << 0.0 << 2;
        QTest::newRow("356") << 356.0 << 2;
        QTest::newRow("534") << 534.0 << 3;
        QTest::newRow("1068") << 1068.0 << 6;
        QTest::newRow("2000") << 2000.0 << 6;
    }
    void gridColumns()
    {
        QFETCH(double, width);
        QFETCH(int, columns);
        QCOMPARE(CategoriesV2Controller::genreGridColumns(width), columns);
    }

    // Back on tab 4 closes the open genre and stays; a second back goes to
    // tab 0. Leaving the tab keeps the genre for the way back.
    void backClosesTheGenre()
    {
        // The shell on its own, without the sandbox: its start-up is one the
        // test scripts, done before it.
        api.stop();
        installCoreServices();
        registerCategoriesRow(locator());
        useScriptedStartup();
        runTask(locator().get<AppStartup>().ensure());
        auto *tabs = new BottomAppBarController;
        ControllerRegistry::instance().put<BottomAppBarController>(tabs, false);
        CategoriesV2Controller *controller = scriptedController({categoriesPage({categoriesRowOf(HomeViewName::genreGrid, 3)})});
        tabs->selectTab(4);
        HomeScreenController shell;
        // Both the bar and the categories controller have to be registered by now.
        shell.lookupControllers();

        // A genre without a slug has nothing to open, so the call leaves the page as it was.
        controller->openGenreCard(QString(), QStringLiteral("بی‌نشان"), QString());
        QVERIFY(!controller->genreOpen());
        controller->openGenreCard(QStringLiteral("drama"), QStringLiteral("درام"), QStringLiteral("genres/drama.jpg"));
        QVERIFY(controller->genreOpen());

        tabs->selectTab(0);
        tabs->selectTab(4);
        QCOMPARE(controller->genreSlug(), QStringLiteral("drama"));

        // handleBack returns false for both presses although each one changes something, so the
        // effect has to be read from the tab and the genre.
        QVERIFY(!shell.handleBack());
        QCOMPARE(tabs->selectedTab(), 4);
        QVERIFY(!controller->genreOpen());
        // Still the first load: neither changing tabs nor closing the genre asked for the layout
        // again.
        QCOMPARE(scripted->calls, 1);
        QVERIFY(!shell.handleBack());
        QCOMPARE(tabs->selectedTab(), 0);
    }

    // A genre opened from another tab brings the categories tab forward.
    void genreFromAnotherTab()
    {
        auto *tabs = new BottomAppBarController;
        ControllerRegistry::instance().put<BottomAppBarController>(tabs, false);
        CategoriesV2Controller *controller = scriptedController({categoriesPage({})});
        // The seam finds the bar through the registry when it is called, so openGenreInCategories
        // can switch tabs without knowing the bar.
        locator().put<HomeTabSelection>(std::make_shared<CategoriesTabs>());
        openGenreInCategories(GenreNavArgs{QStringLiteral("family"), QStringLiteral("خانوادگی"), std::nullopt, std::nullopt});
        QCOMPARE(tabs->selectedTab(), 4);
        QCOMPARE(controller->genreSlug(), QStringLiteral("family"));
        // The layout has no rows, so a genre can be open while the page itself is empty.
        QCOMPARE(controller->status(), PageStatus::empty);
    }

    // "بیشتر" opens the collection's full list only while "logined" is the
    // boolean true.
    void collectionMore_data()
    {
        QTest::addColumn<QVariant>("logined");
        QTest::addColumn<bool>("opens");
        QTest::newRow("unset") << QVariant() << false;
        // QVariant::toBool would turn this text into true, so the row requires a check of the
        // stored type and not just a conversion.
        QTest::newRow("text true") << QVariant(QStringLiteral("true")) << false;
        QTest::newRow("true") << QVariant(true) << true;
    }
    void collectionMore()
    {
        QFETCH(QVariant, logined);
        QFETCH(bool, opens);
        // An invalid variant means the key is not written, which keeps "unset" apart from a stored
        // empty value.
        if (logined.isValid())
            runTask(localStoreWrite(QStringLiteral("logined"), logined));
        HomeCatagoryItemModel row = categoriesRowOf(HomeViewName::miniSlider, 2, QStringLiteral("cat_editors"));
        row.slug = QStringLiteral("editors-picks");
        CategoriesV2Controller *controller = scriptedController({categoriesPage({row})});
        // The index is the row's place among the content rows; here the collection is the sole
        // one.
        QCOMPARE(controller->openCollection(0), opens);
        const QVariantMap entry = Router::instance().currentEntry();
        if (!opens) {
            QCOMPARE(Router::instance().currentRoute(), AppRoutes::home);
            return;
        }
        QCOMPARE(Router::instance().currentRoute(), AppRoutes::playList);
        // The whole map is compared, so an extra argument fails as well as a missing one. The id
        // comes from the row and the slug from row.slug, which differ here so that a mix-up would
        // show.
        QCOMPARE(entry.value(QStringLiteral("arguments")).toMap(),
                 (QVariantMap{{"homeCatagoryItemID", "cat_editors"}, {"collectionSlug", "editors-picks"},
                              {"type", "more_autogenerated"}, {"title", row.title.value()}, {"videoType", "both"}}));
    }
};

// The pages are Qt Quick scenes, so the tests need a GUI application.
QTEST_MAIN(TestItCategories)
#include "tst_it_categories.moc"
