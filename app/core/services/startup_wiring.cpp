#include "startup_wiring.h"

#include "app_startup.h"

void installStartupHooks()
{
    [[maybe_unused]] auto &hooks = StartupHooks::instance();
}
