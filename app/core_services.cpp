/*
 * Fills the service registry with the objects the app runs on, and defines the small adapters that
 * stand between interfaces and the services doing the work. The adapters keep no state: they call
 * static or free functions, or look their service up through locator() at each call, so they can
 * be registered without being handed the services they use. Entries are built during registration,
 * except the lazy ones, which wait for their first use. Where one object answers to several types,
 * the same pointer is registered under each.
 */
#include "app/core_services.h"

#include "app/core/ads/ads_gate.h"
#include "app/core/ads/mobile_ads_service.h"
#include "app/core/ads/premium_ads_config.h"
#include "app/core/api/lunaveo_api_client.h"
#include "app/core/api/pinned_http_client.h"
#include "app/core/api/v2_ai_assistant_service.h"
#include "app/core/api/v2_analytics_service.h"
#include "app/core/api/v2_auth_service.h"
#include "app/core/api/v2_auth_storage_migration.h"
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
#include "app/core/config/api_base_url_resolver.h"
#include "app/core/config/app_channel_config.h"
#include "app/core/config/security_settings.h"
#include "app/core/media/app_image_cache.h"
#include "app/core/review/review_prompt_service.h"
#include "app/core/security/external_link_opener.h"
#include "app/core/security/network_security_policy.h"
#include "app/core/services/api_failover_service.h"
#include "app/core/services/app_startup.h"
#include "app/core/services/app_update_service.h"
#include "app/core/services/deep_link_service.h"
#include "app/core/services/domain_diagnostics.h"
#include "app/core/services/domain_directory.h"
#include "app/core/services/secure_api_service.h"
#include "app/core/services/secure_storage_service.h"
#include "app/core/services/sign_out_cleanups.h"
#include "app/core/services/streaming_entitlement.h"
#include "app/core/services/splash_bootstrap_service.h"
#include "app/core/utils/store_access_gate_navigation.h"
#include "app/core/utils/utils.h"
#include "app/core/widgets/app_dialogs.h"
#include "app/core/widgets/my_snack_bar.h"
#include "app/core/services/home_layout_cache.h"
#include "app/locator.h"
#include "platform/system_keychain.h"
#include "toolkit/async.h"
#include "toolkit/overlay_host.h"

namespace {
// The start-up body's steps over the registry and the two clients.
class CoreStartupSteps : public StartupBodySteps
{
public:
    // The leading :: is essential in these wrappers: inside the class the bare name finds the
    // member itself, which would then call itself without end.
    QCoro::Task<> setupLocator() override { return ::setupLocator(); }
    // The false is the refreshBoundContent argument, which SplashApiBaseBootstrap below leaves to
    // its caller instead.
    QCoro::Task<> applyAppChannel() override { return locator().get<ApiFailoverService>().applyAppChannel(false); }
    void ensureGlobalControllers() override { ::ensureGlobalControllers(); }
    QCoro::Task<> initLegacyClient() override { return locator().get<SecureApiService>().init(); }
    QCoro::Task<> initApiClient() override { return locator().get<LunaveoApiClient>().init(); }
    QString apiRootUrl() const override { return LunaveoApiClient::apiRootUrl(); }
    QCoro::Task<> runMigration() override { return V2AuthStorageMigration::run(); }
};

// Reaches the same function as the start-up step of that name, for callers that depend on
// GlobalControllers alone.
class RootGlobalControllers : public GlobalControllers
{
public:
    void ensure() override { ::ensureGlobalControllers(); }
};

class PrefetchHomeLayout : public HomeLayoutPrefetch
{
public:
    void start() override
    {
        // start() returns as soon as the fetch is under way. It hands back nothing to await, so a
        // caller cannot learn here when the layout has arrived or whether it failed.
        startDetached(SplashBootstrapService::prefetchHomeLayout(), QStringLiteral("prefetchHomeLayout"));
    }
};

// The start-up prefetch fetches the home layout with the layout service and
// keeps it in the layout cache.
class LayoutServiceHomeSource : public HomeLayoutSource
{
public:
    QCoro::Task<HomeCatagory> fetchHome() override { return locator().get<V2LayoutService>().fetchHome(); }
    // The layout arrives by value and is moved on, so the caller's own object is not tied to the
    // write while that is suspended.
    QCoro::Task<> writeCache(HomeCatagory layout) override { return HomeLayoutCache::write(std::move(layout)); }
    QString layoutCacheKey() override { return HomeLayoutCache::cacheKey(); }
};

class TrackAppOpened : public AppOpenedTracking
{
public:
    void start() override
    {
        // get() returns a reference, so the analytics service has to be registered before this
        // runs. The promo banners use find() instead, which lets them carry on without it.
        startDetached(locator().get<V2AnalyticsService>().trackAppOpened(), QStringLiteral("trackAppOpened"));
    }
};

// Joins two sources for the splash: SplashBootstrapService resolves the base, while
// ApiFailoverService applies the app channel. The result of resolve() is passed through unchanged.
class SplashApiBaseBootstrap : public ApiBaseBootstrap
{
public:
    QCoro::Task<bool> resolve(bool isFirstLaunch, Progress progress, Abandonment abandonment) override
    {
        // Both callbacks were received by value and are not used here again, so they are moved
        // along rather than copied.
        return SplashBootstrapService::resolve(isFirstLaunch, std::move(progress), std::move(abandonment));
    }
    QCoro::Task<> applyActiveApiBase() override { return ::applyActiveApiBase(); }
    QCoro::Task<> applyAppChannel(bool refreshBoundContent) override
    {
        return locator().get<ApiFailoverService>().applyAppChannel(refreshBoundContent);
    }
};

// Brings only the v2 client to the active base. The legacy client has its own interface and
// adapter below, so a change of base that concerns both clients takes two calls.
class ApiClientFollowsBase : public V2ClientRebase
{
public:
    QCoro::Task<> followActiveBase() override { return locator().get<LunaveoApiClient>().refreshBaseUrl(); }
};

class LegacyClientFollowsBase : public LegacyClientRebase
{
public:
    QCoro::Task<> followActiveBase() override { return locator().get<SecureApiService>().rebase(); }
};

class FailoverToNextBase : public RequestFailover
{
public:
    QCoro::Task<std::optional<RequestOptions>> tryFailover(RequestOptions request, HttpException error,
                                                           QString clientBaseUrl) override
    {
        // The request, error and base text are moved on, so nothing here may read them after the
        // call. The optional result goes back as it is, and the caller has to handle the empty
        // case.
        return ApiFailoverService::tryFailover(std::move(request), std::move(error), std::move(clientBaseUrl));
    }
};

// Restoring a session goes through V2AuthService, while its presence and the profile PIN are asked
// of V2Session directly. restoreSession() has three outcomes: true, false and no value, so a
// caller must not treat an empty result as false without meaning to.
class V2SessionRestore : public SessionRestore
{
public:
    QCoro::Task<std::optional<bool>> restoreSession() override { return V2AuthService::restoreSession(); }
    bool hasSession() const override { return locator().get<V2Session>().hasSession(); }
    QCoro::Task<> clearProfilePin() override { return locator().get<V2Session>().clearProfilePin(); }
};

class ApiSubscription : public SubscriptionSource
{
public:
    QCoro::Task<QVariant> fetchSubscription() override
    {
        auto &client = locator().get<LunaveoApiClient>();
        // Awaited before the request, so a subscription can be asked for without relying on the
        // start-up's initApiClient() step having run. It happens on every fetch, which means
        // init() must tolerate repeated calls. The client reference is held across both waits, so
        // the client has to stay alive until the answer is in.
        co_await client.init();
        const HttpResponse response = co_await client.get(QStringLiteral("/subscription"));
        // Only the response's data goes back; its interpretation is left to whoever asked through
        // SubscriptionSource.
        co_return response.data;
    }
};

class UtilsDeviceAuthorization : public LegacyDeviceAuthorization
{
public:
    QCoro::Task<> ensureUserAuthorized() override { return ::ensureUserAuthorized(); }
};

// The splash's check of the stored profile, over the account's profile list.
class ProfilesServiceCheck : public ProfileCheck
{
public:
    QCoro::Task<QVariantList> fetchProfiles() override
    {
        const QList<V2Profile> profiles = co_await locator().get<V2ProfilesService>().fetchProfiles();
        QVariantList entries;
        // Each profile is turned into its JSON form, so users of ProfileCheck need not know
        // V2Profile. The order is kept, and an account without profiles gives an empty list.
        for (const V2Profile &profile : profiles)
            entries.append(profile.toJson());
        co_return entries;
    }
};

} // namespace

void registerCoreServices(ServiceRegistry &registry)
{
    // This form supplies storage backed by the system keychain and leaves all registration to the
    // overload below. That overload takes any ready storage, so a caller can set up the same
    // services over a different one.
    auto storage = std::make_shared<SecureStorageService>(
        std::make_shared<SystemKeychain>(SecuritySettings::keychainService));
    registerCoreServices(registry, storage);
}

// These objects are built without arguments and need no storage, so the run state can also be
// registered by itself, without the session, clients and services. Each call makes fresh objects,
// with nothing carried over from an earlier one.
void registerRunState(ServiceRegistry &registry)
{
    registry.put<AppStartup>(std::make_shared<AppStartup>());
    registry.put<DomainDirectory>(std::make_shared<DomainDirectory>());
    registry.put<DomainDiagnostics>(std::make_shared<DomainDiagnostics>());
    registry.put<ApiFailoverService>(std::make_shared<ApiFailoverService>());
    registry.put<RuntimeHosts>(std::make_shared<RuntimeHosts>());
    registry.put<ConstantApiBase>(std::make_shared<ConstantApiBase>());
    registry.put<AppChannelConfig>(std::make_shared<AppChannelConfig>());
    registry.put<PinnedHttpClient>(std::make_shared<PinnedHttpClient>());
    registry.put<DeepLinkSubscription>(std::make_shared<DeepLinkSubscription>());
    registry.put<StreamingEntitlementState>(std::make_shared<StreamingEntitlementState>());
}

void registerCoreServices(ServiceRegistry &registry, std::shared_ptr<SecureStorageService> storage)
{
    // The run state goes in first, so it can already be found while the clients and services below
    // are being built.
    registerRunState(registry);
    registry.put<SignOutCleanups>(std::make_shared<SignOutCleanups>());
    registry.put<SecureStorageService>(storage);
    // One session object is registered under both types, so a caller asking only for
    // SessionPresence sees the same session as the V2Session users. A second object would hold
    // state of its own. It is built on the very storage registered just above.
    auto session = std::make_shared<V2Session>(storage);
    registry.put<V2Session>(session);
    registry.put<SessionPresence>(session);
    // Receives the function that creates HTTP clients, not the API client itself, which is
    // registered only on the next line. The refresh can therefore make a client of its own.
    registry.put<V2TokenRefresh>(std::make_shared<V2TokenRefresh>(&LunaveoApiClient::createHttpClient));
    registry.put<LunaveoApiClient>(std::make_shared<LunaveoApiClient>());
    registry.put<SecureApiService>(std::make_shared<SecureApiService>());

    // The v2 services of the backend areas every feature uses.
    registry.put<V2AuthService>(std::make_shared<V2AuthService>());
    registry.put<V2LayoutService>(std::make_shared<V2LayoutService>());
    registry.put<V2CatalogService>(std::make_shared<V2CatalogService>());
    registry.put<V2PlaybackService>(std::make_shared<V2PlaybackService>());
    registry.put<V2AnalyticsService>(std::make_shared<V2AnalyticsService>());
    registry.put<V2ProfilesService>(std::make_shared<V2ProfilesService>());
    registry.put<V2TvService>(std::make_shared<V2TvService>());
    registry.put<V2PlansService>(std::make_shared<V2PlansService>());
    registry.put<V2NotificationPreferencesService>(std::make_shared<V2NotificationPreferencesService>());
    registry.put<V2AiAssistantService>(std::make_shared<V2AiAssistantService>());
    registry.put<V2WatchPartyService>(std::make_shared<V2WatchPartyService>());
    registry.put<V2BrowseService>(std::make_shared<V2BrowseService>());
    registry.put<V2GenreService>(std::make_shared<V2GenreService>());
    registry.put<V2SearchService>(std::make_shared<V2SearchService>());
    registry.put<V2WatchlistService>(std::make_shared<V2WatchlistService>());
    registry.put<V2FavoritesService>(std::make_shared<V2FavoritesService>());
    registry.put<V2CommentsService>(std::make_shared<V2CommentsService>());
    // Created on first use, then kept for the run.
    registry.putLazy<AppImageCache>([] { return std::make_shared<AppImageCache>(); });

    // From here on, interfaces are bound to the adapters above. The template argument is the type
    // callers look up, so it must name the interface: an entry put under CoreStartupSteps would
    // not be found by a lookup of StartupBodySteps.
    registry.put<StartupBodySteps>(std::make_shared<CoreStartupSteps>());
    registry.put<GlobalControllers>(std::make_shared<RootGlobalControllers>());
    // This entry only triggers the prefetch; the one after it supplies the fetching and the
    // caching. Replacing the source leaves the trigger as it is.
    registry.put<HomeLayoutPrefetch>(std::make_shared<PrefetchHomeLayout>());
    registry.put<HomeLayoutSource>(std::make_shared<LayoutServiceHomeSource>());
    registry.put<AppOpenedTracking>(std::make_shared<TrackAppOpened>());
    registry.put<ProfileCheck>(std::make_shared<ProfilesServiceCheck>());
    registry.put<ApiBaseBootstrap>(std::make_shared<SplashApiBaseBootstrap>());
    registry.put<V2ClientRebase>(std::make_shared<ApiClientFollowsBase>());
    registry.put<LegacyClientRebase>(std::make_shared<LegacyClientFollowsBase>());
    registry.put<RequestFailover>(std::make_shared<FailoverToNextBase>());
    registry.put<SessionRestore>(std::make_shared<V2SessionRestore>());
    registry.put<SubscriptionSource>(std::make_shared<ApiSubscription>());
    registry.put<LegacyDeviceAuthorization>(std::make_shared<UtilsDeviceAuthorization>());
    registry.put<UrlLauncher>(std::make_shared<DesktopUrlLauncher>());

    // The review prompt counts from the start-up's first step; the splash
    // makes the ads service; the premium-ads flag is a start-up warm-up.
    registry.putLazy<ReviewPromptService>([] { return std::make_shared<ReviewPromptService>(); });
    // The starter is built now, while the service it belongs to stays lazy. Start-up can thus find
    // ReviewPromptStart at once without the registration itself creating the service. The ads
    // service and the premium-ads flag below are paired with their starters in the same way.
    registry.put<ReviewPromptStart>(std::make_shared<ReviewPromptCounting>());
    registry.putLazy<MobileAdsService>([] { return std::make_shared<MobileAdsService>(); });
    registry.put<AdsInit>(std::make_shared<MobileAdsStart>());
    registry.putLazy<AdsGate>([] { return std::make_shared<AdsGate>(); });
    registry.putLazy<PremiumAdsConfig>([] { return std::make_shared<PremiumAdsConfig>(); });
    registry.put<PremiumAdsSync>(std::make_shared<PremiumAdsStart>());

    // What the user meets before home: messages, dialogs, the store access
    // gate and the update gate.
    registry.put<OverlayHost>(std::make_shared<OverlayHost>());
    registry.put<UserMessages>(std::make_shared<SnackUserMessages>());
    registry.put<DialogPresenter>(std::make_shared<OverlayDialogPresenter>());
    // One gate serves three types, so whatever it remembers is the same for the code that
    // navigates, the code that asks for access and the code that wants the full resolution. A new
    // type for it should be given this pointer too, not another object.
    auto gate = std::make_shared<StoreAccessGateNavigation>();
    registry.put<StoreAccessGateNavigation>(gate);
    registry.put<StoreAccessGate>(gate);
    registry.put<StoreAccessFullResolution>(gate);
    // The same sharing applies to updates: UpdateGate and AppUpdateService are one object, so the
    // gate and the service cannot disagree about what has been found.
    auto updates = std::make_shared<AppUpdateService>();
    registry.put<AppUpdateService>(updates);
    registry.put<UpdateGate>(updates);
}
