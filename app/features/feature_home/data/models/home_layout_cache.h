#pragma once

#include <QString>
#include <functional>

// The on-device home layout cache: its entry key.
class HomeLayoutCache
{
public:
    // "home_layout_v4_ios_<profile>_<mature>": the profile part is the stored
    // "v2_profile_id", or "guest" when none (or an empty one) is stored; the mature part is the
    // "mature_allowed" request value ("1" or "0"). The platform word is "ios"
    // on every platform, the same word the layout requests send.
    static QString cacheKey();

    // The source of the mature part. The mature-content preferences reader
    // installs itself here; until then the stored keys are read directly by
    // the same rule: "1" unless "logined" is exactly true, else "1" when
    // "show_mature_content" is true, 1, "1" or "true", else "0".
    using MatureAllowedSource = std::function<QString()>;
    static void setMatureAllowedSource(MatureAllowedSource source);

    static QString storedMatureAllowed();
};
