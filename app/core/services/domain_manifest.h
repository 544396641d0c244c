#pragma once

#include "platform/http_client.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

// The signed list of the domains on which the API runs. The signature is
// Ed25519 over the canonical JSON of the "manifest" object.

// The service that the domain list and the edges' health answers name.
inline const QString lunaveoServiceName = QStringLiteral("lunaveo-api");

// Compact JSON with object keys in ascending UTF-16 code-unit order at every
// depth, list order kept, no whitespace; in texts only the quote, the
// backslash, control characters and unpaired surrogates are escaped.
QString canonicalJson(const QJsonValue &value);

struct ManifestDomain
{
    // Lower-cased.
    QString host;
    // "https://" + host; a port or path of the manifest's URL is not kept.
    QString baseUrl;
    int priority = 0;
    bool preferred = false;

    bool operator==(const ManifestDomain &) const = default;
};

class DomainManifestDocument
{
public:
    QList<ManifestDomain> domains;

    // The checked document, or nothing when any check fails (expiry against
    // `checkedAt`, by default the clock's now). A "host" or "baseUrl" that is
    // not text throws std::invalid_argument.
    static std::optional<DomainManifestDocument> fromJson(const QJsonObject &manifest,
                                                          std::optional<QDateTime> checkedAt = std::nullopt);
};

class DomainManifestVerifier
{
public:
    // The signature (standard base64 of 64 bytes) over the canonical JSON of
    // the manifest, checked with the configured public key. Never throws.
    static QCoro::Task<bool> verify(QJsonObject manifest, QString signature);
    // The same with a given 32-byte key.
    static bool verifyWithKey(const QJsonObject &manifest, const QString &signature, const QByteArray &publicKey);
};

// The configured Ed25519 public key (32 bytes), read anew at every call.
QCoro::Task<std::optional<QByteArray>> loadManifestPublicKey();
// A PEM public key: lines starting with "#" ignored; the body is either the
// raw 32 key bytes or a 44-byte DER SubjectPublicKeyInfo.
std::optional<QByteArray> decodeEd25519PublicKeyPem(const QString &pem);

// The stored manifest, verified again. With `ignoreExpiry` an expired but
// authentic manifest still yields its domains.
QCoro::Task<std::optional<DomainManifestDocument>> loadCachedManifest(bool ignoreExpiry);
// Fetches, verifies and stores the manifest of `base`, and admits its hosts
// to the API allow-list. Never throws.
QCoro::Task<> fetchDomainManifest(HttpClient client, QString base);

inline const QString domainManifestCacheKey = QStringLiteral("domain_manifest_cache_v1");
