#include "app/core/models/v2_profile.h"
#include "app/core/routes/app_routes.h"
#include "app/core/services/app_startup.h"
#include "app/core/services/local_store.h"
#include "app/core/services/seams_home.h"
#include "app/core/services/seams_notifications.h"
#include "app/core/services/seams_profile.h"
#include "app/core/services/seams_startup.h"
#include "app/core/services/splash_bootstrap_service.h"
#include "app/core/services/stored_keys.h"
#include "app/features/feature_home/domain/home_catagory_use_case.h"
#include "app/features/feature_home/presentation/bottom_app_bar_controller.h"
#include "app/features/feature_home/presentation/home_screen_controller.h"
#include "app/features/feature_home/presentation/home_v2_content_controller.h"
#include "app/features/feature_home/presentation/home_view_rules.h"
#include "platform/dotenv.h"
#include "platform/key_value_store.h"
#include "tests/support/fake_clock.h"
#include "tests/support/run_task.h"
#include "tests/support/scripted_home_repository.h"
#include "tests/support/temp_key_value_store.h"
#include "tests/support/test_services.h"
#include "toolkit/controller_registry.h"
#include "toolkit/router.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {
// The region check of an unauthorised device, answered here: the service's
// own lookup would resolve the service's host, which takes its time and
// leaves the loopback.
class HomeViewsRegionLookup : public IpLocationLookup
{
public:
    QCoro::Task<DataState<QString>> countryCode() override { co_return DataFailed(QStringLiteral("offline")); }
};

HomeCatagoryItemModel viewRow(const QString &title, const QString &view = HomeViewName::grid)
{
    HomeItemData item;
    item.id = title + QStringLiteral("-1");
    item.tag = item.id;
    item.thumbnail_1x = QStringLiteral("p.jpg");
    HomeCatagoryItemModel model(QList<HomeItemData>{item}, title, view);
    model.id = QStringLiteral("id-") + title;
    return model;
}

// A carousel row of titles, each with a description.
HomeCatagoryItemModel heroCarouselRow(const QStringList &titles)
{
    QList<HomeItemData> items;
    for (const QString &title : titles) {
        HomeItemData item;
        item.id = QStringLiteral("hero-") + QString::number(items.size());
        item.tag = item.id;
        item.title = title;
        item.desc = title + QLatin1Char(' ') + title;
        item.thumbnail_1x = QStringLiteral("p.jpg");
        items.append(item);
    }
    HomeCatagoryItemModel model(items, QStringLiteral("ویژه"), HomeViewName::carouselSlider);
    model.id = QStringLiteral("id-hero");
    return model;
}

HomeCatagory viewLayout(QList<HomeCatagoryItemModel> rows)
{
    HomeCatagoryData page;
    page.rows = rows;
    HomeCatagory home;
    home.code = QStringLiteral("200");
    home.data = page;
    return home;
}

// The classic rows as a later part fills them: a grid row and the strip.
class ClassicRows : public HomeClassicRowViews
{
public:
    QUrl rowView(const QString &viewName) override
    {
        return viewName == HomeViewName::grid ? QUrl(QStringLiteral("qrc:/rows/GridRow.qml")) : QUrl();
    }
    QUrl genreStripView() override { return QUrl(QStringLiteral("qrc:/rows/GenreStrip.qml")); }
};

// The profile in use as a test sets it.
class FixedActiveProfile : public ActiveProfileSource
{
public:
    std::optional<V2Profile> profile;
    std::optional<V2Profile> activeProfile() const override { return profile; }
};

// The push refresh the shell asks for after its start-up.
class RecordingPushRefresh : public PushChannelRefresh
{
public:
    QStringList calls;
    void refreshForUser() override { calls << QStringLiteral("user"); }
    void refreshForGuest() override { calls << QStringLiteral("guest"); }
};

} // namespace

// The v2 content's derived rows and its load-more guard, and the home shell's
// controller lookup, pending title and back button.
class TestHomeViews : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempKeyValueStore> m_store;
    std::unique_ptr<FakeClock> m_clock;
    std::shared_ptr<ScriptedHomeRepository> m_repository;
    std::unique_ptr<HomePageController> m_home;

private Q_SLOTS:
    void initTestCase() { registerAppRoutes(Router::instance()); }

    void init()
    {
        DotEnv::instance().clear();
        DotEnv::instance().set(QStringLiteral("USE_V2_API"), QStringLiteral("false"));
        m_store = std::make_unique<TempKeyValueStore>();
        m_clock = std::make_unique<FakeClock>();
        installCoreServices();
        useScriptedStartup();
        putSeam<IpLocationLookup>(std::make_shared<HomeViewsRegionLookup>());
        runTask(locator().get<AppStartup>().ensure());
        m_store->store().write(QStringLiteral("Authorizedd"), true);
        m_repository = std::make_shared<ScriptedHomeRepository>();
        clearPrefetchedHomeLayout();
        Router::instance().offAll(QStringLiteral("/"));
        m_home = std::make_unique<HomePageController>(std::make_shared<HomeCatagoryUseCase>(m_repository));
    }
    void cleanup()
    {
        m_home.reset();
        m_clock.reset();
        m_store.reset();
        ControllerRegistry::instance().clear();
        DotEnv::instance().clear();
    }

    // The legacy column's row views and genre strip come from the classic
    // rows: none without them, none for a row without cards, the strip only
    // for "logined" the boolean true.
    void classicRowViews_data()
    {
        QTest::addColumn<bool>("filled");
        QTest::addColumn<QString>("viewName");
        QTest::addColumn<int>("itemCount");
        QTest::addColumn<QVariant>("logined");
        QTest::addColumn<QString>("rowView");
        QTest::addColumn<QString>("strip");
        const QString grid = QStringLiteral("qrc:/rows/GridRow.qml");
        const QString strip = QStringLiteral("qrc:/rows/GenreStrip.qml");
        QTest::newRow("grid row") << true << QString(HomeViewName::grid) << 3 << QVariant(true) << grid << strip;
        QTest::newRow("row without cards") << true << QString(HomeViewName::grid) << 0 << QVariant(true) << QString() << strip;
        QTest::newRow("unknown view") << true << QStringLiteral("mystery") << 3 << QVariant(true) << QString() << strip;
        QTest::newRow("logined as text") << true << QString(HomeViewName::grid) << 1 << QVariant(QStringLiteral("true")) << grid << QString();
        QTest::newRow("absent") << false << QString(HomeViewName::grid) << 3 << QVariant(true) << QString() << QString();
    }
    void classicRowViews()
    {
        QFETCH(bool, filled);
        QFETCH(QString, viewName);
        QFETCH(int, itemCount);
        QFETCH(QVariant, logined);
        if (filled)
            putSeam<HomeClassicRowViews>(std::make_shared<ClassicRows>());
        else
            locator().remove<HomeClassicRowViews>();
        m_store->store().write(QStringLiteral("logined"), logined);
        HomeViewRules rules;
        QTEST(rules.classicRowView(viewName, itemCount), "rowView");
        QTEST(rules.classicGenreStripView(), "strip");
    }

    // The content follows the home controller: hero, section rows and
    // promotional rows, rows appended at the end arriving as an insertion.
    void contentFollowsTheHome()
    {
        m_repository->homeAnswers << DataState<HomeCatagory>(DataSuccess<HomeCatagory>{viewLayout(
            {viewRow("K", HomeViewName::carouselSlider), viewRow("A"), viewRow("P", HomeViewName::promoBanner), viewRow("B")})});
        m_repository->homeAnswers << DataState<HomeCatagory>(DataSuccess<HomeCatagory>{viewLayout({viewRow("C")})});
        HomeV2ContentController content;
        content.setHome(m_home.get());
        runTask(m_home->getHomeData(false));
        QCOMPARE(content.heroCount(), 1);
        QCOMPARE(content.rowViewsModel()->count(), 2);
        QCOMPARE(content.promoRows()->rowCount(), 1);

        int inserted = 0;
        int resets = 0;
        connect(content.rowViews(), &QAbstractItemModel::rowsInserted, this, [&] { ++inserted; });
        connect(content.rowViews(), &QAbstractItemModel::modelReset, this, [&] { ++resets; });
        runTask(m_home->getHomeData(true));
        QCOMPARE(content.rowViewsModel()->count(), 3);
        QCOMPARE(inserted, 1);
        QCOMPARE(resets, 0);
        QCOMPARE(content.rowViewsModel()->views().last().row.title, std::optional<QString>(QStringLiteral("C")));
        // The third poster row under the alternate rhythm is landscape again.
        QVERIFY(content.rowViewsModel()->views().last().landscape);
    }

    // Near the end more rows are asked for once while the call runs; the
    // guard clears when the call completes.
    void loadMoreOnceWhileInFlight()
    {
        m_repository->homeAnswers << DataState<HomeCatagory>(DataSuccess<HomeCatagory>{viewLayout({viewRow("A"), viewRow("B")})});
        runTask(m_home->getHomeData(false));
        HomeV2ContentController content;
        content.setHome(m_home.get());
        QCOMPARE(int(m_repository->homeCalls.size()), 1);

        content.onScroll(1479, 2000);
        QCOMPARE(int(m_repository->homeCalls.size()), 1);

        m_repository->homeAnswers << DataState<HomeCatagory>(DataSuccess<HomeCatagory>{viewLayout({viewRow("C")})});
        m_repository->homeDelays << 1000;
        content.onScroll(1480, 2000);
        QVERIFY(content.loadMoreGuard());
        QTRY_COMPARE(int(m_repository->homeCalls.size()), 2);
        content.onScroll(1900, 2000);
        content.onScroll(2000, 2000);

        m_clock->advance(1000);
        QTRY_VERIFY(!content.loadMoreGuard());
        // The scrolls while it ran asked for nothing.
        QCOMPARE(int(m_repository->homeCalls.size()), 2);
        content.onScroll(1990, 2000);
        QTRY_COMPARE(int(m_repository->homeCalls.size()), 3);
    }

    // The hero arriving after the page was built takes its place at the top.
    // At the top of the page the top bar and the hero stay in view when the
    // window is widened or narrowed and the hero's height changes with it;
    // further down the rows in view stay where they are.
    void topStaysInViewWhenResized()
    {
        m_repository->homeAnswers << DataState<HomeCatagory>(DataSuccess<HomeCatagory>{
            viewLayout({viewRow("K", HomeViewName::carouselSlider), viewRow("A"), viewRow("B"), viewRow("C"), viewRow("D"), viewRow("E")})});

        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQuickWindow window;
        window.resize(600, 700);
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Lunaveo/qml/HomeV2Content.qml")));
        std::unique_ptr<QObject> made(component.createWithInitialProperties(
            {{QStringLiteral("homeController"), QVariant::fromValue<QObject *>(m_home.get())}}));
        auto *page = qobject_cast<QQuickItem *>(made.get());
        QVERIFY2(page, qPrintable(component.errorString()));
        page->setParentItem(window.contentItem());
        page->setSize(QSizeF(600, 700));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *list = page->findChild<QQuickItem *>(QStringLiteral("home_wide_scroll_view"));
        QVERIFY(list);
        // The hero arrives after the page was built.
        runTask(m_home->getHomeData(false));
        const auto offset = [list] { return list->property("contentY").toReal() - list->property("originY").toReal(); };
        const auto heroHeight = [page] {
            auto *hero = page->findChild<QQuickItem *>(QStringLiteral("homeTopBlock"));
            return hero ? hero->height() : -1.0;
        };
        QTRY_VERIFY(heroHeight() > 300);
        const qreal narrowHero = heroHeight();
        QCOMPARE(offset(), 0.0);

        page->setWidth(1400);
        QTRY_VERIFY(heroHeight() > narrowHero);
        QTRY_COMPARE(offset(), 0.0);
        page->setWidth(600);
        QTRY_COMPARE(heroHeight(), narrowHero);
        QTRY_COMPARE(offset(), 0.0);

        // Scrolled into the rows, a change of the hero's height moves nothing
        // in view.
        QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, 2), Q_ARG(int, 1));
        QTRY_VERIFY(offset() > narrowHero);
        const qreal before = list->property("contentY").toReal();
        page->setWidth(1400);
        QTRY_VERIFY(heroHeight() > narrowHero);
        // The next frame shows the list laid out again.
        QSignalSpy frames(&window, &QQuickWindow::frameSwapped);
        window.update();
        QVERIFY(frames.wait());
        QCOMPARE(list->property("contentY").toReal(), before);
    }

    // The hero's titles wrap to one, two or four lines; its buttons stay
    // where they are while the slides turn, so a press is not lost under a
    // pointer that was on them.
    void heroButtonsStayWhileSlidesTurn()
    {
        const QString word = QStringLiteral("کاروانسرا");
        m_repository->homeAnswers << DataState<HomeCatagory>(DataSuccess<HomeCatagory>{viewLayout(
            {heroCarouselRow({word, QStringList(6, word).join(QLatin1Char(' ')), QStringList(20, word).join(QLatin1Char(' '))}),
             viewRow("A")})});

        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQuickWindow window;
        window.resize(1400, 900);
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Lunaveo/qml/HomeV2Content.qml")));
        std::unique_ptr<QObject> made(component.createWithInitialProperties(
            {{QStringLiteral("homeController"), QVariant::fromValue<QObject *>(m_home.get())}}));
        auto *page = qobject_cast<QQuickItem *>(made.get());
        QVERIFY2(page, qPrintable(component.errorString()));
        page->setParentItem(window.contentItem());
        page->setSize(QSizeF(1400, 900));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        runTask(m_home->getHomeData(false));

        QQuickItem *banner = nullptr;
        QTRY_VERIFY((banner = page->findChild<QQuickItem *>(QStringLiteral("home_wide_hero_banner")))
                    && banner->property("state_").value<QObject *>()->property("count").toInt() == 3);
        QObject *state = banner->property("state_").value<QObject *>();
        const auto playAt = [banner] {
            auto *play = banner->findChild<QQuickItem *>(QStringLiteral("heroPlay"));
            return play ? play->mapToScene(QPointF(0, 0)) : QPointF(-1, -1);
        };
        QTRY_VERIFY(banner->findChild<QQuickItem *>(QStringLiteral("heroTitle"))->implicitHeight() > 0);
        const QPointF first = playAt();
        QList<qreal> titleHeights;
        for (int slide : {1, 2, 0}) {
            state->setProperty("currentIndex", slide);
            QCOMPARE(state->property("currentIndex").toInt(), slide);
            QTRY_COMPARE(playAt(), first);
            titleHeights << banner->findChild<QQuickItem *>(QStringLiteral("heroTitle"))->implicitHeight();
        }
        // The titles really took different heights.
        QVERIFY(titleHeights.at(1) > titleHeights.at(0));
        QVERIFY(titleHeights.at(0) > titleHeights.at(2));
        // The buttons stay inside the banner, and the texts above them.
        auto *play = banner->findChild<QQuickItem *>(QStringLiteral("heroPlay"));
        QVERIFY(play->mapToItem(banner, QPointF(0, play->height())).y() <= banner->height());
        for (int slide : {0, 1, 2}) {
            state->setProperty("currentIndex", slide);
            auto *texts = banner->findChild<QQuickItem *>(QStringLiteral("heroTextBlock"));
            QTRY_VERIFY(texts->mapToItem(banner, QPointF(0, texts->height())).y()
                        <= play->mapToItem(banner, QPointF(0, 0)).y());
        }
    }

    // After a start-up that failed before the registry was filled, the shell
    // still builds: the missing home controller is skipped (its tab shows
    // the skeleton) and the back button on the home tab leaves.
    void missingControllersAreSkipped()
    {
        locator().remove<HomeCatagoryUseCase>();
        ControllerRegistry::instance().clear();
        HomeScreenController shell;
        shell.lookupControllers();
        QVERIFY(shell.ready());
        QCOMPARE(shell.homeController(), nullptr);
        QVERIFY(shell.handleBack());
    }

    // The profile button of a signed-in user names the profile in use and
    // shows its avatar; without one it falls back to the stored account.
    void profileFace_data()
    {
        QTest::addColumn<bool>("source");
        QTest::addColumn<bool>("active");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("avatarUrl");
        const QString avatar = QStringLiteral("https://media.test/a1.png");
        QTest::newRow("active profile") << true << true << QStringLiteral("نیلا") << avatar;
        QTest::newRow("no profile in use") << true << false << QStringLiteral("سارا") << QString();
        QTest::newRow("no profile session") << false << false << QStringLiteral("سارا") << QString();
    }
    void profileFace()
    {
        QFETCH(bool, source);
        QFETCH(bool, active);
        locator().remove<ActiveProfileSource>();
        if (source) {
            auto fixed = putSeam<ActiveProfileSource>(std::make_shared<FixedActiveProfile>());
            if (active) {
                V2Profile profile;
                profile.name = QStringLiteral("نیلا");
                profile.avatarUrl = QStringLiteral("https://media.test/a1.png");
                fixed->profile = profile;
            }
        }
        m_store->store().write(QStringLiteral("logined"), true);
        m_store->store().write(QStringLiteral("fullName"), QStringLiteral("سارا"));
        const QVariantMap face = HomeViewRules().profileFace();
        QTEST(face.value(QStringLiteral("title")).toString(), "title");
        QTEST(face.value(QStringLiteral("avatarUrl")).toString(), "avatarUrl");
    }

    // A signed-in user's push channels are refreshed; nobody signed in
    // registers the guest's public push instead.
    void pushRefreshFollowsTheSignIn_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("call");
        QTest::newRow("signed in") << true << QStringLiteral("user");
        QTest::newRow("guest") << false << QStringLiteral("guest");
    }
    void pushRefreshFollowsTheSignIn()
    {
        QFETCH(bool, signedIn);
        QFETCH(QString, call);
        auto push = putSeam<PushChannelRefresh>(std::make_shared<RecordingPushRefresh>());
        m_store->store().write(StoredKeys::logined, signedIn);
        HomeScreenController shell;
        if (!shell.ready())
            QVERIFY(QSignalSpy(&shell, &HomeScreenController::readyChanged).wait());
        QCOMPARE(push->calls, QStringList{call});
    }

    void back_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("leaves");
        QTest::newRow("search") << 6 << false;
        QTest::newRow("categories") << 4 << false;
        QTest::newRow("home") << 0 << true;
    }
    void back()
    {
        QFETCH(int, tab);
        QFETCH(bool, leaves);
        auto *tabs = new BottomAppBarController;
        ControllerRegistry::instance().put<BottomAppBarController>(tabs, false);
        tabs->selectTab(tab);
        HomeScreenController shell;
        shell.lookupControllers();
        QCOMPARE(shell.bottomController(), tabs);
        QCOMPARE(shell.handleBack(), leaves);
        QCOMPARE(tabs->selectedTab(), 0);
    }

    // The tab controller made while another page was open goes with that
    // page; the shell takes the next one, and its tabs still switch.
    void tabsOutliveTheirController()
    {
        HomeScreenController shell;
        shell.lookupControllers();
        QPointer<BottomAppBarController> first = shell.bottomController();
        QVERIFY(first);
        ControllerRegistry::instance().forceDelete<BottomAppBarController>();
        QVERIFY(!first);
        QTRY_VERIFY(shell.bottomController());
        QCOMPARE(shell.bottomController(), ControllerRegistry::instance().find<BottomAppBarController>());
        shell.bottomController()->selectTab(6);
        QCOMPARE(shell.bottomController()->selectedTab(), 6);
    }

    // Any stored value is handed to the title page opener and cleared; an
    // empty tag opens nothing.
    void pendingTitle_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("opens");
        QTest::newRow("a tag") << QVariant(QStringLiteral("golnar-ink-letters")) << true;
        QTest::newRow("empty text") << QVariant(QString()) << false;
        QTest::newRow("nothing") << QVariant() << false;
    }
    void pendingTitle()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, opens);
        if (stored.isValid())
            runTask(localStoreWrite(QStringLiteral("video_open"), stored));
        QVERIFY(localStoreRead(QStringLiteral("video_open")).isValid() == stored.isValid());
        runTask(HomeScreenController::openPendingTitle());
        if (opens)
            QVERIFY2(Router::instance().currentRoute().contains(QLatin1String("golnar-ink-letters"))
                         || Router::instance().currentEntry().value(QStringLiteral("arguments")).toMap().value(QStringLiteral("tag"))
                                == QStringLiteral("golnar-ink-letters"),
                     qPrintable(Router::instance().currentRoute()));
        else
            QCOMPARE(Router::instance().currentRoute(), QStringLiteral("/"));
        QVERIFY(!localStoreRead(QStringLiteral("video_open")).isValid());
    }
};

QTEST_MAIN(TestHomeViews)
#include "tst_home_views.moc"
