#include "lunaveo_api_client.h"

#include "core/services/local_store.h"
#include "dotenv.h"

bool useV2Api()
{
    if (const auto env = envValue(QStringLiteral("USE_V2_API")))
        return env->toLower() == QLatin1String("true") || *env == QLatin1String("1");
    const QVariant stored = localStoreRead(QStringLiteral("use_v2_api"));
    if (stored.isValid()) {
        if (stored.typeId() == QMetaType::Bool)
            return stored.toBool();
        if (stored.typeId() == QMetaType::QString)
            return stored.toString() == QLatin1String("true");
        return false;
    }
    return true;
}
