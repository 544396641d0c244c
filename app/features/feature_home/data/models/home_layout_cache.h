#pragma once

#include <QString>

// The on-device home layout cache: its entry key.
class HomeLayoutCache
{
public:
    // "home_layout_v4_ios_<profile>_<mature>": the profile part is the stored
    // "v2_profile_id", or "guest" when none (or an empty one) is stored; the
    // mature part is the "mature_allowed" request value ("1" or "0") of the
    // mature-content preferences. The platform word is "ios" on every
    // platform, the same word the layout requests send.
    static QString cacheKey();
};
