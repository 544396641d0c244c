/*
 * Turns the configured fallback key and legacy IV into bytes; an absent setting gives the header's
 * default.
 */
#include "app/core/config/security_settings.h"

#include "platform/dotenv.h"

namespace SecuritySettings {
QByteArray fallbackCipherKey()
{
    return envValue(fallbackKeyEnv).value_or(defaultFallbackKey).toUtf8();
}

QByteArray legacyFallbackIv()
{
    return envValue(legacyIvEnv).value_or(defaultLegacyIv).toUtf8();
}
}
