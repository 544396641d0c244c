/*
 * Connects the home area to the rest of the app through small adapter classes stored in the
 * service registry under their interface types. Most adapters hold no controller: they look one up
 * in ControllerRegistry at the moment of the call, so they can be registered before a page exists
 * and do not keep an old one. When no home page is found, the reload requests do nothing, while
 * the news badge falls back to the local store. registerHomeRow() builds the data chain from
 * getter to repository to use case and then adds the adapters.
 */
#include "app/features/feature_home/home_row.h"

#include "app/core/services/api_failover_service.h"
#include "app/core/services/local_store.h"
#include "app/core/services/seams_home.h"
#include "app/core/services/seams_server.h"
#include "app/features/feature_home/data/home_data_getter.h"
#include "app/features/feature_home/data/repository/home_category_repository.h"
#include "app/features/feature_home/domain/home_catagory_use_case.h"
#include "app/features/feature_home/presentation/bottom_app_bar_controller.h"
#include "app/features/feature_home/presentation/home_classic_views.h"
#include "app/features/feature_home/presentation/home_page_controller.h"
#include "app/features/feature_home/presentation/home_v2_banner_states.h"
#include "toolkit/async.h"
#include "toolkit/controller_registry.h"
#include "toolkit/service_registry.h"

namespace {
// The home's own seams: the reload after a header change, the local lists
// after the title page changed them, and the unread-news flag of the app bar.
class HomeBoundContentReload : public BoundContentReload
{
public:
    QCoro::Task<> reload() override { return reloadBoundContent(); }
};

// The interface method returns nothing to wait on, so the page's task is started detached and the
// caller goes on before the local lists have been read.
class HomeSavedRowsRefresh : public SavedRowsRefresh
{
public:
    void hasDataInLocalStorage() override
    {
        if (HomePageController *home = ControllerRegistry::instance().find<HomePageController>())
            startDetached(home->hasDataInLocalStorage(), QStringLiteral("hasDataInLocalStorage"));
    }
};

// Both reloads are awaited, so a caller that awaits them continues after the page has finished.
// Without a home page they complete at once.
class HomeControllerContentReload : public HomeContentReload
{
public:
    QCoro::Task<> reloadForProfile() override
    {
        if (HomePageController *home = ControllerRegistry::instance().find<HomePageController>())
            co_await home->reloadForProfile();
    }
    QCoro::Task<> reloadAfterMatureChange() override
    {
        if (HomePageController *home = ControllerRegistry::instance().find<HomePageController>())
            co_await home->reloadAfterMatureChange();
    }
};

// Reading and clearing the flag work with or without a home page, because both can use the stored
// value under updateBadgeKey. Recounting needs the page and is skipped without one.
class HomeControllerNewsBadge : public HomeNewsBadge
{
public:
    bool hasUnreadNews() const override
    {
        if (const HomePageController *home = ControllerRegistry::instance().find<HomePageController>())
            return home->hasUnreadNews();
        // With no page to ask, the stored flag is the answer, so the badge can be shown before the
        // home page exists.
        return localStoreFlag(HomePageController::updateBadgeKey);
    }
    void clearUnreadNews() override
    {
        // A live page clears the flag itself; the direct write is only for the case without one.
        // That write is detached, so it may still be running when this method returns.
        if (HomePageController *home = ControllerRegistry::instance().find<HomePageController>())
            home->clearUnreadNews();
        else
            startDetached(localStoreWrite(HomePageController::updateBadgeKey, false), QStringLiteral("update badge"));
    }
    QCoro::Task<> recountUnreadNews() override
    {
        if (HomePageController *home = ControllerRegistry::instance().find<HomePageController>())
            co_await home->getNotificationNewsNew();
    }
};

// A party changed: the home's current watch-party card loads again.
class HomeWatchPartyBannerReload : public WatchPartyBannerReload
{
public:
    void refreshActive() override { HomeV2WatchPartyBannerState::refreshActive(); }
};

// A watch party ended: the home page loads its data afresh.
class HomeControllerDataRefresh : public HomeDataRefresh
{
public:
    QCoro::Task<> reloadHomeData() override
    {
        QPointer<HomePageController> home = ControllerRegistry::instance().find<HomePageController>();
        if (home)
            co_await home->getHomeData(false, false, true);
    }
};

// A download finished: the home page reads its local lists again.
class HomeControllerLocalListsReload : public HomeLocalListsReload
{
public:
    void headerloader() override
    {
        if (HomePageController *home = ControllerRegistry::instance().find<HomePageController>())
            startDetached(home->headerloader(), QStringLiteral("headerloader"));
    }
};

// Tab changes and tab queries from other areas go to the bottom bar's controller. Selecting does
// nothing when the registry yields no controller.
class HomeBottomBarTabs : public HomeTabSelection
{
public:
    void selectTab(int tab) override
    {
        if (auto *tabs = ControllerRegistry::instance().get<BottomAppBarController>())
            tabs->selectTab(tab);
    }
    int selectedTab() const override
    {
        const auto *tabs = ControllerRegistry::instance().find<BottomAppBarController>();
        // -1 stands for no bottom bar, so callers must not use the result as a tab index
        // unchecked.
        return tabs ? tabs->selectedTab() : -1;
    }
};
} // namespace

void registerHomeRow(ServiceRegistry &registry)
{
    // ApiFailoverService has to be in the registry before this function runs, because its client
    // is taken right here and not on first use.
    auto getter = std::make_shared<HomeDataGetter>(registry.get<ApiFailoverService>().plainFailoverClient());
    registry.put<HomeDataGetter>(getter);
    // The repository must be owned by a shared_ptr, since getHomeData() locks a weak pointer to
    // itself to stay alive while it waits. This one object is registered and also given to the use
    // case, so both routes draw on the same retry counter, which starts at 0.
    auto repository = std::make_shared<HomeCategoryRepositoryImpl>(getter, 0);
    registry.put<HomeCategoryRepository>(repository);
    registry.put<HomeCatagoryUseCase>(std::make_shared<HomeCatagoryUseCase>(repository));
    registry.put<BoundContentReload>(std::make_shared<HomeBoundContentReload>());
    registry.put<SavedRowsRefresh>(std::make_shared<HomeSavedRowsRefresh>());
    registry.put<HomeNewsBadge>(std::make_shared<HomeControllerNewsBadge>());
    registry.put<HomeContentReload>(std::make_shared<HomeControllerContentReload>());
    registry.put<WatchPartyBannerReload>(std::make_shared<HomeWatchPartyBannerReload>());
    registry.put<HomeDataRefresh>(std::make_shared<HomeControllerDataRefresh>());
    registry.put<HomeTabSelection>(std::make_shared<HomeBottomBarTabs>());
    registry.put<HomeLocalListsReload>(std::make_shared<HomeControllerLocalListsReload>());
    registerHomeClassicViews(registry);
}
