/*
 * Serves one process-wide record of build details, made on first use from compile-time constants,
 * unless an override is set.
 */
#include "platform/package_info.h"

#include <optional>

namespace {
std::optional<PackageInfo> g_override;
}

const PackageInfo &PackageInfo::current()
{
    if (g_override)
        return *g_override;
    static const PackageInfo info{
        QStringLiteral("Lunaveo"),
        QStringLiteral("app.lunaveo.desktop"),
        QStringLiteral(LUNAVEO_VERSION),
        QStringLiteral(LUNAVEO_BUILD_NUMBER),
        QString(),
        QString(),
    };
    return info;
}

void PackageInfo::overrideForTest(const PackageInfo &info) { g_override = info; }

// References that current() returned to the override end here.
void PackageInfo::resetForTest() { g_override.reset(); }
