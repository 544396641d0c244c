#pragma once

// The seams of the profile in use and the account page.
// What a seam is, and findSeam: seams.h.

#include "app/core/services/seams.h"

#include <QObject>

#include <optional>

struct V2Profile;

// The profile in use, as the home's profile button shows it. Filled by the
// profile session; absent, the button shows the sign-in state alone.
class ActiveProfileSource
{
public:
    static constexpr const char *seamName = "ActiveProfileSource";
    virtual ~ActiveProfileSource() = default;
    // None while no profile is in use.
    virtual std::optional<V2Profile> activeProfile() const = 0;
    // The object whose activeProfileChanged() signal tells that another
    // profile is in use, for views that follow it; null when none tells.
    virtual QObject *changes() const { return nullptr; }
};

// The account page's controller, refreshed when the profile tab opens.
// Filled by the account page; absent, nothing to refresh.
class AccountPageRefresh
{
public:
    static constexpr const char *seamName = "AccountPageRefresh";
    virtual ~AccountPageRefresh() = default;
    virtual void refresh() = 0;
};

// The account page told that the profile's data changed (its "profile"
// notice). Filled by the account page; absent, nothing listens.
class AccountProfileNotice
{
public:
    static constexpr const char *seamName = "AccountProfileNotice";
    virtual ~AccountProfileNotice() = default;
    virtual void notifyProfileChanged() = 0;
};
