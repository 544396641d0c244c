/*
 * Finds an API base that answers and stores it as the active one, and fetches the v2 home layout
 * ahead of its use. The search tries the base of last time, then the candidates, then the bases
 * named by configuration objects, and stops at the first success; skip mode and v2 mode branch off
 * before that. Probes go through a registered ApiBaseProbe or else _probeBase. The layout passes
 * through a single static slot, which a prefetch fills and the next take empties.
 */
#include "app/core/services/splash_bootstrap_service.h"

#include "toolkit/async.h"
#include "app/core/config/api_base_url_resolver.h"
#include "app/core/config/app_settings.h"
#include "app/core/security/network_security_policy.h"
#include "app/core/services/api_failover_service.h"
#include "app/core/config/api_mode.h"
#include "app/core/services/domain_directory.h"
#include "app/core/services/local_store.h"
#include "platform/debug_log.h"
#include "platform/dotenv.h"
#include "platform/json_value.h"
#include "app/core/services/seams_startup.h"
#include "app/core/services/stored_keys.h"

#include <QRegularExpression>
#include <QSet>
#include <QUrl>

#include <vector>

namespace {
// Seven bases are probed as 3, 3 and 1; a batch starts only when the one before has brought no
// answer.
constexpr int kBatchSize = 3;
// Set separately as the connect, send and receive limit, so it does not cap a probe as a whole.
constexpr int kProbeTimeoutMs = 3000;
constexpr int kConfigFetchTimeoutMs = 5000;

const QString kLegacyPath = QStringLiteral("/v10/orvanta/");

// Removes one slash only: "base//" becomes "base/".
QString withoutTrailingSlash(QString text)
{
    if (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    return text;
}

void report(const SplashBootstrapService::Progress &onProgress, int index, int total)
{
    if (onProgress)
        onProgress(index, total);
}

// The parked home layout and the cache key of the moment it was parked.
struct ParkedLayout
{
    HomeCatagory layout;
    QString cacheKey;
};
// Created on first use and shared by the park, take and clear functions; it holds one layout at
// most.
std::optional<ParkedLayout> &parkedLayout()
{
    static std::optional<ParkedLayout> slot;
    return slot;
}
} // namespace

QCoro::Task<bool> SplashBootstrapService::resolve(bool isFirstLaunch, Progress onProgress, Abandonment abandonment)
{
    // The found base is stored only while the caller still waits for it.
    auto persist = [abandonment](QString base, std::optional<QString> configText = std::nullopt) -> QCoro::Task<bool> {
        // False makes resolve() report failure although a base answered, because nothing was
        // stored.
        if (abandonment.isAbandoned()) {
            logInfo(QStringLiteral("[Splash] base found after the search was given up; not stored: ") + base);
            co_return false;
        }
        co_await persistActiveApiBase(base, configText);
        co_return true;
    };

    // Skip mode: the resolved base alone.
    if (skipDomainFailover()) {
        const QString base = ApiBaseUrlResolver::resolve();
        report(onProgress, 1, 1);
        if (!co_await _probeWithCurrentProbe(base))
            co_return false;
        co_return co_await persist(base);
    }

    // v2 mode: the domain directory's start-up race stores its own winner.
    if (useV2Api()) {
        // This mode does not call onProgress and does not go through persist, so the abandonment
        // is handed to the directory.
        const std::optional<HttpClient> client = locator().get<ApiFailoverService>().plainFailoverClient();
        co_return co_await locator().get<DomainDirectory>().ensureStarted(client, abandonment);
    }

    // The base that answered last time.
    const QString lastGood = normalizeApiUrl(localStoreRead(StoredKeys::activeApiBaseUrl).toString().trimmed());
    if (!lastGood.isEmpty()) {
        // Shown as 1 of 1; if this probe fails, the count starts again below with the larger
        // total.
        report(onProgress, 1, 1);
        if (co_await _probeWithCurrentProbe(lastGood))
            co_return co_await persist(lastGood);
    }

    // The candidates, probed in batches, then the bases the configuration
    // objects name.
    const QStringList candidates = ApiBaseUrlResolver::candidateBases(isFirstLaunch);
    const QStringList configUrls = _configObjectUrls();
    // An estimate, since the bases inside the configuration objects are not known yet. With 5
    // candidates and 2 URLs it is 11; if the first object names 9 bases, their progress runs from
    // 7 to 15, so the index can pass the total.
    const int total = int(candidates.size() + configUrls.size()) + 4;

    if (const auto found = co_await _probeInBatches(candidates, onProgress, 0, total))
        co_return co_await persist(*found);

    int index = int(candidates.size());
    for (const QString &url : configUrls) {
        // The URL itself takes one place in the count; the bases it named are added after their
        // batches have failed.
        ++index;
        report(onProgress, index, total);
        const std::optional<QString> text = co_await _fetchConfigText(url);
        if (!text)
            continue;
        const QStringList bases = _basesFromConfig(*text);
        if (bases.isEmpty())
            continue;
        // The configuration text is stored together with a base that came from it; the other paths
        // store the base alone.
        if (const auto found = co_await _probeInBatches(bases, onProgress, index, total))
            co_return co_await persist(*found, *text);
        index += int(bases.size());
    }
    co_return false;
}

// Any exception, a timeout included, means not reachable, so one bad host cannot end the search.
QCoro::Task<bool> SplashBootstrapService::_probeUrl(QString url)
{
    try {
        RequestOptions request;
        request.method = QStringLiteral("GET");
        request.path = url;
        request.responseType = ResponseType::text;
        // Bounded like the send and receive phases, so an unreachable host
        // cannot hold a probe longer than an answering one.
        request.connectTimeoutMs = kProbeTimeoutMs;
        request.sendTimeoutMs = kProbeTimeoutMs;
        request.receiveTimeoutMs = kProbeTimeoutMs;
        request.validateStatus = [](int status) { return _probeStatusMeansReachable(status); };
        const HttpResponse response = co_await locator().get<ApiFailoverService>().plainFailoverClient().fetch(request);
        co_return _probeStatusMeansReachable(response.statusCode);
    } catch (...) {
        co_return false;
    }
}

bool SplashBootstrapService::_probeStatusMeansReachable(std::optional<int> status)
{
    if (!status)
        return false;
    // A 400 counts because a server did answer, even if it refused the request. So 204 and 400
    // pass, while 302, 404 and 500 do not.
    return (*status >= 200 && *status <= 299) || *status == 400;
}

// "BASE/" gives "BASE/api/health" in v2 mode and "BASE/v10/orvanta/home.php" otherwise; dropping
// the slash first avoids a double one.
QString SplashBootstrapService::_healthUrl(const QString &base)
{
    const QString root = withoutTrailingSlash(base);
    if (useV2Api())
        return root + QStringLiteral("/api/health");
    return root + kLegacyPath + QStringLiteral("home.php");
}

QCoro::Task<bool> SplashBootstrapService::_probeBase(QString base)
{
    const QString root = withoutTrailingSlash(base.trimmed());
    if (root.isEmpty())
        co_return false;
    // A base the API allow-list refuses could not be stored as the active
    // one, so it is not asked either.
    if (!NetworkSecurityPolicy::isAllowedUri(QUrl(root))) {
        logWarning(QStringLiteral("[Splash] base not allowed, not probed: ") + root);
        co_return false;
    }
    if (co_await _probeUrl(_healthUrl(root)))
        co_return true;
    if (!useV2Api())
        co_return false;
    // Second chance in v2 mode: a server whose health address fails still passes if its home
    // layout answers. It runs after the first probe, so a dead base can cost two time limits in a
    // row.
    co_return co_await _probeUrl(root + QStringLiteral("/api/layouts/home?platform=") + QStringLiteral("android"));
}

QCoro::Task<bool> SplashBootstrapService::_probeWithCurrentProbe(QString base)
{
    // A registered probe replaces _probeBase completely. If it throws, the base counts as not
    // answering.
    ApiBaseProbe *probe = locator().find<ApiBaseProbe>();
    if (!probe)
        co_return co_await _probeBase(base);
    try {
        co_return co_await probe->probe(base);
    } catch (...) {
        co_return false;
    }
}

// Returns the first base in list order that answered, not the fastest: if A and C of a batch both
// answer and C is quicker, A is still chosen. The list order is therefore the preference.
QCoro::Task<std::optional<QString>> SplashBootstrapService::_probeInBatches(QStringList bases, Progress onProgress,
                                                                            int startIndex, int total)
{
    if (bases.isEmpty())
        co_return std::nullopt;
    const int shownTotal = total > 0 ? total : int(bases.size());
    int index = startIndex;
    for (qsizetype first = 0; first < bases.size(); first += kBatchSize) {
        const QStringList batch = bases.mid(first, kBatchSize);
        // Every probe of the batch is under way before any is awaited.
        std::vector<SharedTask<bool>> probes;
        for (const QString &base : batch) {
            // Reported when a probe starts, not when it ends, so progress moves by a whole batch
            // at once: 1, 2, 3, then a pause.
            report(onProgress, index + 1, shownTotal);
            ++index;
            probes.push_back(SharedTask<bool>::start(_probeWithCurrentProbe(base)));
        }
        std::vector<bool> answered;
        // Every probe is awaited even after a success, so a batch takes as long as its slowest
        // member. A throwing probe keeps its place as false, which holds the answers aligned with
        // the batch.
        for (const auto &probe : probes) {
            bool ok = false;
            try {
                ok = co_await probe.wait();
            } catch (...) {
            }
            answered.push_back(ok);
        }
        for (qsizetype i = 0; i < batch.size(); ++i) {
            if (answered[size_t(i)])
                co_return batch[i];
        }
    }
    co_return std::nullopt;
}

// With id "7", "u" becomes "u?versionId=7" and "u?a=1" becomes "u?a=1&versionId=7". A URL that
// already names a version is left alone.
QString SplashBootstrapService::_withVersionId(const QString &url, const QString &id)
{
    if (id.isEmpty() || url.contains(QStringLiteral("versionId=")))
        return url;
    const QChar joiner = url.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?');
    return url + joiner + QStringLiteral("versionId=") + id;
}

QStringList SplashBootstrapService::_configObjectUrls()
{
    const QString versionId = ApiBaseUrlResolver::envValue(QStringLiteral("CONFIG_OBJECT_VERSION_ID")).trimmed();
    QString builtIn = envValue(AppSettings::configObjectStoreUrlKey).value_or(QString()).trimmed();
    if (builtIn.isEmpty())
        builtIn = AppSettings::configObjectStoreUrl;
    // The order is the order in which resolve() asks them. The last one gets no version id.
    const QStringList urls = {
        _withVersionId(builtIn, versionId),
        _withVersionId(ApiBaseUrlResolver::envValue(QStringLiteral("CONFIG_OBJECT_URL")), versionId),
        ApiBaseUrlResolver::envValue(QStringLiteral("CONFIG_URL")),
    };
    QStringList out;
    for (const QString &url : urls) {
        const QString normalised = normalizeApiUrl(url.trimmed());
        // Duplicates are dropped after normalising, so the same object is not fetched twice; the
        // first place is kept.
        if (!normalised.isEmpty() && !out.contains(normalised))
            out << normalised;
    }
    return out;
}

QCoro::Task<std::optional<QString>> SplashBootstrapService::_fetchConfigText(QString url)
{
    try {
        RequestOptions request;
        request.method = QStringLiteral("GET");
        request.path = url;
        request.responseType = ResponseType::json;
        request.sendTimeoutMs = kConfigFetchTimeoutMs;
        request.receiveTimeoutMs = kConfigFetchTimeoutMs;
        const HttpResponse response = co_await locator().get<ApiFailoverService>().plainFailoverClient().fetch(request);
        // Stricter than a probe: only a 200 carries a configuration worth reading.
        if (response.statusCode != 200)
            co_return std::nullopt;
        // A text answer as it is, an object or a list as compact JSON.
        QString text;
        const JsonValue::Kind kind = JsonValue::kindOf(response.data);
        // Other kinds, such as a number, leave the text empty for the check below.
        if (kind == JsonValue::Kind::Text || kind == JsonValue::Kind::Map || kind == JsonValue::Kind::List)
            text = JsonValue::textForm(response.data).value_or(QString());
        if (!isUsableConfigJson(text))
            co_return std::nullopt;
        co_return text;
    } catch (...) {
        co_return std::nullopt;
    }
}

QStringList SplashBootstrapService::_basesFromConfig(const QString &text)
{
    QStringList out;
    const auto document = JsonValue::decodeObject(text.toUtf8());
    // Without an object under "config" the list stays empty, and resolve() goes on to the next
    // URL.
    if (!document || JsonValue::kindOf(document->value(QStringLiteral("config"))) != JsonValue::Kind::Map)
        return out;
    const QVariantMap config = document->value(QStringLiteral("config")).toMap();

    // Lets one text hold several bases: "a, b;c" gives a, b and c, each trimmed before it is
    // normalised.
    static const QRegularExpression separators(QStringLiteral("[,;\\r\\n]"));
    auto add = [&out](const QString &entry) {
        const QString base = normalizeApiUrl(entry.trimmed());
        if (!base.isEmpty() && !out.contains(base))
            out << base;
    };
    auto addValue = [&](const QVariant &value) {
        if (JsonValue::kindOf(value) == JsonValue::Kind::Text) {
            for (const QString &part : value.toString().split(separators))
                add(part);
        } else if (JsonValue::kindOf(value) == JsonValue::Kind::List) {
            for (const QVariant &item : value.toList())
                add(item.toString());
        }
    };
    // The order of these calls sets the probing order, so "baseUrl" is tried first. A base
    // repeated in the fallback lists keeps its earlier place.
    addValue(config.value(QStringLiteral("baseUrl")));
    addValue(config.value(QStringLiteral("apiFallbackUrls")));
    addValue(config.value(QStringLiteral("api_fallback_urls")));
    return out;
}

QCoro::Task<> SplashBootstrapService::prefetchHomeLayout()
{
    if (!useV2Api())
        co_return;
    if (!findSeam<HomeLayoutSource>()) {
        debugLog(QStringLiteral("ℹ️ Home layout prefetch skipped: no layout service"));
        co_return;
    }
    // Held for the whole prefetch: the registry may let the service go while
    // the answer is on its way.
    const std::shared_ptr<HomeLayoutSource> source = locator().getShared<HomeLayoutSource>();
    try {
        const HomeCatagory layout = co_await source->fetchHome();
        // An answer without rows is neither cached nor parked, so it cannot overwrite a layout
        // that has content.
        const bool hasSections = layout.data && layout.data->rows && !layout.data->rows->isEmpty();
        if (!hasSections)
            co_return;
        // The cache is written first; if that throws, nothing is parked.
        co_await source->writeCache(layout);
        parkPrefetchedHomeLayout(layout);
    } catch (...) {
        logWarning(QStringLiteral("Home layout prefetch failed: ") + describeException(std::current_exception()));
    }
}

void SplashBootstrapService::parkPrefetchedHomeLayout(const HomeCatagory &layout)
{
    HomeLayoutSource *source = findSeam<HomeLayoutSource>();
    if (!useV2Api() || !source)
        return;
    const QString key = source->layoutCacheKey();
    // Replaces a layout parked earlier, taken or not.
    parkedLayout() = ParkedLayout{layout, key};
    debugLog(QStringLiteral("📌 [HomeLayout] start-up layout parked for %1").arg(key));
}

std::optional<HomeCatagory> takePrefetchedHomeLayout()
{
    std::optional<ParkedLayout> parked = std::move(parkedLayout());
    // Moving out of an optional leaves it engaged, so the slot has to be reset. This happens
    // before the checks: a layout whose cache key no longer matches is dropped, not kept for a
    // later call.
    parkedLayout().reset();
    HomeLayoutSource *source = findSeam<HomeLayoutSource>();
    if (!parked || !source || parked->cacheKey != source->layoutCacheKey())
        return std::nullopt;
    return std::move(parked->layout);
}

void clearPrefetchedHomeLayout() { parkedLayout().reset(); }
