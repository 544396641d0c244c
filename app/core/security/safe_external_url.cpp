/*
 * Parses a link strictly and returns the trimmed, parsed URL only if scheme, user-info, port and
 * host all pass, otherwise an empty optional.
 */
#include "app/core/security/safe_external_url.h"

#include "app/core/config/security_settings.h"

std::optional<QUrl> SafeExternalUrl::validate(const QString &text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().toLower() != QLatin1String("https"))
        return std::nullopt;
    // An "@" before the host is a user-info part even when it is empty.
    if (!url.userInfo().isNull() || url.authority().contains(QLatin1Char('@')))
        return std::nullopt;
    // QUrl reports -1 when no port is written, so that and an explicit 443 pass while 8443 is
    // refused.
    if (url.port() != -1 && url.port() != 443)
        return std::nullopt;
    const QString host = url.host().toLower();
    if (host.isEmpty())
        return std::nullopt;
    if (SecuritySettings::linkHosts.contains(host))
        return url;
    for (const QString &suffix : SecuritySettings::linkHostSuffixes) {
        if (host.endsWith(suffix))
            return url;
    }
    return std::nullopt;
}
