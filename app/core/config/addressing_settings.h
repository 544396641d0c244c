#pragma once

#include <QString>
#include <QStringList>

// Settings of server addressing. Each value is read from the dotenv file
// under its key; the defaults are the development deployment's, on the
// service's test domain. A deployment sets its own values in ".env".
namespace AddressingSettings {

// The built-in v2 API base (scheme and host).
inline const QString defaultApiBaseUrlKey = QStringLiteral("DEFAULT_API_BASE_URL");
inline const QString defaultApiBaseUrl = QStringLiteral("https://api-v2.orvanta.test");

// The built-in file host of images.

// The service's public link origin, on which shared party links are built
// ("/app/party/<code>", "/app/party/event/<id>"): the service's own address,
// not the API base, so links stay valid whichever base this run picked.
inline const QString publicLinkOriginKey = QStringLiteral("PUBLIC_LINK_ORIGIN");
inline const QString publicLinkOrigin = QStringLiteral("https://api-v2.orvanta.test");

// API hosts that are no longer used as they stand: a URL on one of them is
// replaced by the primary base. Comma-separated.
inline const QString retiredApiHostsKey = QStringLiteral("RETIRED_API_HOSTS");
inline const QString retiredApiHosts = QStringLiteral("api.orvanta.test,app.lunaveo.test");

// The public CDN address of the remote configuration document.
inline const QString configCdnUrlKey = QStringLiteral("CONFIG_CDN_URL");
inline const QString configCdnUrl = QStringLiteral("https://cdn.orvanta.test/app/config.json");

// Where the reachability test opens a TCP connection when every start-up
// probe failed by a time-out or a host lookup: a public DNS resolver.
inline const QString reachabilityProbeHostKey = QStringLiteral("REACHABILITY_PROBE_HOST");
inline const QString reachabilityProbeHost = QStringLiteral("resolver.orvanta.test");
inline const QString reachabilityProbePortKey = QStringLiteral("REACHABILITY_PROBE_PORT");
inline constexpr quint16 reachabilityProbePort = 443;
inline constexpr int reachabilityProbeTimeoutMs = 2000;

// The Ed25519 public key of the signed domain list and update answers: PEM
// text carried by the build (empty in this build), else the PEM file named
// by the dotenv key (a relative name is looked up next to the program).
inline const QString domainManifestPublicKeyPem = QString();
inline const QString domainManifestPublicKeyFileKey = QStringLiteral("DOMAIN_MANIFEST_PUBLIC_KEY_FILE");
inline const QString domainManifestPublicKeyFile = QStringLiteral("assets/domain_manifest_public_key.pem");

// Start-up selection.
inline constexpr int healthProbeTimeoutMs = 3000;
inline constexpr int manifestFetchTimeoutMs = 3000;
inline constexpr qint64 lastGoodBaseFreshMs = 24LL * 60 * 60 * 1000;
// Delays before the automatic retries after consecutive failed runs.
inline const QList<qint64> startupRetryDelaysMs = {2000, 5000, 15000, 30000};

// In-request failover.
inline constexpr qint64 unhealthyBaseMs = 30000;
inline constexpr int maxDomainRetries = 2;

// The plain failover client.
inline constexpr int plainClientConnectTimeoutMs = 30000;
inline constexpr int plainClientReceiveTimeoutMs = 30000;

// The legacy form-based client.
inline constexpr int legacyConnectTimeoutMs = 12000;
inline constexpr int legacyReceiveTimeoutMs = 12000;
inline constexpr int legacyDefaultReceiveTimeoutMs = 30000;

// The dotenv value of `key` (trimmed), else `fallback`.
QString value(const QString &key, const QString &fallback);
}
