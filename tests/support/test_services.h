#pragma once

#include "app/core/services/seams_server.h"
#include "app/core/services/seams_session.h"
#include "app/core/services/seams_startup.h"
#include "tests/support/fake_keychain.h"
#include "toolkit/service_registry.h"

#include <memory>

// Empties the service registry and registers the core services and the
// feature rows the way the app does at start, over an in-memory keychain
// (which it answers). Tests then replace a service or a seam by putting their
// own.
std::shared_ptr<FakeKeychain> installCoreServices();

// Empties the service registry and registers only what the app keeps for its
// whole run (registerRunState), fresh: tests of the start-up, the domain
// directory, the failover and the clients' trust start from here.
void installRunState();

// Puts `seam` into the registry under the interface `Seam` and answers it.
template<typename Seam, typename Impl>
std::shared_ptr<Impl> putSeam(std::shared_ptr<Impl> seam)
{
    locator().put<Seam>(seam);
    return seam;
}

// A subscription source that answers through a function (tests).
class ScriptedSubscription : public SubscriptionSource
{
public:
    using Fetch = std::function<QCoro::Task<QVariant>()>;
    explicit ScriptedSubscription(Fetch fetch) : m_fetch(std::move(fetch)) {}
    QCoro::Task<QVariant> fetchSubscription() override { return m_fetch(); }

private:
    Fetch m_fetch;
};

// Registers `fetch` as the subscription answer; an empty function removes
// the source, as in an app without a v2 client.
void setSubscriptionAnswer(ScriptedSubscription::Fetch fetch);

// A client or socket that follows the active base by running a function
// (tests); registered under its own kind, e.g. setFollower<PartySocketRebase>.
template<typename Kind>
class ScriptedFollower : public Kind
{
public:
    using Run = std::function<QCoro::Task<>()>;
    explicit ScriptedFollower(Run run) : m_run(std::move(run)) {}
    QCoro::Task<> followActiveBase() override { return m_run(); }

private:
    Run m_run;
};

template<typename Kind>
void setFollower(typename ScriptedFollower<Kind>::Run run)
{
    locator().put<Kind>(std::make_shared<ScriptedFollower<Kind>>(std::move(run)));
}

// Start-up body steps that do nothing but run `onSetup` as the registry
// set-up (tests of what waits for the start-up).
class ScriptedStartupSteps : public StartupBodySteps
{
public:
    std::function<QCoro::Task<>()> onSetup;
    std::function<void()> onGlobalControllers;

    QCoro::Task<> setupLocator() override;
    QCoro::Task<> applyAppChannel() override { co_return; }
    void ensureGlobalControllers() override
    {
        if (onGlobalControllers)
            onGlobalControllers();
    }
    QCoro::Task<> initLegacyClient() override { co_return; }
    QCoro::Task<> initApiClient() override { co_return; }
    QString apiRootUrl() const override { return QString(); }
    QCoro::Task<> runMigration() override { co_return; }
};

// Registers ScriptedStartupSteps and answers them.
std::shared_ptr<ScriptedStartupSteps> useScriptedStartup();
