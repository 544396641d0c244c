/*
 * Awaits the external link opener, logs a plain line when nothing opened, and passes its answer
 * on.
 */
#include "app/features/feature_home/presentation/launch_secure_url.h"

#include "app/core/security/external_link_opener.h"

#include "platform/debug_log.h"

QCoro::Task<bool> launchSecureUrl(QString link)
{
    const bool opened = co_await openSafeExternalUrl(link);
    if (!opened)
        logWarning(QStringLiteral("Could not launch secure url."));
    co_return opened;
}
