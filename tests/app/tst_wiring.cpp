/*
 * Runs the app's own service set-up once, against an in-memory store, and then asks the service
 * and controller registries what it left behind. initTestCase() does all the filling; the tests
 * after it look things up in that shared result, so they build on one set-up and not on one
 * another. Seams are checked from two sides: a list of names and probes is compared with the
 * registry, and the same names are compared with the declarations found by scanning the header
 * sources on disk. The remaining tests look for concrete services, for the links of the feature
 * chains and for two controllers.
 */
#include "app/features/feature_artist/data/artist_getter.h"
#include "app/features/feature_artist/domain/artist_page_use_cases.h"
#include "app/features/feature_artist/presentation/artist_list_controller.h"
#include "app/features/feature_home/data/home_data_getter.h"
#include "app/features/feature_home/domain/home_catagory_use_case.h"
#include "app/features/feature_home/presentation/home_page_controller.h"
#include "app/features/feature_search/data/data_source/search_data_getter.h"
#include "app/features/feature_search/domain/search_use_case.h"
#include "app/features/feature_search/presentation/search_page_controller.h"
#include "app/features/feature_support/data/support_api_provider.h"
#include "app/features/feature_support/domain/support_use_case.h"
#include "app/core/api/lunaveo_api_client.h"
#include "app/core/api/v2_ai_assistant_service.h"
#include "app/core/api/v2_analytics_service.h"
#include "app/core/api/v2_auth_service.h"
#include "app/core/api/v2_browse_service.h"
#include "app/core/api/v2_catalog_service.h"
#include "app/core/api/v2_layout_service.h"
#include "app/core/api/v2_lists_service.h"
#include "app/core/api/v2_playback_service.h"
#include "app/core/api/v2_plans_service.h"
#include "app/core/api/v2_profiles_service.h"
#include "app/core/api/v2_search_service.h"
#include "app/core/api/v2_watch_party_service.h"
#include "app/core/api/v2_session.h"
#include "app/core/api/v2_token_refresh.h"
#include "app/core_services.h"
#include "app/core/services/secure_api_service.h"
#include "app/core/services/secure_storage_service.h"
#include "app/core/services/user_session_service.h"
#include "app/core/services/seams_genres.h"
#include "app/core/services/seams_home.h"
#include "app/core/services/seams_messages.h"
#include "app/core/services/seams_notifications.h"
#include "app/core/services/seams_payments.h"
#include "app/core/services/seams_player.h"
#include "app/core/services/seams_profile.h"
#include "app/core/services/seams_search.h"
#include "app/core/services/seams_server.h"
#include "app/core/services/seams_session.h"
#include "app/core/services/seams_startup.h"
#include "app/core/services/seams_support.h"
#include "app/core/services/seams_title.h"
#include "app/core/services/seams_watch_party.h"
#include "app/locator.h"
#include "platform/key_value_store.h"
#include "tests/support/run_task.h"
#include "toolkit/controller_registry.h"
#include "toolkit/service_registry.h"
#include "test_paths.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <functional>

namespace {
// Pairs a seam's name with a type-erased probe, so that seams of unrelated types fit in one QList.
// The probe asks the registry when it is called, not when the list is built.
struct Seam
{
    // Not owned: it points at the seam type's own static text, so copying a Seam copies just the
    // pointer.
    const char *name;
    std::function<bool()> registered;
};

// The lambda captures nothing, because T is fixed when the template is instantiated. A type
// without a static seamName does not compile here.
template<typename T>
Seam seam()
{
    return Seam{T::seamName, [] { return locator().isRegistered<T>(); }};
}

// What the app registers today. A part that lands moves its seams from
// `waiting` to here.
QList<Seam> registeredSeams()
{
    // The order of the entries has no effect, since everySeamIsListed() sorts the names before
    // comparing. A repeated entry does matter and fails there.
    return {
        seam<StartupBodySteps>(),  seam<GlobalControllers>(), seam<HomeLayoutPrefetch>(), seam<ApiBaseBootstrap>(),
        seam<V2ClientRebase>(),    seam<LegacyClientRebase>(), seam<RequestFailover>(),
        seam<SessionPresence>(),   seam<SessionRestore>(),     seam<SubscriptionSource>(),
        seam<LegacyDeviceAuthorization>(), seam<UrlLauncher>(), seam<HomeLayoutSource>(),
        seam<AppOpenedTracking>(), seam<ReviewPromptStart>(), seam<PremiumAdsSync>(), seam<AdsInit>(),
        seam<RecordDatabase>(),    seam<LocalTables>(),       seam<UserMessages>(),
        seam<DialogPresenter>(),   seam<StoreAccessGate>(),   seam<UpdateGate>(),
        seam<StoreAccessFullResolution>(), seam<ProfileCheck>(),
        seam<MatureContentPull>(), seam<LegacySignInProfile>(), seam<ProfilePinPage>(), seam<ActiveProfileSource>(),
        seam<ProfileSetupResume>(), seam<PendingSignInMark>(), seam<DemoPhoneMark>(),
        seam<TitleLoadByTag>(),    seam<TitlePlayback>(),    seam<TitleMarkToggles>(), seam<IpLocationLookup>(),   seam<DetailPageSync>(),
        seam<BoundContentReload>(), seam<SavedRowsRefresh>(),  seam<HomeNewsBadge>(),
        seam<HomeContentReload>(), seam<WatchPartyBannerReload>(), seam<HomeTabSelection>(),
        seam<SubtitleFilterSync>(), seam<SearchBootstrap>(), seam<SearchBootstrapReload>(), seam<SearchInputSource>(),
        seam<PlayerSettingsPanel>(), seam<PlayerAdView>(), seam<PlayerInlineView>(), seam<AiQuotaRefresh>(),
        seam<SupportSocketRebase>(), seam<SupportPageOpener>(), seam<SupportChatRefresh>(), seam<ImageRequestHeaders>(),
        seam<DownloaderSetup>(), seam<DownloadEntryLookup>(), seam<HomeLocalListsReload>(),
        seam<LegacyAccountLogin>(), seam<PaymentReturnLinks>(), seam<CreditBalanceRefresh>(), seam<GenreNavigation>(),
        seam<AccountPageRefresh>(), seam<CategoriesLayoutMapping>(), seam<CategoriesOpenGenre>(), seam<PlayListSeasons>(),
        seam<HomeClassicRowViews>(), seam<LegacyHomeGenres>(),
        seam<NotificationBootstrap>(), seam<PushChannelRefresh>(), seam<NotificationTokenSync>(),
        seam<PushSignOut>(), seam<NotifierReadiness>(),
        seam<NotificationActionRouting>(), seam<NewsListReload>(), seam<NewsPageOpener>(), seam<MqttChannelSwitch>(),
        seam<GoogleSignInRedirect>(),
        seam<PartySocketRebase>(), seam<HomeDataRefresh>(), seam<AccountProfileNotice>(),
        seam<WatchPartyPlayback>(), seam<WatchPartyStreamSwap>(), seam<PartyPlayerControls>(),
        seam<WatchPartyHomeEntry>(), seam<WatchPartyEntrySheet>(), seam<WatchPartyLinkJoin>(),
        seam<WatchPartyReactionRemoteBridge>(), seam<WatchPartyVoice>(), seam<PlayerPartyOverlayView>(),
    };
}

// Seams whose part is not built yet; the callers take their fail-open road.
QList<Seam> waitingSeams()
{
    // An empty list is a valid state: seams_data() then adds no rows that expect false, and
    // everySeamIsListed() works from the registered list alone.
    return {};
}
} // namespace

// The production wiring: the core services and the registry's set-up, as
// the app runs them, against one explicit list of seams.
class TestWiring : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // The store is switched to memory before any service is registered, so set-up code that
        // touches it meets this one and not data kept from an earlier run.
        KeyValueStore::instance().resetForTest();
        KeyValueStore::instance().initInMemory();
        // Both registries are shared by the whole process. Emptying them first means that whatever
        // the tests find was put there by the two calls below.
        ControllerRegistry::instance().clear();
        locator().reset();
        // The core services go in first and setupLocator() builds on them. It returns a task, and
        // runTask() drives that to its end, so no test looks at a half-filled registry.
        registerCoreServices(locator());
        runTask(setupLocator());
    }

    void seams_data()
    {
        // Qt calls this after initTestCase(), so the probes can run while the rows are made. Each
        // row carries the finished answer as a bool, and seams() compares two values without
        // touching the registry.
        QTest::addColumn<bool>("expected");
        QTest::addColumn<bool>("actual");
        for (const Seam &s : registeredSeams())
            QTest::newRow(s.name) << true << s.registered();
        for (const Seam &s : waitingSeams())
            QTest::newRow(s.name) << false << s.registered();
    }
    void seams()
    {
        QFETCH(bool, expected);
        QFETCH(bool, actual);
        // The text is read on a mismatch, so `expected` alone selects it: true means the seam is
        // missing, false means a waiting seam has turned up.
        QVERIFY2(actual == expected, expected ? "the app no longer registers this seam"
                                              : "registered now: move it to the registered list");
    }

    // Every seam declared in the seam headers (app/core/services/seams*.h) is
    // in one of the two lists, once.
    void everySeamIsListed()
    {
        QStringList listed;
        for (const Seam &s : registeredSeams() + waitingSeams())
            listed << QString::fromLatin1(s.name);
        // The set drops repeats, so a name listed twice among three entries gives 3 against 2 and
        // fails here, before the headers are read.
        QCOMPARE(listed.size(), int(QSet<QString>(listed.begin(), listed.end()).size()));

        // The source folder is a string literal fixed when the test is compiled, so the source
        // tree must still be at that path when the test runs.
        const QDir services(QStringLiteral(LUNAVEO_SOURCE_DIR "/app/core/services"));
        QStringList declared;
        // This is a plain text match, not parsing: one space on each side of the equals sign and a
        // name of word characters. A declaration laid out differently is not found, and its listed
        // name then has no partner; one inside a comment is counted.
        static const QRegularExpression name(QStringLiteral("seamName = \"(\\w+)\""));
        for (const QString &file : services.entryList({QStringLiteral("seams*.h")}, QDir::Files)) {
            QFile header(services.filePath(file));
            // QVERIFY leaves the test on failure, so a header that cannot be opened is reported as
            // such and is not taken for one without seams.
            QVERIFY(header.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(header.readAll());
            for (auto it = name.globalMatch(text); it.hasNext();)
                declared << it.next().captured(1);
        }
        // The list of declarations keeps its repeats, so a name declared in two headers also
        // fails: it is listed once but declared twice.
        listed.sort();
        declared.sort();
        QCOMPARE(listed, declared);
    }

    // The services every part uses are in the registry.
    void coreServices()
    {
        QVERIFY(locator().isRegistered<SecureStorageService>());
        QVERIFY(locator().isRegistered<V2Session>());
        QVERIFY(locator().isRegistered<V2TokenRefresh>());
        QVERIFY(locator().isRegistered<LunaveoApiClient>());
        QVERIFY(locator().isRegistered<SecureApiService>());
        QVERIFY(locator().isRegistered<UserSessionService>());
        QVERIFY(locator().isRegistered<V2AuthService>());
        QVERIFY(locator().isRegistered<V2LayoutService>());
        QVERIFY(locator().isRegistered<V2CatalogService>());
        QVERIFY(locator().isRegistered<V2PlaybackService>());
        QVERIFY(locator().isRegistered<V2AnalyticsService>());
        // The session answers for SessionPresence as itself.
        QCOMPARE(static_cast<SessionPresence *>(&locator().get<V2Session>()), &locator().get<SessionPresence>());
    }

    // The service classes of the backend areas are single instances in the
    // registry.
    void areaServices()
    {
        QVERIFY(locator().isRegistered<V2ProfilesService>());
        QVERIFY(locator().isRegistered<V2TvService>());
        QVERIFY(locator().isRegistered<V2PlansService>());
        QVERIFY(locator().isRegistered<V2NotificationPreferencesService>());
        QVERIFY(locator().isRegistered<V2AiAssistantService>());
        QVERIFY(locator().isRegistered<V2SupportService>());
        QVERIFY(locator().isRegistered<V2WatchPartyService>());
        QVERIFY(locator().isRegistered<V2BrowseService>());
        QVERIFY(locator().isRegistered<V2GenreService>());
        QVERIFY(locator().isRegistered<V2SearchService>());
        QVERIFY(locator().isRegistered<V2WatchlistService>());
        QVERIFY(locator().isRegistered<V2FavoritesService>());
        QVERIFY(locator().isRegistered<V2CommentsService>());
    }

    // The home's data chain, and its controller, permanent, once the title
    // page's use case is there too.
    void homeRowAndController()
    {
        QVERIFY(locator().isRegistered<HomeDataGetter>());
        QVERIFY(locator().isRegistered<HomeCategoryRepository>());
        QVERIFY(locator().isRegistered<HomeCatagoryUseCase>());
        // No test here opens a page, so a controller found at this point was created by the set-up
        // itself.
        QVERIFY(ControllerRegistry::instance().find<HomePageController>());
    }

    // The support chat's chain, in the order it is built.
    void supportRow()
    {
        // QVERIFY stops at the first failure. As the checks follow the build order, the one
        // reported is the earliest missing link.
        QVERIFY(locator().isRegistered<SupportApiProvider>());
        QVERIFY(locator().isRegistered<SupportRepository>());
        QVERIFY(locator().isRegistered<SupportUseCase>());
    }

    // The search chain, and the one search controller of the run.
    void searchRowAndController()
    {
        QVERIFY(locator().isRegistered<SearchDataGetter>());
        QVERIFY(locator().isRegistered<SearchRepository>());
        QVERIFY(locator().isRegistered<SearchUseCase>());
        QVERIFY(ControllerRegistry::instance().find<SearchPageController>());
        // Asked after find(), so a failure here means that the controller exists but was not
        // registered as permanent.
        QVERIFY(ControllerRegistry::instance().isPermanent<SearchPageController>());
    }
};

// Runs with a QCoreApplication, so no display is needed. When tests/bundle/test_bundle.h comes
// ahead of this source, the same line registers the test as "tst_wiring" instead of defining
// main().
QTEST_GUILESS_MAIN(TestWiring)
#include "tst_wiring.moc"
