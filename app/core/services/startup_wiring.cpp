#include "startup_wiring.h"

#include "app_startup.h"
#include "locator.h"

void installStartupHooks()
{
    auto &hooks = StartupHooks::instance();
    hooks.setupLocator = [] { return setupLocator(); };
    hooks.ensureGlobalControllers = [] { ensureGlobalControllers(); };
}
