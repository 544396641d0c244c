/*
 * Remembers reported names in a function-local set, so repeated lookups of one absent seam add a
 * single log line.
 */
#include "app/core/services/seams.h"

#include "platform/debug_log.h"

#include <QSet>

void reportMissingSeam(const char *name)
{
    static QSet<QString> reported;
    const QString seam = QString::fromLatin1(name);
    if (reported.contains(seam))
        return;
    reported.insert(seam);
    logInfo(QStringLiteral("[Wiring] %1 is not part of this build; its step takes the fail-open road").arg(seam));
}
