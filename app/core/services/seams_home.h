#pragma once

// The seams of the home and its tabs.
// What a seam is, and findSeam: seams.h.

#include "app/core/services/seams.h"

#include <QString>
#include <QUrl>
#include <QCoro/QCoroTask>

// The home page reloads its local lists (a download finished). Does nothing
// while no home page controller is registered.
class HomeLocalListsReload
{
public:
    static constexpr const char *seamName = "HomeLocalListsReload";
    virtual ~HomeLocalListsReload() = default;
    virtual void headerloader() = 0;
};

// The classic home's row views, as the legacy home column places them (by
// the row's view name), and its genre strip. Filled by the classic rows;
// absent, the column shows no rows and no strip.
class HomeClassicRowViews
{
public:
    static constexpr const char *seamName = "HomeClassicRowViews";
    virtual ~HomeClassicRowViews() = default;
    // The QML component that renders a row of this view name; empty when the
    // name has no view. The component takes `row` (the row's model roles),
    // `rowIndex` and `homeController`, and sizes itself by `implicitHeight`.
    virtual QUrl rowView(const QString &viewName) = 0;
    // The genre strip `HomeZhannerView`'s component (takes `homeController`).
    virtual QUrl genreStripView() = 0;
};

// The home screen's unread-news flag (stored "updateBadge"), which the app
// bar shows as a red dot and clears. Filled by the home screen; absent, the
// bar reads and clears the stored flag itself.
class HomeNewsBadge
{
public:
    static constexpr const char *seamName = "HomeNewsBadge";
    virtual ~HomeNewsBadge() = default;
    virtual bool hasUnreadNews() const = 0;
    // Clears the flag, stores it and rebuilds the home's "notificationBadge"
    // views.
    virtual void clearUnreadNews() = 0;
    // Counts the unread news rows again (a news item was read); nothing while
    // no home is open.
    virtual QCoro::Task<> recountUnreadNews() = 0;
};

// The home's bottom bar, as the app bar's assistant button and the account
// page switch its tab. Filled by the home; absent, the tab stays as it is.
class HomeTabSelection
{
public:
    static constexpr const char *seamName = "HomeTabSelection";
    virtual ~HomeTabSelection() = default;
    virtual void selectTab(int tab) = 0;
    // The tab shown; -1 while the shell has no tab controller.
    virtual int selectedTab() const = 0;
};

// The home page loaded afresh after a profile switch or a change of the
// mature-content setting. Filled by the home; it does nothing while no home
// page controller is registered.
class HomeContentReload
{
public:
    static constexpr const char *seamName = "HomeContentReload";
    virtual ~HomeContentReload() = default;
    virtual QCoro::Task<> reloadForProfile() = 0;
    virtual QCoro::Task<> reloadAfterMatureChange() = 0;
};

// The home's watch-party banner, reloaded after a party changed. Filled by
// the home views; absent, there is no banner to reload.
class WatchPartyBannerReload
{
public:
    static constexpr const char *seamName = "WatchPartyBannerReload";
    virtual ~WatchPartyBannerReload() = default;
    virtual void refreshActive() = 0;
};

// The home page's data loaded afresh (cleared first) after a watch party
// ended. Filled by the home row; absent, there is no home to reload.
class HomeDataRefresh
{
public:
    static constexpr const char *seamName = "HomeDataRefresh";
    virtual ~HomeDataRefresh() = default;
    virtual QCoro::Task<> reloadHomeData() = 0;
};

// The home page re-reads its saved and favourite rows from the local tables
// after the title page changed them. Absent: no home page to follow.
class SavedRowsRefresh
{
public:
    static constexpr const char *seamName = "SavedRowsRefresh";
    virtual ~SavedRowsRefresh() = default;
    virtual void hasDataInLocalStorage() = 0;
};
