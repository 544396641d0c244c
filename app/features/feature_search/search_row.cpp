/*
 * Fills the search area of the service registry and links its seams to the page controller. The
 * data source, the repository and the use case are built in that order, since each is constructed
 * over the one before. The seam classes store no controller: they look it up on every call, so
 * registering them does not need the search page to exist yet.
 */
#include "app/features/feature_search/search_row.h"

#include "app/core/services/global_controllers.h"
#include "app/core/services/seams_search.h"
#include "app/core/services/seams_startup.h"
#include "app/features/feature_search/data/data_source/search_data_getter.h"
#include "app/features/feature_search/data/repository/search_repository.h"
#include "app/features/feature_search/domain/search_use_case.h"
#include "app/features/feature_search/presentation/search_page_controller.h"
#include "toolkit/async.h"
#include "toolkit/controller_registry.h"
#include "toolkit/service_registry.h"

namespace {
// Both act on the search page's controller while one is registered, and do
// nothing otherwise.
class SearchControllerBootstrap : public SearchBootstrap
{
public:
    void start() override
    {
        // Started without being awaited, so start() does not wait for the load to finish.
        if (auto *search = ControllerRegistry::instance().find<SearchPageController>())
            startDetached(search->loadBootstrap(), QStringLiteral("SearchPageController.loadBootstrap"));
    }
};

class SearchControllerBootstrapReload : public SearchBootstrapReload
{
public:
    QCoro::Task<> loadBootstrap(bool force) override
    {
        // Awaited, unlike in start(), so the caller resumes once the load is done and an exception
        // from it reaches the caller.
        if (auto *search = ControllerRegistry::instance().find<SearchPageController>())
            co_await search->loadBootstrap(force);
    }
};

// The search page's controller, as the app's other search fields reach it.
class SearchControllerInput : public SearchInputSource
{
public:
    QObject *searchInput() override { return qmlGlobalController<SearchPageController>(); }
};
} // namespace

void registerSearchRow(ServiceRegistry &registry)
{
    auto getter = std::make_shared<SearchDataGetter>();
    // The registry and the repository share this one getter.
    registry.put<SearchDataGetter>(getter);
    auto repository = std::make_shared<SearchReposityImpl>(getter, 0);
    registry.put<SearchRepository>(repository);
    registry.put<SearchUseCase>(std::make_shared<SearchUseCase>(repository));
    registry.put<SearchBootstrap>(std::make_shared<SearchControllerBootstrap>());
    registry.put<SearchBootstrapReload>(std::make_shared<SearchControllerBootstrapReload>());
    registerSearchInputSource(registry);
}

void registerSearchInputSource(ServiceRegistry &registry)
{
    registry.put<SearchInputSource>(std::make_shared<SearchControllerInput>());
}
