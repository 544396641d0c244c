/*
 * Picks the v2 or the legacy API. A dotenv entry settles it even when it means off, so the stored
 * value counts only without one.
 */
#include "app/core/config/api_mode.h"

#include "app/core/services/local_store.h"
#include "platform/dotenv.h"

#include <QVariant>

bool useV2Api()
{
    if (const auto env = envValue(QStringLiteral("USE_V2_API")))
        return isSwitchOn(*env);
    const QVariant stored = localStoreRead(QStringLiteral("use_v2_api"));
    // Nothing stored means on, but a stored number means off.
    if (stored.isValid()) {
        if (stored.typeId() == QMetaType::Bool)
            return stored.toBool();
        if (stored.typeId() == QMetaType::QString)
            return stored.toString() == QLatin1String("true");
        return false;
    }
    return true;
}
