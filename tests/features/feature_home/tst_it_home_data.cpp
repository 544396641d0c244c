/*
 * Runs the home page's loading code for real against a sandbox server: a test scripts the answer
 * for a path, starts a load, then checks the resulting rows and the requests the sandbox logged.
 * Each test begins with the start-up done, the v2 API on and no prefetched layout; tests of the
 * legacy API switch over before their first load. Stored profile id, content flags and environment
 * addresses are shared state, so they are written before the call that should see them. Work that
 * a load leaves running after its own task ends is polled for instead of awaited.
 */
#include "app/core/api/lunaveo_api_client.h"
#include "app/core/api/v2_layout_service.h"
#include "app/core/config/app_channel_config.h"
#include "app/core/services/api_failover_service.h"
#include "app/core/services/app_startup.h"
#include "app/core/services/local_store.h"
#include "app/core/services/splash_bootstrap_service.h"
#include "app/core/services/stored_keys.h"
#include "app/features/feature_home/data/home_data_getter.h"
#include "app/core/services/home_layout_cache.h"
#include "app/features/feature_home/domain/home_catagory_use_case.h"
#include "app/features/feature_home/presentation/home_page_controller.h"
#include "platform/dotenv.h"
#include "platform/key_value_store.h"
#include "tests/support/client_tap.h"
#include "tests/support/sandbox_session.h"
#include "tests/support/test_services.h"
#include "toolkit/controller_registry.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>
#include <QUrlQuery>

#include <memory>

namespace {
// Paths as the sandbox logs them, used both to script answers and to count requests. The API
// client itself takes paths without the /api prefix, as in the get() of /continue-watching further
// down.
const QString kHomeScript = QStringLiteral("/v10/orvanta/home.php");
const QString kLayout = QStringLiteral("/api/layouts/home");
const QString kContinue = QStringLiteral("/api/continue-watching");
const QString kGenres = QStringLiteral("/api/genres");

// Looked up on each call, so a test gets whatever the locator holds at that moment.
HomeCatagoryUseCase &useCase() { return locator().get<HomeCatagoryUseCase>(); }

// A successful layout of one grid row with one card. The title is the marker: finding it among the
// page's rows later tells that this layout is on screen and not one from the server.
HomeCatagory markedLayout(const QString &title)
{
    HomeItemData item;
    item.id = QStringLiteral("mv_x");
    item.title = QStringLiteral("کارت");
    HomeCatagoryItemModel row(QList<HomeItemData>{item}, title, HomeViewName::grid);
    HomeCatagoryData page;
    page.rows = QList<HomeCatagoryItemModel>{row};
    HomeCatagory home;
    home.status = QStringLiteral("success");
    home.data = page;
    return home;
}

QStringList rowTitles(const QList<HomeCatagoryItemModel> &rows)
{
    QStringList titles;
    // A row without a title adds an empty string, so the list keeps one entry per row and
    // positions still match.
    for (const HomeCatagoryItemModel &row : rows)
        titles << row.title.value_or(QString());
    return titles;
}

// Each row's title and card ids: what survives the cache's JSON form.
QStringList signatureOf(const QList<HomeCatagoryItemModel> &rows)
{
    QStringList out;
    for (const HomeCatagoryItemModel &row : rows) {
        QStringList ids;
        // Missing items count as no cards. A row "A" with cards m1 and m2 gives "A|m1,m2", and one
        // without items gives "A|", so two layouts compare equal only with the same titles and
        // cards in the same order.
        for (const HomeItemData &item : row.items.value_or(QList<HomeItemData>()))
            ids << item.id.value_or(QString());
        out << row.title.value_or(QString()) + QLatin1Char('|') + ids.join(QLatin1Char(','));
    }
    return out;
}

// The current profile's home with its continue watching, as the layout
// service answers it now.
QList<HomeCatagoryItemModel> profileHomeRows()
{
    // This sends requests of its own on each call. Take request counts before calling it, or read
    // a new starting count afterwards.
    const std::optional<HomeCatagory> layout = runTask(locator().get<V2LayoutService>().fetchProfileHome());
    if (!layout || !layout->data || !layout->data->rows)
        return {};
    return *layout->data->rows;
}

// The home script's POST requests (the reachability probe GETs it too).
int homePosts()
{
    int count = 0;
    for (const QJsonValue &entry : Sandbox::instance().requests(0, QStringLiteral("/v10/orvanta/home.php"))) {
        if (entry.toObject().value(QStringLiteral("method")).toString() == QLatin1String("POST"))
            ++count;
    }
    return count;
}

// The same filter as homePosts(), in the order of the log, so first() is the earliest POST and
// last() the latest. Read them after a load has finished, since both need a non-empty list.
QList<QJsonObject> homePostQueries()
{
    QList<QJsonObject> queries;
    for (const QJsonValue &entry : Sandbox::instance().requests(0, QStringLiteral("/v10/orvanta/home.php"))) {
        if (entry.toObject().value(QStringLiteral("method")).toString() == QLatin1String("POST"))
            queries << queryOf(entry.toObject());
    }
    return queries;
}

// "path?key=value" of the catalogue requests, in order.
QStringList catalogueRequests()
{
    QStringList out;
    for (const QJsonValue &entry : Sandbox::instance().requests(0)) {
        const QJsonObject request = entry.toObject();
        const QString path = request.value(QStringLiteral("path")).toString();
        // Exact matches, so the layout, genre and continue-watching requests that run alongside
        // stay out of the list.
        if (path != QLatin1String("/api/movies") && path != QLatin1String("/api/series")
            && path != QLatin1String("/api/movies/browse") && path != QLatin1String("/api/series/browse"))
            continue;
        const QJsonObject query = queryOf(request);
        // Browse requests are told apart by genre and the plain lists by page. Going through
        // QVariant gives the same text whether the value was logged as a number or a string, so
        // page 1 on the movie list reads "/api/movies?page=1".
        const QString key = path.endsWith(QLatin1String("browse")) ? QStringLiteral("genre") : QStringLiteral("page");
        out << path + QLatin1Char('?') + key + QLatin1Char('=') + query.value(key).toVariant().toString();
    }
    return out;
}
} // namespace

// The home's data road against the sandbox: the repository's retries, the
// configuration race and the home controller's loads in both server
// generations.
class TestItHomeData : public QObject
{
    Q_OBJECT

    SandboxApi api;
    // Empty until a test first calls home(), and dropped again in cleanup(), so no paging or rows
    // carry over to the next test.
    std::unique_ptr<HomePageController> m_home;

    const Sandbox &sandbox() const { return Sandbox::instance(); }

    // Builds the controller on first use, with a wide window set before any load. It does not call
    // onInit(); a test that wants the cached layout painted has to do that itself.
    HomePageController &home()
    {
        if (!m_home) {
            m_home = std::make_unique<HomePageController>(locator().getShared<HomeCatagoryUseCase>());
            m_home->setWindowWidth(1280);
        }
        return *m_home;
    }

    void answer(const QString &path, QJsonObject with)
    {
        with.insert(QStringLiteral("path"), path);
        sandbox().setAnswer(with);
    }

    // Changes just the stored id. The tests that switch profiles call reloadForProfile()
    // afterwards to make the page follow, and cache reads and writes after this line go to the new
    // profile.
    void setProfile(const QString &profileId)
    {
        KeyValueStore::instance().write(StoredKeys::v2ProfileId, profileId);
    }

private Q_SLOTS:
    // A failure here makes Qt Test skip the test functions, so a sandbox that did not start is
    // reported once with its own error text.
    void initTestCase() { QVERIFY2(api.sandbox().isRunning(), qPrintable(api.sandbox().error())); }
    void init()
    {
        api.start();
        // Legacy while the start-up runs: no warm-up prefetches a layout.
        api.useLegacyApi(true);
        useScriptedStartup();
        runTask(locator().get<AppStartup>().ensure());
        KeyValueStore::instance().write(StoredKeys::authorized, true);
        KeyValueStore::instance().write(StoredKeys::logined, true);
        // A layout left parked would be adopted in place of the first layout request and would put
        // the request counts off by one. It is cleared before v2 is switched on.
        clearPrefetchedHomeLayout();
        api.useLegacyApi(false);
        // Every configuration URL on the sandbox.
        DotEnv::instance().set(QStringLiteral("CONFIG_CDN_URL"), sandbox().url() + QStringLiteral("/config/config.json"));
    }
    void cleanup()
    {
        // Controllers go first, both the registered one and the fixture's own, so that none is
        // left when the session they send through is stopped.
        ControllerRegistry::instance().clear();
        m_home.reset();
        api.stop();
    }

    // --- The repository -------------------------------------------------------

    // Two retries in the whole run: three 500s fail the first call with the
    // third answer's message; the next failing call fails at once.
    void legacyRetriesAreSpentOncePerRun()
    {
        api.useLegacyApi(true);
        answer(kHomeScript, {{"status", 500}});
        const DataState<HomeCatagory> first = runTask(useCase().getHomeData(HomeRequestParams()));
        QVERIFY(first.isFailed());
        QCOMPARE(homePosts(), 3);
        const DataState<HomeCatagory> second = runTask(useCase().getHomeData(HomeRequestParams()));
        QVERIFY(second.isFailed());
        QCOMPARE(failureOf(second), failureOf(first));
        // The count covers both calls: one try and two retries, then a single try. Retries granted
        // afresh for each call would give 6.
        QCOMPARE(homePosts(), 4);
    }

    // Neither is retried by the repository.
    void legacyFailuresAreAnswersNeverThrown_data()
    {
        QTest::addColumn<QJsonObject>("scripted");
        QTest::newRow("503") << QJsonObject{{"status", 503}};
        QTest::newRow("dropped connection") << QJsonObject{{"drop", true}};
    }
    void legacyFailuresAreAnswersNeverThrown()
    {
        QFETCH(QJsonObject, scripted);
        api.useLegacyApi(true);
        answer(kHomeScript, scripted);
        // The optional keeps the result outside the macro's own scope, so the checks below can
        // still read it.
        std::optional<DataState<HomeCatagory>> result;
        QVERIFY_THROWS_NO_EXCEPTION(result.emplace(runTask(useCase().getHomeData(HomeRequestParams()))));
        QVERIFY(result->isFailed());
        QVERIFY(!failureOf(*result).isEmpty());
        // The count stays at 0 here, whereas a 500 uses the retries up. The cast is unchecked and
        // relies on the locator holding this implementation.
        QCOMPARE(static_cast<HomeCategoryRepositoryImpl &>(locator().get<HomeCategoryRepository>()).retryCount(), 0);
    }

    void legacyHomeAndArtists()
    {
        api.useLegacyApi(true);
        HomeRequestParams params;
        params.amount = QStringLiteral("10");
        params.page = QStringLiteral("0");
        params.matureAllowed = QStringLiteral("1");
        const DataState<HomeCatagory> home = runTask(useCase().getHomeData(params));
        QVERIFY2(home.isSuccess(), qPrintable(failureOf(home)));
        QCOMPARE(home.value().data->rows->first().viewName, HomeViewName::carouselSlider);

        // The caller gives the page alone; the type "suggestion" and the limit of 20 are added on
        // the way and show up in the logged query.
        const DataState<QList<ArtistItemData>> artists = runTask(useCase().getArtistSuggestions(0));
        QVERIFY2(artists.isSuccess(), qPrintable(failureOf(artists)));
        QCOMPARE(artists.value().size(), 3);
        const QJsonObject query = queryOf(api.requests(QStringLiteral("/v10/orvanta/artist.php")).first().toObject());
        QCOMPARE(query.value("mtype").toString(), QStringLiteral("suggestion"));
        QCOMPARE(query.value("limit").toVariant().toString(), QStringLiteral("20"));
        QCOMPARE(query.value("page").toVariant().toString(), QStringLiteral("0"));
    }

    // --- The configuration race --------------------------------------------------

    // A document whose base is not http loses to a usable one; a missing one
    // counts as a failure.
    void usableConfigurationWins()
    {
        auto &env = DotEnv::instance();
        env.set(QStringLiteral("CONFIG_URL"), sandbox().url() + QStringLiteral("/config/config.json"));
        env.set(QStringLiteral("CONFIG_BOOTSTRAP_URLS"), sandbox().url() + QStringLiteral("/config/missing.json"));
        env.set(QStringLiteral("CONFIG_CDN_URL"), sandbox().url() + QStringLiteral("/config/config.v2.txt"));
        // Two of the three sources are made unusable, one by its ftp base and one by a 404. The
        // CDN address gets no scripted answer, so its document has to win no matter which source
        // answers first.
        answer(QStringLiteral("/config/config.json"),
               {{"json", QJsonObject{{"config", QJsonObject{{"baseUrl", "ftp://files.test"}, {"fileUrl", ""}}}}}});
        answer(QStringLiteral("/config/missing.json"), {{"status", 404}});
        const DataState<QString> config = runTask(useCase().fetchConfig());
        QVERIFY2(config.isSuccess(), qPrintable(failureOf(config)));
        QVERIFY(HomeDataGetter::isUsableConfig(config.value()));
        QVERIFY(config.value().contains(QStringLiteral("http")));
    }

    void allSourcesFailingIsADataFailed()
    {
        auto &env = DotEnv::instance();
        env.set(QStringLiteral("CONFIG_URL"), sandbox().url() + QStringLiteral("/config/config.json"));
        env.set(QStringLiteral("CONFIG_CDN_URL"), sandbox().url() + QStringLiteral("/config/config.v2.txt"));
        // One wildcard fails both addresses set above. The expected text is the getter's joint
        // message, not the error of a single source.
        answer(QStringLiteral("/config/*"), {{"status", 404}});
        const DataState<QString> config = runTask(useCase().fetchConfig());
        QCOMPARE(failureOf(config), HomeDataGetter::allConfigSourcesFailedMessage());
    }

    // --- The v2 home ----------------------------------------------------------------

    // Cache first (before any request), then the fresh layout adopted and
    // cached, then the profile's layout with continue watching and the chips.
    void cacheThenNetworkThenProfilePhase()
    {
        api.signIn(QStringLiteral("pf_1001"));
        runTask(HomeLayoutCache::write(markedLayout(QStringLiteral("از حافظه"))));
        // Nothing is awaited between onInit() and the checks below, so the cached row has to be
        // painted before onInit() returns.
        home().onInit();
        QCOMPARE(home().status(), PageStatus::success);
        QCOMPARE(rowTitles(home().rows()), QStringList{QStringLiteral("از حافظه")});
        QVERIFY(api.apiRequests().isEmpty());

        runTask(home().getHomeData(false));
        QCOMPARE(home().status(), PageStatus::success);
        QVERIFY(!rowTitles(home().rows()).contains(QStringLiteral("از حافظه")));
        // The awaited load ends before the profile phase does, so the continue-watching request
        // and the chips are polled for.
        QTRY_COMPARE(int(api.requests(kContinue).size()), 1);
        QTRY_VERIFY(!home().genreChips().isEmpty());
        // One plain layout request and one for the profile. The count comes before
        // profileHomeRows() below, which would add to it.
        QCOMPARE(int(api.requests(kLayout).size()), 2);
        QTRY_COMPARE(signatureOf(rowsOfCache()), signatureOf(home().rows()));
        QCOMPARE(signatureOf(home().rows()), signatureOf(profileHomeRows()));
    }

    // A prefetch of the same key is adopted without the plain layout request.
    void prefetchOfTheSameKeyIsAdopted()
    {
        // Signing in comes before parking, so the prefetch and the load see the same profile.
        api.signIn(QStringLiteral("pf_1001"));
        SplashBootstrapService::parkPrefetchedHomeLayout(markedLayout(QStringLiteral("از پیش")));
        runTask(home().getHomeData(false));
        QCOMPARE(home().status(), PageStatus::success);
        QTRY_COMPARE(int(api.requests(kContinue).size()), 1);
        // The one layout request left is the profile phase's; without the adopted prefetch there
        // would be two. The marker title then goes away once the profile's rows replace it.
        QCOMPARE(int(api.requests(kLayout).size()), 1);
        QTRY_VERIFY(!rowTitles(home().rows()).contains(QStringLiteral("از پیش")));
    }

    // Without chips, movies and series take turns while one page number runs on across both:
    // movies 1, series 2, movies 3. With chips, a content type goes through both genres before the
    // other type has its turn, and the fifth request shows the rotation starting over.
    void loadMoreRotation_data()
    {
        QTest::addColumn<QJsonArray>("genres");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("no chips") << QJsonArray{}
                                  << QStringList{"/api/movies?page=1", "/api/series?page=2", "/api/movies?page=3"};
        const QJsonArray chips{QJsonObject{{"slug", "drama"}, {"title", "درام"}},
                               QJsonObject{{"slug", "family"}, {"title", "خانوادگی"}}};
        QTest::newRow("chips A and B") << chips
                                       << QStringList{"/api/movies/browse?genre=drama", "/api/movies/browse?genre=family",
                                                      "/api/series/browse?genre=drama", "/api/series/browse?genre=family",
                                                      "/api/movies/browse?genre=drama"};
    }
    void loadMoreRotation()
    {
        QFETCH(QJsonArray, genres);
        QFETCH(QStringList, expected);
        // The chips decide which paths are asked, so their answer is scripted before home()
        // creates the controller.
        answer(kGenres, {{"json", genres}});
        home().adoptLayout(markedLayout(QStringLiteral("سطر اول")));
        // A single load-more may send several requests, so the loop stops once enough are logged
        // and the comparison cuts off the surplus. Four rounds is the limit, so a load that sends
        // nothing fails the comparison instead of looping on.
        for (int i = 0; i < 4 && catalogueRequests().size() < expected.size(); ++i)
            runTask(home().getHomeData(true));
        QCOMPARE(catalogueRequests().mid(0, expected.size()), expected);
    }

    // Twelve attempts that bring nothing new stop the load-more until a reset.
    void twelveEmptyAttemptsStopLoadMore()
    {
        // With no chips, an attempt is one request to a plain list, and both lists answer with no
        // items. The one load-more below therefore goes on by itself until 12 requests are logged.
        answer(kGenres, {{"json", QJsonArray{}}});
        answer(QStringLiteral("/api/movies"), {{"json", QJsonObject{{"items", QJsonArray{}}}}});
        answer(QStringLiteral("/api/series"), {{"json", QJsonObject{{"items", QJsonArray{}}}}});
        home().adoptLayout(markedLayout(QStringLiteral("سطر اول")));
        runTask(home().getHomeData(true));
        QCOMPARE(int(catalogueRequests().size()), 12);
        QVERIFY(!home().hasMoreSections);
        QVERIFY(!home().canLoadMore());
        // Once stopped, a further call sends nothing and the count stays at 12. resetPaging() then
        // opens the load-more again at once, without a request.
        runTask(home().getHomeData(true));
        QCOMPARE(int(catalogueRequests().size()), 12);
        home().resetPaging();
        QVERIFY(home().canLoadMore());
    }

    // The profile switch keeps the cache and paints the new profile's cached
    // layout at once.
    void reloadForProfilePaintsTheNewProfilesCache()
    {
        api.signIn(QStringLiteral("pf_1001"));
        setProfile(QStringLiteral("pf_1002"));
        // The cache is written for the profile stored at that moment, so the id is switched to
        // pf_1002 just for this write and then back for the first profile's load.
        runTask(HomeLayoutCache::write(markedLayout(QStringLiteral("بردیا"))));
        setProfile(QStringLiteral("pf_1001"));
        runTask(home().getHomeData(false));
        setProfile(QStringLiteral("pf_1002"));
        // A QCoro task starts running when it is called, so the two checks below see what
        // reloadForProfile() did before its first wait. Awaiting it here would let the network's
        // rows replace the cached ones first.
        QCoro::Task<> reload = home().reloadForProfile();
        QCOMPARE(home().status(), PageStatus::success);
        QCOMPARE(rowTitles(home().rows()), QStringList{QStringLiteral("بردیا")});
        // The reload is finished before the test ends, so it does not run on into cleanup().
        runTask(std::move(reload));
        QVERIFY(HomeLayoutCache::read());
    }

    // A profile layout for A that comes back after the switch to B is
    // neither shown nor cached under B.
    void lateProfileLayoutOfTheLastProfileIsDropped()
    {
        api.signIn(QStringLiteral("pf_1001"));
        const QList<HomeCatagoryItemModel> adultRows = profileHomeRows();
        // With no rows here, the inequality checks at the end would prove nothing.
        QVERIFY(!adultRows.isEmpty());
        const HttpResponse entries = runTask(locator().get<LunaveoApiClient>().get(
            QStringLiteral("/continue-watching"), QVariantMap{{QStringLiteral("profile_id"), QStringLiteral("pf_1001")}}));
        // The first profile's real entries are sent back late, and just once: the next
        // continue-watching request takes 1.5 seconds, and the one after the switch is answered as
        // usual.
        answer(kContinue, {{"delay_ms", 1500}, {"times", 1}, {"json", QJsonValue::fromVariant(entries.data)}});
        // The setup above has already asked for continue watching, so the wait below counts from
        // here.
        const int asked = int(api.requests(kContinue).size());
        const auto tap = ClientTap::on(locator().get<LunaveoApiClient>().httpClient());

        runTask(home().getHomeData(false));
        // The switch must wait until the first profile's request has reached the sandbox.
        // Switching sooner could hand the delayed answer to the new profile's request.
        QTRY_COMPARE(int(api.requests(kContinue).size()), asked + 1);
        setProfile(QStringLiteral("pf_1003"));
        runTask(home().reloadForProfile());
        // The late answer for the first profile has reached the client.
        QTRY_COMPARE_WITH_TIMEOUT(tap->received(kContinue, QStringLiteral("profile_id=pf_1001")), 1, 10000);
        // These checks count for something only after the late answer has arrived; before that,
        // the old rows would be absent anyway.
        QVERIFY(!home().rows().isEmpty());
        QVERIFY(signatureOf(home().rows()) != signatureOf(adultRows));
        QVERIFY(signatureOf(rowsOfCache()) != signatureOf(adultRows));
    }

    // The mature-content change clears the cache and asks with the other flag.
    void reloadAfterMatureChange()
    {
        KeyValueStore::instance().write(QStringLiteral("show_mature_content"), true);
        runTask(home().getHomeData(false));
        QCOMPARE(queryOf(api.requests(kLayout).last().toObject()).value("mature_allowed").toString(), QStringLiteral("1"));
        QVERIFY(HomeLayoutCache::read());
        KeyValueStore::instance().write(QStringLiteral("show_mature_content"), false);
        // The marked layout is stored after the flag has changed, so a reload that still painted
        // from the cache would show its title.
        runTask(HomeLayoutCache::write(markedLayout(QStringLiteral("قدیمی"))));
        home().setSelectedGenreSlug(QStringLiteral("drama"));
        runTask(home().reloadAfterMatureChange());
        QCOMPARE(queryOf(api.requests(kLayout).last().toObject()).value("mature_allowed").toString(), QStringLiteral("0"));
        QVERIFY(home().selectedGenreSlug().isEmpty());
        QVERIFY(!rowTitles(home().rows()).contains(QStringLiteral("قدیمی")));
    }

    // A changed channel header reloads the registered home.
    void changedChannelReloadsTheHome()
    {
        // The reload finds its page through the registry, which home() does not use, so this test
        // makes its own controller and leaves it to the registry, cleared in cleanup().
        auto *controller = new HomePageController(locator().getShared<HomeCatagoryUseCase>());
        controller->setWindowWidth(1280);
        ControllerRegistry::instance().put<HomePageController>(controller, true);
        locator().put<AppChannelConfig>(std::make_shared<AppChannelConfig>(QStringLiteral("store")));
        ApiFailoverService &failover = locator().get<ApiFailoverService>();
        // The first call settles the "store" channel before the count is taken. The stored runtime
        // channel "full" then makes the second call see a change, which has to cause exactly one
        // more layout request.
        runTask(failover.applyAppChannel());
        const int before = int(api.requests(kLayout).size());
        KeyValueStore::instance().write(QStringLiteral("store_access_runtime_channel"), QStringLiteral("full"));
        runTask(failover.applyAppChannel());
        QCOMPARE(int(api.requests(kLayout).size()), before + 1);
        QCOMPARE(controller->status(), PageStatus::success);
    }

    // --- The legacy home -----------------------------------------------------------

    void legacyPagesAndBanners()
    {
        api.useLegacyApi(true);
        // Replaces the 1280 set by home() before anything is loaded, so the first request already
        // goes out for the narrow window.
        home().setWindowWidth(500);
        runTask(home().refreshAll());
        const QJsonObject first = homePostQueries().first();
        QCOMPARE(first.value("amount").toVariant().toString(), QStringLiteral("10"));
        QCOMPARE(first.value("page").toVariant().toString(), QStringLiteral("0"));
        QCOMPARE(home().status(), PageStatus::success);
        QVERIFY(rowTitles(home().rows()).contains(QStringLiteral("banner")));

        // The load-more asks for page 1 after the refresh took page 0, and both titles checked
        // below must be among the rows afterwards.
        runTask(home().getHomeData(true, true));
        QCOMPARE(homePostQueries().last().value("page").toVariant().toString(),
                 QStringLiteral("1"));
        QVERIFY(rowTitles(home().rows()).contains(QStringLiteral("کلاسیک‌ها")));
        QVERIFY(rowTitles(home().rows()).contains(QStringLiteral("تازه‌ها")));
        // The artists arrive outside the awaited load, so their number is polled for.
        QTRY_COMPARE(int(home().artists().size()), 3);
    }

    // With every base down the page ends in its error state and the
    // configuration is fetched again.
    void legacyEveryBaseDown()
    {
        api.useLegacyApi(true);
        // Set before the load so that the renewed configuration fetch shows up in the log under a
        // known path. That fetch is not part of the awaited load, hence the polling at the end.
        DotEnv::instance().set(QStringLiteral("CONFIG_URL"), sandbox().url() + QStringLiteral("/config/config.json"));
        answer(kHomeScript, {{"drop", true}});
        runTask(home().getHomeData(false));
        QCOMPARE(home().status(), PageStatus::error);
        QTRY_VERIFY(!api.requests(QStringLiteral("/config/config.json")).isEmpty());
    }

private:
    // Reads the cache of the profile stored now. A missing cache, missing data and missing rows
    // all give an empty list, so a caller that must tell them apart checks HomeLayoutCache::read()
    // itself.
    static QList<HomeCatagoryItemModel> rowsOfCache()
    {
        const std::optional<HomeCatagory> cached = HomeLayoutCache::read();
        if (!cached || !cached->data || !cached->data->rows)
            return {};
        return *cached->data->rows;
    }
};

// Runs on a QCoreApplication without a GUI: the controller is tested through its state, with no
// view attached.
QTEST_GUILESS_MAIN(TestItHomeData)
#include "tst_it_home_data.moc"
