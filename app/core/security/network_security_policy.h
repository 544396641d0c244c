#pragma once

#include <QSet>
#include <QString>
#include <QUrl>

#include <stdexcept>

// Thrown when a request is refused by the host allow-list. It is a refusal,
// never a time-out or a network failure: callers report it as such and
// never fail over on it.
class InsecureRequestBlocked : public std::runtime_error
{
public:
    InsecureRequestBlocked(const QString &label, const QUrl &url);

    QString label() const { return m_label; }
    QUrl url() const { return m_url; }

private:
    QString m_label;
    QUrl m_url;
};

// The hosts learnt during this run from the configured candidates and the
// verified domain list. The app's set lives in the service registry and only
// grows.
class RuntimeHosts
{
public:
    // Trimmed and lower-cased; an empty host is not kept.
    void add(const QString &host);
    bool contains(const QString &host) const { return m_hosts.contains(host); }

private:
    QSet<QString> m_hosts;
};

// The host allow-list of API traffic: https to the service's and the maker's
// hosts and sub-hosts, the local development addresses, and the registry's
// RuntimeHosts.
// In local mode (USE_LOCAL_API, or a DEBUG_API_BASE_URL) plain HTTP to the
// loopback addresses is allowed as well.
class NetworkSecurityPolicy
{
public:
    static bool isAllowedHost(const QString &host);
    // https to an allowed host, or in local mode http to a loopback host.
    static bool isAllowedUri(const QUrl &url);
    static bool isLocalMode();
    // Throws InsecureRequestBlocked with "Blocked insecure <label> to
    // disallowed host/scheme: <url>" unless isAllowedUri(url).
    static void ensureAllowed(const QUrl &url, const QString &label);

    // Adds the host to the registry's RuntimeHosts; without them no host is
    // learnt, and only the built-in ones are allowed.
    static void addRuntimeHost(const QString &host);
};
