/*
 * Works out which API base address the clients talk to and stores the chosen one. resolve() walks
 * the sources in a fixed order and gives a single answer, while candidateBases() gathers them into
 * a list to try. persistActiveApiBase() writes a chosen base back into the store, where resolve()
 * finds it again, and refreshActiveBaseAfterConfig() may drop it after a configuration refresh.
 * The free functions supply the individual sources and bring addresses into one form, which
 * matters because bases are compared as plain text.
 */
#include "app/core/config/api_base_url_resolver.h"

#include "app/core/utils/url_text.h"

#include "app/core/config/addressing_settings.h"
#include "app/core/config/media_hosts.h"
#include "app/core/security/network_security_policy.h"
#include "app/core/config/api_mode.h"
#include "app/core/services/local_store.h"
#include "app/core/utils/constants.h"
#include "platform/debug_log.h"
#include "platform/dotenv.h"
#include "platform/json_value.h"
#include "toolkit/service_registry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

#include <stdexcept>

namespace {
// Written by persistActiveApiBase() and removed by refreshActiveBaseAfterConfig(). With failover
// on and local mode off, resolve() looks here first.
const QString kActiveBaseKey = QStringLiteral("active_api_base_url");
// Only read here: resolve() uses it after the dotenv API_BASE_URL and before the default base.
const QString kAppliedBaseKey = QStringLiteral("api_base_url");
// Names both the store entry and the object inside the stored document, so the entry "config"
// holds {"config": {"baseUrl": ...}}.
const QString kConfigKey = QStringLiteral("config");

QString rawEnv(const QString &key)
{
    return DotEnv::instance().get(key).value_or(QString());
}

// A stored value that is text; anything else counts as nothing stored.
// A configuration document given as text. It is edited and written back in
// Qt's JSON form.
std::optional<QJsonObject> parseObject(const QString &text)
{
    const auto document = JsonValue::decodeObject(text.toUtf8());
    if (!document)
        return std::nullopt;
    return QJsonObject::fromVariantMap(*document);
}

// The stored configuration document; a map written by older code is taken
// as the same document.
std::optional<QJsonObject> storedConfigDocument()
{
    const QVariant value = localStoreRead(kConfigKey);
    if (value.typeId() == QMetaType::QString)
        return parseObject(value.toString());
    if (value.typeId() == QMetaType::QVariantMap)
        return QJsonObject::fromVariantMap(value.toMap());
    return std::nullopt;
}

// Unwraps the inner "config" object. A document without one counts as no configuration, so callers
// need a single check.
std::optional<QJsonObject> storedInnerConfig()
{
    const auto document = storedConfigDocument();
    if (!document || !document->value(kConfigKey).isObject())
        return std::nullopt;
    return document->value(kConfigKey).toObject();
}

// A JSON value as text: texts as they stand, numbers and booleans written
// out, null and absent as nothing.
std::optional<QString> jsonText(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isNull() || value.isUndefined())
        return std::nullopt;
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (value.isDouble())
        return value.toVariant().toString();
    // Only arrays and objects get this far. They become compact JSON, so a field of the wrong type
    // reads as non-empty text rather than as absent.
    return QString::fromUtf8(QJsonDocument(value.isArray() ? QJsonDocument(value.toArray())
                                                           : QJsonDocument(value.toObject()))
                                 .toJson(QJsonDocument::Compact));
}

QString configBaseUrlField(const QJsonObject &config)
{
    return jsonText(config.value(QStringLiteral("baseUrl"))).value_or(QString()).trimmed();
}

// Lower-cased because mapRetiredApiHost() looks up a lower-cased host. A blank dotenv entry brings
// back the built-in list, so it cannot be used to clear the list.
QStringList retiredHosts()
{
    QStringList hosts;
    const QString configured =
        AddressingSettings::value(AddressingSettings::retiredApiHostsKey, AddressingSettings::retiredApiHosts);
    for (const QString &host : splitUrlList(configured))
        hosts.append(host.toLower());
    return hosts;
}

QString compactJson(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QString defaultFileBaseUrl()
{
    return normalizeApiUrl(MediaHosts::defaultFileHost());
}

// The registry's constant base; the current one while there is none.
QString constantBase()
{
    if (ConstantApiBase *constant = locator().find<ConstantApiBase>())
        return constant->value();
    return ApiBaseUrlResolver::resolve();
}

// Collects distinct, non-empty entries after the retired-host mapping.
class BaseList
{
public:
    void add(const std::optional<QString> &entry)
    {
        if (!entry)
            return;
        const QString trimmed = entry->trimmed();
        if (trimmed.isEmpty())
            return;
        // Mapping comes before the duplicate check, so several retired hosts collapse into one
        // entry for the primary base, at the place of the first.
        const QString mapped = mapRetiredApiHost(trimmed);
        if (mapped.isEmpty() || m_list.contains(mapped))
            return;
        m_list.append(mapped);
    }
    QStringList list() const { return m_list; }

private:
    QStringList m_list;
};
} // namespace

QString normalizeApiUrl(const QString &text)
{
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.\\-]*:"));
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QString();
    if (t.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)
        || t.startsWith(QLatin1String("http://"), Qt::CaseInsensitive))
        return t;
    if (t.startsWith(QLatin1String("//")))
        return QStringLiteral("https:") + t;
    if (scheme.match(t).hasMatch())
        return t;
    return QStringLiteral("https://") + t;
}

QStringList splitUrlList(const QString &text)
{
    static const QRegularExpression separators(QStringLiteral("[,;\\n]"));
    QStringList items;
    if (text.trimmed().isEmpty())
        return items;
    for (const QString &piece : text.split(separators)) {
        const QString item = piece.trimmed();
        if (!item.isEmpty())
            items.append(item);
    }
    return items;
}

QString normalizeUrlList(const QString &text)
{
    static const QRegularExpression separators(QStringLiteral("[,;\\n]"));
    QStringList items;
    for (const QString &piece : text.split(separators)) {
        const QString item = normalizeApiUrl(piece);
        if (!item.isEmpty() && !items.contains(item))
            items.append(item);
    }
    return items.join(QLatin1Char(','));
}

QString stripApiSuffix(const QString &base)
{
    QString normalised = normalizeApiUrl(base);
    if (normalised.endsWith(QLatin1String("/api")))
        normalised.chop(4);
    return normalised;
}

// Replaces the whole URL, path included, not just the host. The primary base is not looked up
// among the retired hosts in turn, so a primary that is itself on a retired host cannot cause
// endless recursion. Other text comes back normalised, and empty text stays empty.
QString mapRetiredApiHost(const QString &text)
{
    const QString normalised = normalizeApiUrl(text);
    const QString host = QUrl(normalised).host().toLower();
    if (!host.isEmpty() && retiredHosts().contains(host))
        return normalizeApiUrl(primaryApiBaseUrl());
    return normalised;
}

bool useLocalApi()
{
    return envSwitch(QStringLiteral("USE_LOCAL_API"));
}

bool skipDomainFailover()
{
    return envSwitch(QStringLiteral("SKIP_DOMAIN_FAILOVER"));
}

// Consults only the dotenv file and the built-in value, never the store, so it still answers when
// nothing has been saved.
QString defaultApiBaseUrl()
{
    // This looks at the dotenv switch alone, unlike useV2Api(), which also considers the stored
    // value and is on by default. Without the dotenv entry, API_BASE_URL is passed over here and
    // CONST_URL comes next.
    if (isSwitchOn(rawEnv(QStringLiteral("USE_V2_API")).trimmed())) {
        const QString api = ApiBaseUrlResolver::envValue(QStringLiteral("API_BASE_URL"));
        if (!api.isEmpty())
            return api;
    }
    const QString constant = ApiBaseUrlResolver::envValue(QStringLiteral("CONST_URL"));
    if (!constant.isEmpty())
        return constant;
    return normalizeApiUrl(
        AddressingSettings::value(AddressingSettings::defaultApiBaseUrlKey, AddressingSettings::defaultApiBaseUrl));
}

// API_BASE_URL counts here whatever USE_V2_API says. With the switch off and both addresses set,
// this gives API_BASE_URL while defaultApiBaseUrl() gives CONST_URL, which is why candidateBases()
// adds both.
QString primaryApiBaseUrl()
{
    const QString api = ApiBaseUrlResolver::envValue(QStringLiteral("API_BASE_URL"));
    if (!api.isEmpty())
        return api;
    return defaultApiBaseUrl();
}

QString v2ApiRootUrl()
{
    return ApiBaseUrlResolver::resolve() + QStringLiteral("/api");
}

std::optional<QString> cachedConfigBaseUrl()
{
    const auto config = storedInnerConfig();
    if (!config)
        return std::nullopt;
    const QString base = configBaseUrlField(*config);
    if (base.isEmpty() || !base.startsWith(QLatin1String("http"), Qt::CaseInsensitive))
        return std::nullopt;
    return withoutTrailingSlashes(base);
}

std::optional<QString> storedConfigBaseUrl()
{
    const auto config = storedInnerConfig();
    if (!config)
        return std::nullopt;
    const QString base = configBaseUrlField(*config);
    if (base.isEmpty())
        return std::nullopt;
    return normalizeApiUrl(base);
}

// Unlike resolve(), it moves a stored base off a retired host before returning it. With failover
// skipped, or with neither a stored nor a configured base, resolve() decides.
QString activeApiBaseUrl()
{
    if (!skipDomainFailover()) {
        const QString active = localStoreText(kActiveBaseKey);
        if (!active.isEmpty())
            return mapRetiredApiHost(active);
        if (const auto configured = storedConfigBaseUrl())
            return mapRetiredApiHost(*configured);
    }
    return ApiBaseUrlResolver::resolve();
}

QString legacyApiBaseUrl()
{
    if (skipDomainFailover())
        return normalizeApiUrl(ApiBaseUrlResolver::resolve());
    QString base = activeApiBaseUrl();
    // Reached, for example, when the stored active base consists of blanks: it passes the
    // emptiness test in activeApiBaseUrl() but normalises to nothing. The configuration and then
    // the constant base stand in.
    if (base.isEmpty()) {
        if (const auto config = storedInnerConfig())
            base = configBaseUrlField(*config);
        if (base.isEmpty())
            base = constantBase();
    }
    return normalizeApiUrl(base);
}

QString legacyClientBaseUrl()
{
    if (useV2Api())
        return activeApiBaseUrl();
    // The legacy client without failover uses the default base directly, so a previously stored
    // active base has no effect on it.
    if (skipDomainFailover())
        return defaultApiBaseUrl();
    return legacyApiBaseUrl();
}

bool isAllowedApiBase(const QString &base)
{
    const QString normalised = normalizeApiUrl(base);
    if (normalised.isEmpty())
        return false;
    const QUrl url(normalised, QUrl::StrictMode);
    return url.isValid() && url.userInfo().isEmpty() && NetworkSecurityPolicy::isAllowedUri(url);
}

// Entries go to `add` unfiltered: they may be absent, blank or repeated, so the receiver must cope
// with that, as BaseList does.
void addStoredConfigBases(const std::function<void(const std::optional<QString> &)> &add)
{
    const auto config = storedInnerConfig();
    if (!config)
        return;
    add(jsonText(config->value(QStringLiteral("baseUrl"))));
    // Both spellings are read, and neither replaces the other; a document that has both
    // contributes both lists.
    for (const QString &key : {QStringLiteral("apiFallbackUrls"), QStringLiteral("api_fallback_urls")}) {
        const QJsonValue value = config->value(key);
        if (value.isString()) {
            for (const QString &item : splitUrlList(value.toString()))
                add(item);
        } else if (value.isArray()) {
            for (const QJsonValue &item : value.toArray())
                add(jsonText(item));
        }
    }
}

bool isUsableConfigJson(const QString &text)
{
    const auto document = parseObject(text);
    if (!document || !document->value(kConfigKey).isObject())
        return false;
    const QJsonObject config = document->value(kConfigKey).toObject();
    const QString base = configBaseUrlField(config).toLower();
    // A missing or null "fileUrl" becomes empty text and is accepted; "baseUrl" has no such
    // exception.
    const QString file =
        jsonText(config.value(QStringLiteral("fileUrl"))).value_or(QString()).trimmed().toLower();
    return base.startsWith(QLatin1String("http")) && (file.isEmpty() || file.startsWith(QLatin1String("http")));
}

// Only "baseUrl" changes; the other fields of the document are carried over. Text that does not
// decode to the expected shape is returned as it came, so the caller must check it beforehand if
// that matters.
QString patchConfigBaseUrl(const QString &text, const QString &base)
{
    auto document = parseObject(text);
    if (!document || !document->value(kConfigKey).isObject())
        return text;
    QJsonObject config = document->value(kConfigKey).toObject();
    config.insert(QStringLiteral("baseUrl"), normalizeApiUrl(base));
    document->insert(kConfigKey, config);
    return compactJson(*document);
}

// The check comes before the first write, so a refused base leaves the store untouched and the
// exception reaches whoever awaits the task. After the active base, one configuration document is
// written: the given text if usable, else the stored document with its base replaced, else a
// minimal new one. The parameters are taken by value because the coroutine can suspend, and
// references to a caller's temporaries could dangle by then.
QCoro::Task<> persistActiveApiBase(QString base, std::optional<QString> configText)
{
    const QString b = normalizeApiUrl(base);
    // Only a base the allow-list admits may carry the app's authenticated
    // traffic; bases named by unsigned configuration are refused here.
    if (!isAllowedApiBase(b))
        throw std::invalid_argument(
            (QStringLiteral("Refused to store an API base outside the allow-list: ") + b).toStdString());
    // Written before the configuration: resolve() prefers this key, so it does not return the old
    // configured base while the second write is pending.
    co_await localStoreWrite(kActiveBaseKey, b);

    if (configText && isUsableConfigJson(*configText)) {
        QString text = *configText;
        const auto document = parseObject(text);
        const QString configured = configBaseUrlField(document->value(kConfigKey).toObject());
        // Both sides are compared in normalised form, so a configuration that already names this
        // base is stored with its text unchanged rather than re-serialised.
        if (!configured.isEmpty() && normalizeApiUrl(configured) != b)
            text = patchConfigBaseUrl(text, b);
        co_await localStoreWrite(kConfigKey, text);
        co_return;
    }

    // An unusable `configText` is dropped, not reported; the document already in the store is
    // updated instead and keeps its other settings.
    const auto stored = storedConfigDocument();
    if (stored && stored->value(kConfigKey).isObject()) {
        QJsonObject document = *stored;
        QJsonObject config = document.value(kConfigKey).toObject();
        config.insert(QStringLiteral("baseUrl"), b);
        document.insert(kConfigKey, config);
        co_await localStoreWrite(kConfigKey, compactJson(document));
        co_return;
    }

    // With no document to update, a small one is built. It names the default file host too, so
    // readers of the cached configuration find both addresses.
    const QJsonObject minimal{
        {kConfigKey, QJsonObject{{QStringLiteral("baseUrl"), b}, {QStringLiteral("fileUrl"), defaultFileBaseUrl()}}}};
    co_await localStoreWrite(kConfigKey, compactJson(minimal));
}

// The four values follow the field order of the struct: kept, removed, reprobe, recheck legacy.
// Reordering the fields would silently change these constants.
const ConfigRefreshActiveBaseResult ConfigRefreshActiveBaseResult::kept{true, false, false, false};
const ConfigRefreshActiveBaseResult ConfigRefreshActiveBaseResult::removedReprobe{false, true, true, false};
const ConfigRefreshActiveBaseResult ConfigRefreshActiveBaseResult::removedRecheckLegacy{false, true, false, true};

// Only adjusts the store and reports what should follow; probing again or rechecking is left to
// the caller. The new configuration must already be stored when this runs, since isKnownBase()
// judges the active base by the stored document.
QCoro::Task<ConfigRefreshActiveBaseResult> refreshActiveBaseAfterConfig(bool v2Mode)
{
    if (v2Mode) {
        const QVariant active = localStoreRead(kActiveBaseKey);
        std::optional<QString> text;
        // A stored value that is not text leaves `text` unset; isKnownBase() then says no and the
        // entry is removed.
        if (active.typeId() == QMetaType::QString)
            text = active.toString();
        if (ApiBaseUrlResolver::isKnownBase(text))
            co_return ConfigRefreshActiveBaseResult::kept;
        co_await localStoreRemove(kActiveBaseKey);
        co_return ConfigRefreshActiveBaseResult::removedReprobe;
    }
    // In legacy mode the stored base is dropped without asking whether it is still known.
    co_await localStoreRemove(kActiveBaseKey);
    co_return ConfigRefreshActiveBaseResult::removedRecheckLegacy;
}

QString ApiBaseUrlResolver::envRaw(const QString &key)
{
    return rawEnv(key);
}

// The key decides the treatment. A new URL or list setting must be added to one of these sets,
// otherwise its text comes back raw, not even trimmed.
QString ApiBaseUrlResolver::envValue(const QString &key)
{
    static const QSet<QString> urlKeys = {QStringLiteral("CONST_URL"), QStringLiteral("API_BASE_URL"),
                                          QStringLiteral("CONFIG_URL"), QStringLiteral("CONFIG_OBJECT_URL"),
                                          QStringLiteral("GITHUB_URL")};
    static const QSet<QString> listKeys = {QStringLiteral("API_FALLBACK_URLS"), QStringLiteral("CONFIG_BOOTSTRAP_URLS")};
    const QString raw = rawEnv(key);
    if (urlKeys.contains(key))
        return normalizeApiUrl(raw);
    if (listKeys.contains(key))
        return normalizeUrlList(raw);
    return raw;
}

QString ApiBaseUrlResolver::resolve()
{
    if (useLocalApi())
        return localApiBaseUrl();
    if (!skipDomainFailover()) {
        const QString active = localStoreText(kActiveBaseKey).trimmed();
        if (!active.isEmpty())
            return withoutTrailingSlashes(active);
        if (const auto configured = cachedConfigBaseUrl())
            return *configured;
    }
    // Placed after the stored choices, so editing API_BASE_URL does not move a run that still has
    // an active or cached base, unless failover is skipped.
    const QString api = envValue(QStringLiteral("API_BASE_URL")).trimmed();
    if (!api.isEmpty())
        return withoutTrailingSlashes(api);
    const QString applied = localStoreText(kAppliedBaseKey).trimmed();
    if (!applied.isEmpty())
        return withoutTrailingSlashes(applied);
    return defaultApiBaseUrl();
}

// With `primaryFirst` the order is primary, default, dotenv fallbacks, stored configuration;
// otherwise the last active base leads, followed by configuration, fallbacks, primary and default.
// Repeats keep their earliest place. With nothing stored and no dotenv entries, primary and
// default are both the built-in base, so the list has one entry.
QStringList ApiBaseUrlResolver::candidateBases(bool primaryFirst)
{
    BaseList bases;
    const auto add = [&bases](const std::optional<QString> &entry) { bases.add(entry); };
    const QStringList fallbacks = splitUrlList(envValue(QStringLiteral("API_FALLBACK_URLS")));
    if (primaryFirst) {
        const QString primary = primaryApiBaseUrl();
        bases.add(primary);
        const QString fallbackDefault = defaultApiBaseUrl();
        if (fallbackDefault != primary)
            bases.add(fallbackDefault);
        for (const QString &item : fallbacks)
            bases.add(item);
        addStoredConfigBases(add);
    } else {
        bases.add(localStoreText(kActiveBaseKey));
        bases.add(storedConfigBaseUrl());
        addStoredConfigBases(add);
        for (const QString &item : fallbacks)
            bases.add(item);
        bases.add(primaryApiBaseUrl());
        bases.add(defaultApiBaseUrl());
    }
    QStringList list = bases.list();
    // Callers get at least one entry to try, even when each source was blank.
    if (list.isEmpty())
        list.append(resolve());
    return list;
}

bool ApiBaseUrlResolver::isKnownBase(const std::optional<QString> &text)
{
    const QString normalised = normalizeApiUrl(text.value_or(QString()).trimmed());
    if (normalised.isEmpty())
        return false;
    const QUrl url(normalised, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty()
        || url.scheme().toLower() != QLatin1String("https"))
        return false;

    BaseList known;
    const auto add = [&known](const std::optional<QString> &entry) { known.add(entry); };
    known.add(primaryApiBaseUrl());
    known.add(defaultApiBaseUrl());
    for (const QString &item : splitUrlList(envValue(QStringLiteral("API_FALLBACK_URLS"))))
        known.add(item);
    known.add(storedConfigBaseUrl());
    addStoredConfigBases(add);
    const QStringList set = known.list();
    // The list holds bases after the retired-host mapping, so a base on a retired host is found
    // only through its mapped form.
    if (set.contains(normalised) || set.contains(mapRetiredApiHost(normalised)))
        return true;
    // Last resort for a base no source names: the host alone decides, whatever the path or port.
    return NetworkSecurityPolicy::isAllowedHost(url.host());
}

// The first call fixes the answer for the life of the object, so later changes to the store or
// dotenv file do not show. When that first call happens therefore matters.
QString ConstantApiBase::value()
{
    if (!m_base)
        m_base = ApiBaseUrlResolver::resolve();
    return *m_base;
}
