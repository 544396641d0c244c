/*
 * Decides by scheme and host whether a request may be sent. ensureAllowed turns a refusal by
 * isAllowedUri into an exception, and isAllowedUri relies on isAllowedHost for https. The accepted
 * hosts are the fixed lists plus the RuntimeHosts set in the registry, which addRuntimeHost
 * extends during the run.
 */
#include "app/core/security/network_security_policy.h"

#include "app/core/config/security_settings.h"
#include "platform/dotenv.h"
#include "toolkit/service_registry.h"

// The message leaves the password out of the URL, so it can be logged without it; url() returns
// the URL as it was passed in.
InsecureRequestBlocked::InsecureRequestBlocked(const QString &label, const QUrl &url)
    : std::runtime_error((QStringLiteral("Blocked insecure ") + label
                          + QStringLiteral(" to disallowed host/scheme: ") + url.toString(QUrl::RemovePassword))
                             .toStdString()),
      m_label(label), m_url(url)
{
}

bool NetworkSecurityPolicy::isAllowedHost(const QString &host)
{
    // Same trimming and lower-casing as RuntimeHosts::add, which the exact lookup in that set
    // depends on.
    const QString h = host.trimmed().toLower();
    if (h.isEmpty())
        return false;
    if (SecuritySettings::apiHosts.contains(h))
        return true;
    if (const RuntimeHosts *learnt = locator().find<RuntimeHosts>(); learnt && learnt->contains(h))
        return true;
    for (const QString &suffix : SecuritySettings::apiHostSuffixes) {
        if (h.endsWith(suffix))
            return true;
    }
    return false;
}

bool NetworkSecurityPolicy::isLocalMode()
{
    if (isSwitchOn(envValue(QStringLiteral("USE_LOCAL_API")).value_or(QString()).trimmed()))
        return true;
    // One setting is enough for local mode, and a DEBUG_API_BASE_URL of blanks counts as unset.
    return !envValue(QStringLiteral("DEBUG_API_BASE_URL")).value_or(QString()).trimmed().isEmpty();
}

bool NetworkSecurityPolicy::isAllowedUri(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    // Https is settled here in either mode; local mode only adds http to loopback hosts.
    if (scheme == QLatin1String("https"))
        return isAllowedHost(url.host());
    return scheme == QLatin1String("http") && isLocalMode()
           && SecuritySettings::loopbackHosts.contains(url.host().toLower());
}

void NetworkSecurityPolicy::ensureAllowed(const QUrl &url, const QString &label)
{
    if (!isAllowedUri(url))
        throw InsecureRequestBlocked(label, url);
}

void RuntimeHosts::add(const QString &host)
{
    const QString h = host.trimmed().toLower();
    if (!h.isEmpty())
        m_hosts.insert(h);
}

void NetworkSecurityPolicy::addRuntimeHost(const QString &host)
{
    if (RuntimeHosts *learnt = locator().find<RuntimeHosts>())
        learnt->add(host);
}
