/*
 * Looks up one dotenv setting; an entry holding only blanks counts as unset.
 */
#include "app/core/config/addressing_settings.h"

#include "platform/dotenv.h"

namespace AddressingSettings {
QString value(const QString &key, const QString &fallback)
{
    const QString configured = envValue(key).value_or(QString()).trimmed();
    return configured.isEmpty() ? fallback : configured;
}
}
