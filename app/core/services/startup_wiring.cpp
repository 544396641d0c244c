#include "startup_wiring.h"

#include "app_startup.h"
#include "core/services/api_failover_service.h"
#include "core/services/secure_api_service.h"
#include "core/services/splash_bootstrap_service.h"
#include "core/services/user_session_service.h"
#include "locator.h"

void installStartupHooks()
{
    auto &hooks = StartupHooks::instance();
    hooks.setupLocator = [] { return setupLocator(); };
    hooks.ensureGlobalControllers = [] { ensureGlobalControllers(); };
    hooks.initLegacyClient = [] { return SecureApiService::instance().init(); };
    hooks.applyAppChannel = [] { return ApiFailoverService::applyAppChannel(false); };
    ApiBaseListeners::instance().legacyClient = [] { return SecureApiService::instance().rebase(); };
    hooks.prefetchHomeLayout = [] {
        startDetached(SplashBootstrapService::prefetchHomeLayout(), QStringLiteral("prefetchHomeLayout"));
    };

    // Built on its first lookup. The sign-in use case's log-in is handed in
    // here once that feature registers it; until then the legacy premium
    // refresh answers not premium.
    LocatorHooks::instance().registerUserSession = [](ServiceRegistry &registry) {
        registry.putLazy<UserSessionService>([] { return std::make_shared<UserSessionService>(); });
    };
}
