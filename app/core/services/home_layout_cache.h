#pragma once

#include "app/core/models/home_catagory.h"

#include <QString>
#include <QCoro/QCoroTask>

#include <optional>

// The on-device home layout cache: the last mapped home layout per profile
// and mature-content choice, so the home page can paint before the network
// answers. An entry is {"saved_at_ms", "payload"} and is returned for 24 h
// after it was written; an older one stays stored but is never returned.
// Everything here works in v2 mode only and never fails: errors are logged.
class HomeLayoutCache
{
public:
    // "home_layout_v4_ios_<profile>_<mature>": the profile part is the stored
    // "v2_profile_id", or "guest" when none (or an empty one) is stored; the
    // mature part is the "mature_allowed" request value ("1" or "0") of the
    // mature-content preferences. The platform word is "ios" on every
    // platform, the same word the layout requests send.
    static QString cacheKey();

    // Stores the layout under the current key with the clock's time.
    static QCoro::Task<> write(HomeCatagory layout);
    // The layout under the current key when it is at most 24 h old; a
    // payload stored as JSON text is read like an object.
    static std::optional<HomeCatagory> read();
    // Empties the parked start-up layout and removes both mature-content
    // variants of the current profile's entry; other profiles' entries stay.
    static QCoro::Task<> clear();

    static constexpr qint64 maxAgeMs = 24LL * 60 * 60 * 1000;
};
