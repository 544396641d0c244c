#pragma once

#include "toolkit/controller_registry.h"
#include "toolkit/service_registry.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <vector>

// One row of the service registry: a feature's data source, repository (under
// its interface type) and use case, registered in that order. Rows are
// registered in a fixed order; a row whose feature is not part of the app has
// no registration and is skipped.
struct LocatorRow
{
    int number;
    const char *feature;
    void (*registerChain)(ServiceRegistry &registry);
};

// The fixed, ordered rows `setupLocator` registers.
const std::vector<LocatorRow> &locatorRows();
// Registers the chains of `rows`, in order (setupLocator's first step).
void registerFeatureRows(ServiceRegistry &registry, const std::vector<LocatorRow> &rows = locatorRows());

// One global controller: whether the controller registry already holds one,
// whether the service registry holds every service it is built from, and how
// it is built and put. Made with `globalController<...>`.
struct GlobalControllerStep
{
    const char *name;
    std::function<bool()> isRegistered;
    std::function<bool()> servicesReady;
    std::function<void()> buildAndPut;
};

// A step for `Controller`, built by `build` from the registered `Services`
// (passed as shared pointers, in order) and put with or without the permanent
// mark. Every service the controller needs is listed, so the step is skipped,
// never failing, while one of them is missing.
template<typename Controller, typename... Services, typename Build>
GlobalControllerStep globalController(const char *name, bool permanent, Build build)
{
    return GlobalControllerStep{
        name,
        [] { return ControllerRegistry::instance().isRegistered<Controller>(); },
        [] { return (locator().isRegistered<Services>() && ... && true); },
        [permanent, build] {
            Controller *controller = build(locator().getShared<Services>()...);
            ControllerRegistry::instance().put<Controller>(controller, permanent);
        }};
}

// The app-wide controllers, in the order `ensureGlobalControllers` puts them.
const std::vector<GlobalControllerStep> &globalControllerSteps();
// The controllers `setupLocator` puts (replacing any registered one) before it
// runs `ensureGlobalControllers`.
const std::vector<GlobalControllerStep> &setupControllerSteps();

// Puts each controller of `steps` that is not registered yet and whose
// services are all registered. Never throws: a controller whose construction
// fails is logged and skipped.
void runGlobalControllerSteps(const std::vector<GlobalControllerStep> &steps);

// Registers every app-wide controller that is missing. Synchronous and
// idempotent; screens that rely on a global controller run it first.
void ensureGlobalControllers();

// Fills the service registry, once, during start-up: the feature rows in
// order, the set-up's own controllers, the global controllers, the lazy
// UserSessionService, then the record store (the registered RecordDatabase)
// and the download facade (the registered DownloaderSetup). A failure while a
// row or a controller is registered ends the set-up at that point (the caller
// logs it); key-value store and record store failures are logged and
// skipped.
QCoro::Task<> setupLocator();

// The set-up over given rows (setupLocator uses the app's own).
QCoro::Task<> runLocatorSetup(std::vector<LocatorRow> rows);
