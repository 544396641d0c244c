/*
 * Chooses the page that follows sign-in or a profile choice. A signed-in v2 user goes to the
 * profile choice first, and the mature-content question waits until afterProfileSelected(). The
 * other roads ask the question at once when it is due and otherwise go home through the gate.
 */
#include "app/core/services/mature_content_navigation.h"

#include "app/core/api/lunaveo_api_client.h"
#include "app/core/routes/app_routes.h"
#include "app/core/services/user_info_service.h"
#include "app/core/utils/store_access_gate_navigation.h"
#include "app/core/services/mature_content_preferences_service.h"
#include "app/core/services/mature_content_sync_service.h"
#include "toolkit/router.h"
#include "toolkit/service_registry.h"

void MatureContentNavigation::afterSignInCompleted()
{
    auto &gate = locator().get<StoreAccessGateNavigation>();
    if (useV2Api() && UserInfoService::isLoggedIn()) {
        gate.runAfterGate([] { openProfileChoose(); }, successMessage);
        return;
    }
    if (needsOnboarding()) {
        openOnboarding();
        return;
    }
    gate.goHome(true, successMessage);
}

bool MatureContentNavigation::needsOnboarding()
{
    return UserInfoService::isLoggedIn() && !MatureContentPreferencesService().onboardingDone();
}

void MatureContentNavigation::openProfileChoose() { Router::instance().offAll(AppRoutes::profileChoose); }

QCoro::Task<> MatureContentNavigation::afterProfileSelected()
{
    // The pull must finish before needsOnboarding() is asked, because it can store an onboarding
    // answer given elsewhere and so spare the user the question.
    if (UserInfoService::isLoggedIn()) {
        MatureContentSyncService sync;
        co_await sync.pullFromServer();
    }
    if (needsOnboarding()) {
        openOnboarding();
        co_return;
    }
    locator().get<StoreAccessGateNavigation>().goHome(false, std::nullopt);
}

void MatureContentNavigation::openOnboarding()
{
    Router::instance().pushAndRemoveAll(onboardingScreen, onboardingScreen);
}
