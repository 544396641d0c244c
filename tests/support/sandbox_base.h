#pragma once

#include "app/core/api/lunaveo_api_client.h"
#include "app/core/services/seams_server.h"
#include "toolkit/service_registry.h"

// The API base as the sandbox tests have it: already the sandbox's, so the
// search finds it at once and applying it re-points the v2 client.
class SandboxApiBase : public ApiBaseBootstrap
{
public:
    QCoro::Task<bool> resolve(bool, Progress, Abandonment) override { co_return true; }
    QCoro::Task<> applyActiveApiBase() override { return locator().get<LunaveoApiClient>().refreshBaseUrl(); }
    QCoro::Task<> applyAppChannel(bool) override { co_return; }
};
