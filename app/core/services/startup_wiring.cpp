#include "app/core/services/startup_wiring.h"

#include "app/core/services/app_startup.h"
#include "app/core/api/lunaveo_api_client.h"
#include "app/core/api/pinned_http_client.h"
#include "app/core/api/v2_auth_service.h"
#include "app/core/api/v2_auth_storage_migration.h"
#include "app/core/api/v2_session.h"
#include "app/core/config/api_base_url_resolver.h"
#include "app/core/services/api_failover_service.h"
#include "app/core/services/secure_api_service.h"
#include "app/core/services/splash_bootstrap_service.h"
#include "app/core/services/user_session_service.h"
#include "app/core/services/user_state_hooks.h"
#include "app/core/utils/utils.h"
#include "app/locator.h"

namespace {
QCoro::Task<QVariant> fetchSubscription()
{
    auto &client = LunaveoApiClient::instance();
    co_await client.init();
    const HttpResponse response = co_await client.get(QStringLiteral("/subscription"));
    co_return response.data;
}
} // namespace

void installStartupHooks()
{
    auto &hooks = StartupHooks::instance();
    hooks.setupLocator = [] { return setupLocator(); };
    hooks.ensureGlobalControllers = [] { ensureGlobalControllers(); };
    hooks.prefetchHomeLayout = [] {
        startDetached(SplashBootstrapService::prefetchHomeLayout(), QStringLiteral("prefetchHomeLayout"));
    };

    // Built on its first lookup. The sign-in use case's log-in is handed in
    // here once that feature registers it; until then the legacy premium
    // refresh answers not premium.
    LocatorHooks::instance().registerUserSession = [](ServiceRegistry &registry) {
        registry.putLazy<UserSessionService>([] { return std::make_shared<UserSessionService>(); });
    };

    // The v2 session, the trust anchors and the v2 client.
    hooks.loadSessionSecrets = [] { return V2Session::instance().ensureLoaded(); };
    hooks.loadTrustAnchors = [] { return PinnedHttpClient::loadTrustAnchors(); };
    hooks.initApiClient = [] { return LunaveoApiClient::instance().init(); };
    hooks.apiRootUrl = [] { return LunaveoApiClient::apiRootUrl(); };
    hooks.runMigration = [] { return V2AuthStorageMigration::run(); };
    UserStateHooks::instance().hasSession = [] { return V2Session::instance().hasSession(); };
    UserStateHooks::instance().generatedDeviceId = [] { return generatedDeviceId(); };
    UtilsHooks::instance().hasSession = [] { return V2Session::instance().hasSession(); };
    V2AuthService::setSubscriptionRequest(&fetchSubscription);

    // Server addressing: the legacy client, the app-channel headers, and the
    // clients that follow a change of the API base.
    hooks.initLegacyClient = [] { return SecureApiService::instance().init(); };
    hooks.applyAppChannel = [] { return ApiFailoverService::applyAppChannel(false); };
    LunaveoApiClient::setBaseUrlSource([] { return ApiBaseUrlResolver::resolve(); });
    LunaveoApiClient::setFailoverHook(&ApiFailoverService::tryFailover);
    auto &listeners = ApiBaseListeners::instance();
    listeners.v2Client = [] { return LunaveoApiClient::instance().refreshBaseUrl(); };
    listeners.legacyClient = [] { return SecureApiService::instance().rebase(); };
}
