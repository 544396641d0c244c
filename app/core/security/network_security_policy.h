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

// The host allow-list of API traffic: https to the service's and the maker's
// hosts and sub-hosts, the local development addresses, and hosts learnt at
// run time from the configured candidates and the verified domain list.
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

    // Hosts learnt during this run; the set only grows.
    static void addRuntimeHost(const QString &host);
    static void clearRuntimeHostsForTest();

private:
    static inline QSet<QString> _runtimeHosts;
};
