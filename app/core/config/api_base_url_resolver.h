#pragma once

#include <QString>
#include <QStringList>
#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

// Where the API lives. Every answer is computed from the dotenv file, the
// key-value store and the cached remote configuration at the moment of the
// call; nothing is cached in memory.

// Trimmed; "//host" gets "https:", text without a scheme gets "https://".
QString normalizeApiUrl(const QString &text);
// Split on ",", ";" or newline, each piece normalised, empties and repeats
// dropped, joined with ",".
QString normalizeUrlList(const QString &text);
// Split on ",", ";" or newline, each piece trimmed, empties dropped.
QStringList splitUrlList(const QString &text);
// The normalised base without a final "/api": the key of a base.
QString stripApiSuffix(const QString &base);
// A URL on a retired API host becomes the primary base.
QString mapRetiredApiHost(const QString &text);

bool useLocalApi();
bool skipDomainFailover();

QString defaultApiBaseUrl();
QString primaryApiBaseUrl();
// resolve() followed by "/api".
QString v2ApiRootUrl();
QString activeApiBaseUrl();
QString legacyApiBaseUrl();
QString legacyClientBaseUrl();

// The "baseUrl" of the cached configuration, for resolve(): trailing "/"
// removed, only when it starts with "http".
std::optional<QString> cachedConfigBaseUrl();
// The same "baseUrl", normalised.
std::optional<QString> storedConfigBaseUrl();

// The normalised base passes the API allow-list (https to an allowed host;
// in local mode also plain HTTP to a loopback host). Only such a base is
// ever stored as the active one.
bool isAllowedApiBase(const QString &base);

// Hands the bases of the stored configuration document to `add`: its
// "baseUrl", then "apiFallbackUrls", then "api_fallback_urls" (a text list or
// a JSON list each).
void addStoredConfigBases(const std::function<void(const std::optional<QString> &)> &add);

// An object whose "config" is an object with a "baseUrl" starting with
// "http" and a "fileUrl" empty or starting with "http" (any letter case).
bool isUsableConfigJson(const QString &text);
// The "baseUrl" of a configuration document's "config" object, replaced by
// the normalised base; the text unchanged when it has none.
QString patchConfigBaseUrl(const QString &text, const QString &base);

// Stores the base as the active one and makes the cached configuration name
// it. Refuses (std::invalid_argument) a base the API allow-list refuses.
QCoro::Task<> persistActiveApiBase(QString base, std::optional<QString> configText = std::nullopt);

// What a fresh remote configuration means for the stored active base.
struct ConfigRefreshActiveBaseResult
{
    bool activeBaseKept = false;
    bool activeBaseRemoved = false;
    bool reprobeDomains = false;
    bool recheckLegacyBase = false;

    static const ConfigRefreshActiveBaseResult kept;
    static const ConfigRefreshActiveBaseResult removedReprobe;
    static const ConfigRefreshActiveBaseResult removedRecheckLegacy;

    bool operator==(const ConfigRefreshActiveBaseResult &) const = default;
};
QCoro::Task<ConfigRefreshActiveBaseResult> refreshActiveBaseAfterConfig(bool v2Mode);

class ApiBaseUrlResolver
{
public:
    // The base the clients use, without trailing "/" and without "/api".
    static QString resolve();
    // Distinct bases worth trying, in order (see the source for both orders).
    static QStringList candidateBases(bool primaryFirst);
    // An https base that is configured, or whose host the allow-list admits.
    static bool isKnownBase(const std::optional<QString> &text);

    // The dotenv value: URL keys normalised, URL lists normalised; empty
    // when absent.
    static QString envValue(const QString &key);
    // The raw dotenv value; empty when absent.
    static QString envRaw(const QString &key);
};

// The base the app's constants were built with: the first base resolve()
// gave in this run, the last fallback of the legacy base. The app's one
// lives in the service registry.
class ConstantApiBase
{
public:
    QString value();

private:
    std::optional<QString> m_base;
};
