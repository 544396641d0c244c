/*
 * Carries out the top bars' buttons by handing each one to a service looked up at the time of the
 * press. A service that isn't registered makes its button do nothing. The unread-news flag has two
 * homes: a registered HomeNewsBadge, or else the local store; reading and clearing choose between
 * them in the same way.
 */
#include "app/core/widgets/app_frame/app_app_bar_actions.h"

#include "app/core/config/api_mode.h"
#include "app/core/services/local_store.h"
#include "app/core/services/seams_home.h"
#include "app/core/services/seams_notifications.h"
#include "app/core/services/seams_watch_party.h"
#include "toolkit/async.h"

bool AppAppBarActions::hasUnreadNews() const
{
    if (const HomeNewsBadge *badge = locator().find<HomeNewsBadge>())
        return badge->hasUnreadNews();
    return localStoreFlag(updateBadgeKey);
}

void AppAppBarActions::openAssistant()
{
    // The signal goes out only when a set flag is being cleared; the assistant tab is selected in
    // either case.
    if (hasUnreadNews()) {
        if (HomeNewsBadge *badge = locator().find<HomeNewsBadge>())
            badge->clearUnreadNews();
        else
            startDetached(localStoreWrite(updateBadgeKey, false), QStringLiteral("update badge"));
        Q_EMIT hasUnreadNewsChanged();
    }
    if (HomeTabSelection *tabs = findSeam<HomeTabSelection>())
        tabs->selectTab(assistantTab);
}

void AppAppBarActions::openNews()
{
    if (NewsPageOpener *news = findSeam<NewsPageOpener>())
        news->openNewsPage();
}

bool AppAppBarActions::v2Mode() const { return useV2Api(); }

void AppAppBarActions::openSearch()
{
    if (HomeTabSelection *tabs = findSeam<HomeTabSelection>())
        tabs->selectTab(searchTab);
}

void AppAppBarActions::openWatchParty()
{
    if (WatchPartyHomeEntry *entry = findSeam<WatchPartyHomeEntry>())
        entry->openWatchPartyFromHome(std::nullopt);
}
