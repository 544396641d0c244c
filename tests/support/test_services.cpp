/*
 * Fills the global service registry for tests, from the full core set down to single scripted
 * seams. Both install functions empty the registry first, so a seam put in before them is lost:
 * install first, then replace.
 */
#include "tests/support/test_services.h"

#include "app/core_services.h"
#include "app/core/services/secure_storage_service.h"
#include "app/locator.h"

std::shared_ptr<FakeKeychain> installCoreServices()
{
    locator().reset();
    auto keychain = std::make_shared<FakeKeychain>();
    registerCoreServices(locator(), std::make_shared<SecureStorageService>(keychain));
    registerFeatureRows(locator());
    return keychain;
}

void installRunState()
{
    locator().reset();
    registerRunState(locator());
}

void setSubscriptionAnswer(ScriptedSubscription::Fetch fetch)
{
    if (fetch)
        locator().put<SubscriptionSource>(std::make_shared<ScriptedSubscription>(std::move(fetch)));
    else
        locator().remove<SubscriptionSource>();
}

// onSetup is read when the step runs, so a test may still set it after useScriptedStartup() has
// registered the steps.
QCoro::Task<> ScriptedStartupSteps::setupLocator()
{
    if (onSetup)
        co_await onSetup();
}

std::shared_ptr<ScriptedStartupSteps> useScriptedStartup()
{
    auto steps = std::make_shared<ScriptedStartupSteps>();
    locator().put<StartupBodySteps>(steps);
    return steps;
}
