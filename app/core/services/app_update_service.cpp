/*
 * Finds out whether a newer build exists and where the user may get it, then blocks, offers it or
 * stays quiet. check() takes a live cache entry or calls fetch(), which passes the server's answer
 * through acceptedUpdateObject and stores it. The destination is not stored, so
 * applyUpdateDestination works it out again for cached answers. Blocking and offering both rest on
 * actionableUpdateUrl: an update without an acceptable link does neither. Failures in check() and
 * startupGate() end as "nothing known", so the app goes on.
 */
#include "app/core/services/app_update_service.h"

#include "app/core/api/pinned_http_client.h"
#include "app/core/config/api_base_url_resolver.h"
#include "app/core/config/app_settings.h"
#include "app/core/config/security_settings.h"
#include "app/core/security/external_link_opener.h"
#include "app/core/security/network_security_policy.h"
#include "app/core/services/domain_manifest.h"
#include "app/core/services/local_store.h"
#include "app/core/services/store_access_gate_headers.h"
#include "app/core/utils/flexible_date.h"
#include "platform/clock.h"
#include "platform/debug_log.h"
#include "platform/dotenv.h"
#include "platform/json_value.h"
#include "platform/package_info.h"
#include "toolkit/async.h"
#include "toolkit/service_registry.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QUrlQuery>

namespace {
using JsonValue::Kind;

const QString blockedEndpoint = QStringLiteral("Blocked update-check endpoint");

bool hostMatches(const QString &host, const QStringList &hosts, const QStringList &suffixes)
{
    if (hosts.contains(host))
        return true;
    // Suffixes are compared as they stand, so an entry needs its own leading dot to keep to
    // subdomains. Without the dot it would also match a longer name that merely ends in the same
    // letters. The host has to be lower-cased already.
    for (const QString &suffix : suffixes) {
        if (host.endsWith(suffix))
            return true;
    }
    return false;
}

// Parses as an https URL with a host, no user information, and no port but
// 443; the lower-cased host, or nothing.
std::optional<QString> secureHostOf(const QString &text, QUrl *parsed = nullptr)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // Strict mode refuses malformed text; Qt's default mode would try to repair it, and the checks
    // below would then judge something other than what was received.
    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    if (url.scheme().toLower() != QLatin1String("https"))
        return std::nullopt;
    if (!url.userInfo().isEmpty())
        return std::nullopt;
    // port() is -1 when the URL names none.
    if (url.port() != -1 && url.port() != 443)
        return std::nullopt;
    if (parsed)
        *parsed = url;
    return url.host().toLower();
}

QString packageIdentifier()
{
    // A blank entry in the environment file counts as unset and falls back to the built-in
    // identifier.
    const QString configured = DotEnv::instance().value(AppSettings::packageIdentifierKey).trimmed();
    return configured.isEmpty() ? AppSettings::packageIdentifier : configured;
}

AndroidUpdateDestinationResult unavailable(const QString &reason)
{
    return AndroidUpdateDestinationResult{AndroidUpdateDestinationType::unavailable, QString(), reason};
}

AndroidUpdateDestinationResult googlePlayDestination(const std::optional<QString> &storeUrl)
{
    // Each refusal carries its own reason code, which applyUpdateDestination copies into the
    // result for the log lines.
    if (!storeUrl || storeUrl->trimmed().isEmpty())
        return unavailable(QStringLiteral("missing_play_url"));
    const QUrl url(storeUrl->trimmed(), QUrl::StrictMode);
    const QString path = url.path().toLower();
    // The path must be the details page itself or lie below it; the slash in the second form keeps
    // out "/store/apps/detailsx". User information and odd ports are not looked at here but later,
    // when actionableUpdateUrl puts the resolved URL through isSafeUpdateUrl.
    const bool valid = url.isValid() && url.scheme().toLower() == QLatin1String("https")
                       && url.host().toLower() == SecuritySettings::googlePlayHost
                       && (path == QLatin1String("/store/apps/details")
                           || path.startsWith(QLatin1String("/store/apps/details/")));
    if (!valid)
        return unavailable(QStringLiteral("invalid_play_url"));
    // The link must name this very app. The comparison is case-sensitive, unlike those of scheme,
    // host and path above.
    const QString id = QUrlQuery(url).queryItemValue(QStringLiteral("id"), QUrl::FullyDecoded).trimmed();
    if (id.isEmpty() || id != packageIdentifier())
        return unavailable(QStringLiteral("wrong_play_package"));
    return AndroidUpdateDestinationResult{AndroidUpdateDestinationType::googlePlay, storeUrl->trimmed(), QString()};
}

AndroidUpdateDestinationResult directApkDestination(const std::optional<QString> &apkUrl)
{
    if (!apkUrl || apkUrl->trimmed().isEmpty())
        return unavailable(QStringLiteral("missing_apk_url"));
    const QUrl url(apkUrl->trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || url.scheme().toLower() != QLatin1String("https"))
        return unavailable(QStringLiteral("invalid_apk_url"));
    const QString host = url.host().toLower();
    // The store hosts are turned away before the lists are consulted, so an entry in those lists
    // could not let them through as a place for APK files.
    if (host == SecuritySettings::googlePlayHost || host == SecuritySettings::appleAppStoreHost)
        return unavailable(QStringLiteral("untrusted_apk_host"));
    const bool codeHosting = SecuritySettings::codeHostingHosts.contains(host);
    // Single hosts must match exactly. The domains get a dot put in front, so they cover their
    // subdomains but not the bare domain, which needs its own entry among the hosts.
    bool trusted = codeHosting || SecuritySettings::packageHosts.contains(host);
    for (const QString &domain : SecuritySettings::packageDomains)
        trusted = trusted || host.endsWith(QLatin1Char('.') + domain);
    if (!trusted)
        return unavailable(QStringLiteral("untrusted_apk_host"));
    const QString path = url.path().toLower();
    // Only the path is tested: a query after "app.apk" does no harm, and ".apk" at the end of a
    // query does not help.
    if (!path.endsWith(QLatin1String(".apk")))
        return unavailable(QStringLiteral("invalid_apk_url"));
    if (codeHosting) {
        // /<owner>/<project>/releases/download/<tag>/<file>.apk
        const QStringList segments = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        if (segments.size() < 5 || segments.at(2) != QLatin1String("releases")
            || segments.at(3) != QLatin1String("download"))
            return unavailable(QStringLiteral("invalid_apk_url"));
    }
    return AndroidUpdateDestinationResult{AndroidUpdateDestinationType::directApk, apkUrl->trimmed(), QString()};
}

bool isAndroid(const AppUpdateCheckResult &result)
{
    return result.platform.trimmed().toLower() == QLatin1String("android");
}

std::optional<QDateTime> dateAt(const QVariantMap &map, const QString &key)
{
    const QVariant value = map.value(key);
    // A number or null gives no date, which readCache and acceptedUpdateObject both treat as a
    // refusal.
    if (JsonValue::kindOf(value) != Kind::Text)
        return std::nullopt;
    return parseIsoDateTime(value.toString());
}

// The number 1, written as a JSON number.
bool isVersionOne(const QVariant &value)
{
    switch (JsonValue::kindOf(value)) {
    case Kind::Integer:
        return value.toLongLong() == 1;
    case Kind::Real:
        return value.toDouble() == 1.0;
    default:
        return false;
    }
}

QString textOf(const QVariant &value) { return JsonValue::textForm(value).value_or(QString()); }

// Refuses every request that the API allow-list refuses.
class UpdateCheckEndpointGuard : public HttpInterceptor
{
public:
    QCoro::Task<RequestOptions> onRequest(RequestOptions request) override
    {
        try {
            NetworkSecurityPolicy::ensureAllowed(request.uri(), QStringLiteral("app update check"));
        } catch (const InsecureRequestBlocked &) {
            // Rethrown as the client's own exception type, so a refused address reaches the caller
            // like any other failed request.
            throw HttpException(HttpErrorKind::badResponse, blockedEndpoint, request);
        }
        co_return request;
    }
};

std::optional<AppUpdateCheckResult> readCache()
{
    // Whatever goes wrong while reading counts as a cache miss, so a damaged entry leads to a new
    // request and not to an error.
    try {
        const std::optional<QVariantMap> cache = JsonValue::objectIn(localStoreRead(AppUpdateService::cacheKey));
        // An entry written for another platform is not used.
        if (!cache || cache->value(QStringLiteral("platform")).toString() != AppUpdateService::platform)
            return std::nullopt;
        const std::optional<QDateTime> expires = dateAt(*cache, QStringLiteral("expires_at"));
        // An entry without a readable expiry counts as expired. One that expires at this very
        // instant is still used.
        if (!expires || *expires < Clock::instance().now())
            return std::nullopt;
        const QVariant payload = cache->value(QStringLiteral("payload"));
        if (JsonValue::kindOf(payload) != Kind::Map)
            return std::nullopt;
        return AppUpdateCheckResult::fromJson(payload.toMap());
    } catch (...) {
        return std::nullopt;
    }
}

QCoro::Task<> writeCache(const AppUpdateCheckResult &result)
{
    // The expiry is fixed when the entry is written, so a later change of cacheLifetimeS does not
    // affect entries already stored.
    const QDateTime expires = Clock::instance().now().toLocalTime().addSecs(AppUpdateService::cacheLifetimeS);
    const QJsonObject cache{
        {QStringLiteral("platform"), AppUpdateService::platform},
        {QStringLiteral("expires_at"), expires.toString(Qt::ISODateWithMs)},
        {QStringLiteral("payload"), QJsonObject::fromVariantMap(result.toJson())},
    };
    co_await localStoreWrite(AppUpdateService::cacheKey,
                             QString::fromUtf8(QJsonDocument(cache).toJson(QJsonDocument::Compact)));
}
} // namespace

AndroidUpdateInstallerSource installerSourceOf(const QString &installerStore)
{
    const QString store = installerStore.trimmed();
    // Blank is kept apart from nonPlay on purpose: unknown gets no destination at all, while
    // nonPlay may lead to an APK.
    if (store.isEmpty())
        return AndroidUpdateInstallerSource::unknown;
    if (store.toLower() == QLatin1String("com.android.vending"))
        return AndroidUpdateInstallerSource::googlePlay;
    return AndroidUpdateInstallerSource::nonPlay;
}

AndroidUpdateDestinationResult resolveAndroidUpdateDestination(const AndroidUpdateDestinationRequest &request)
{
    // The installer decides first. An app installed by Google Play is sent back there whatever its
    // flavor, and an unknown installer gets nothing. Any other installer gets the APK link, but
    // only in a full build; a store build is refused before the link is even looked at.
    switch (request.installerSource) {
    case AndroidUpdateInstallerSource::googlePlay:
        return googlePlayDestination(request.storeUrl);
    case AndroidUpdateInstallerSource::unknown:
        return unavailable(QStringLiteral("unknown_installer"));
    case AndroidUpdateInstallerSource::nonPlay:
        break;
    }
    if (request.flavor == AndroidUpdateBuildFlavor::store)
        return unavailable(QStringLiteral("signing_compatibility_unproven"));
    return directApkDestination(request.apkUrl);
}

bool isSafeUpdateUrl(const QString &url)
{
    const std::optional<QString> host = secureHostOf(url);
    // The URL must pass the form checks of secureHostOf, and its host must be on the update lists.
    // Text that cannot be read as such a URL gives false.
    return host && hostMatches(*host, SecuritySettings::updateHosts, SecuritySettings::updateHostSuffixes);
}

QString actionableUpdateUrl(const AppUpdateCheckResult &result)
{
    // Android answers use only the resolved destination, never storeUrl, so applyUpdateDestination
    // must have run first. Without it the candidate is empty and the update counts as not
    // actionable.
    const QString candidate = isAndroid(result) ? result.resolvedUpdateUrl.value_or(QString()) : result.storeUrl;
    return isSafeUpdateUrl(candidate) ? candidate.trimmed() : QString();
}

bool hasOptionalUpdate(const AppUpdateCheckResult &result)
{
    // A required update is never offered as an optional one, even when it cannot block for want of
    // a link.
    if (result.status == QLatin1String("required") || actionableUpdateUrl(result).isEmpty())
        return false;
    const int order = compareAppVersions(result.currentVersion, result.latestVersion);
    if (order < 0)
        return true;
    // Equal versions are told apart by build: 2.4.0 (45) against 2.4.0 (46) is an update. An
    // unknown current build counts as 0, so any positive latest build is newer; without a latest
    // build there is nothing to offer.
    return order == 0 && result.latestBuild && result.currentBuild.value_or(0) < *result.latestBuild;
}

bool requiresForceUpdate(const AppUpdateCheckResult &result)
{
    // The link is part of the condition because a blocking overlay without one would leave the
    // user no way on.
    return result.status == QLatin1String("required") && !actionableUpdateUrl(result).isEmpty();
}

bool skipForceUpdateCheck()
{
    return envSwitch(QStringLiteral("SKIP_FORCE_UPDATE_CHECK"));
}

QCoro::Task<bool> openUpdateUrl(QString url, bool showErrorSnackbar)
{
    // actionableUpdateUrl gives an empty text when nothing may be opened; that ends here as false
    // without reaching the opener.
    if (url.trimmed().isEmpty())
        co_return false;
    co_return co_await openExternalDownloadUrl(url, showErrorSnackbar);
}

QString optionalUpdateDismissKey(const AppUpdateCheckResult &result)
{
    // The build, or the version where there is none, is part of the key, so a dismissal stored
    // under it covers that one release. With latest build 46 the key ends in "_46", and build 47
    // gets a key of its own.
    const QString latest = result.latestBuild ? QString::number(*result.latestBuild) : result.latestVersion;
    return QStringLiteral("v2_optional_update_dismiss_") + AppUpdateService::platform + QLatin1Char('_') + latest;
}

QVariantMap updateViewProperties(const AppUpdateCheckResult &result)
{
    return QVariantMap{
        {QStringLiteral("currentLabel"), formatVersionLabel(result.currentVersion, result.currentBuild)},
        {QStringLiteral("minimumLabel"), formatVersionLabel(result.minimumVersion, result.minimumBuild)},
        {QStringLiteral("latestLabel"), formatVersionLabel(result.latestVersion, result.latestBuild)},
        {QStringLiteral("releaseNotes"), result.releaseNotes.value_or(QString()).trimmed()},
        {QStringLiteral("actionableUrl"), actionableUpdateUrl(result)},
    };
}

void applyUpdateDestination(AppUpdateCheckResult &result, std::optional<QString> installerStore)
{
    // Other platforms keep their storeUrl, which actionableUpdateUrl reads directly.
    if (!isAndroid(result))
        return;
    // The cached path in check() passes no installer, so it is read here. If that throws, the
    // value stays absent, becomes an empty text below and resolves as an unknown installer.
    if (!installerStore) {
        try {
            installerStore = PackageInfo::current().installerStore;
        } catch (...) {
        }
    }
    AndroidUpdateDestinationRequest request;
    request.flavor = isStoreBuild() ? AndroidUpdateBuildFlavor::store : AndroidUpdateBuildFlavor::full;
    request.installerSource = installerSourceOf(installerStore.value_or(QString()));
    request.apkUrl = result.androidApkUrl;
    request.storeUrl = result.androidPlayUrl;
    const AndroidUpdateDestinationResult destination = resolveAndroidUpdateDestination(request);
    // Exactly one of the two fields is set afterwards and the other is cleared, so nothing from an
    // earlier resolution survives.
    if (destination.type != AndroidUpdateDestinationType::unavailable && !destination.url.isEmpty()) {
        result.resolvedUpdateUrl = destination.url;
        result.destinationReasonCode.reset();
    } else {
        result.resolvedUpdateUrl.reset();
        result.destinationReasonCode =
            destination.reasonCode.isEmpty() ? QStringLiteral("unknown_installer") : destination.reasonCode;
    }
}

QCoro::Task<std::optional<QVariantMap>> acceptedUpdateObject(QVariantMap answer)
{
    const QVariant manifest = answer.value(QStringLiteral("update_manifest"));
    const QVariant signatureValue = answer.value(QStringLiteral("update_signature"));
    const QString signature =
        JsonValue::kindOf(signatureValue) == Kind::Text ? signatureValue.toString().trimmed() : QString();
    // Tested by key, not by value: a manifest that is present but null does not count as a plain
    // answer and is refused below.
    const bool hasManifest = answer.contains(QStringLiteral("update_manifest"));

    // An unsigned plain answer is taken as it stands.
    if (!hasManifest && signature.isEmpty())
        co_return answer;
    // Half a pair is refused: a manifest without a signature, or a signature without a manifest.
    if (JsonValue::kindOf(manifest) != Kind::Map || signature.isEmpty())
        co_return std::nullopt;

    const QVariantMap m = manifest.toMap();
    const QDateTime now = Clock::instance().now();
    const std::optional<QDateTime> issuedAt = dateAt(m, QStringLiteral("issuedAt"));
    const std::optional<QDateTime> expiresAt = dateAt(m, QStringLiteral("expiresAt"));
    // The issue time may lie up to 300 seconds ahead, which allows for clocks that differ: at
    // 12:00:00 an answer issued at 12:05:00 passes and one from 12:05:01 does not. There is no
    // such allowance at the end; an expiry equal to now is already too late.
    if (!isVersionOne(m.value(QStringLiteral("v"))) || textOf(m.value(QStringLiteral("platform"))) != AppUpdateService::platform
        || !issuedAt || !expiresAt || *issuedAt > now.addSecs(300) || *expiresAt <= now)
        co_return std::nullopt;

    const QVariant updateValue = m.value(QStringLiteral("update"));
    if (JsonValue::kindOf(updateValue) != Kind::Map)
        co_return std::nullopt;
    const QVariantMap update = updateValue.toMap();
    // The platform is checked a second time because the inner object is what gets returned and
    // cached, and it carries its own value.
    if (textOf(update.value(QStringLiteral("platform"))) != AppUpdateService::platform)
        co_return std::nullopt;
    const QVariant currentValue = update.value(QStringLiteral("current"));
    if (JsonValue::kindOf(currentValue) != Kind::Map)
        co_return std::nullopt;
    // The answer speaks of this very build.
    const QVariantMap current = currentValue.toMap();
    const PackageInfo &package = PackageInfo::current();
    if (textOf(current.value(QStringLiteral("version"))) != package.version)
        co_return std::nullopt;
    const QString build = package.buildNumber.trimmed();
    // A package without a build number is matched by its version alone.
    if (!build.isEmpty() && textOf(current.value(QStringLiteral("build"))) != build)
        co_return std::nullopt;

    // The whole manifest is verified, not just the "update" part. The object returned below is
    // taken from that same manifest, so the signature covers it too.
    const QJsonValue signed_ = QJsonValue::fromVariant(manifest);
    if (!co_await DomainManifestVerifier::verify(signed_.toObject(), signature))
        co_return std::nullopt;
    co_return update;
}

HttpClient AppUpdateService::updateClient()
{
    // Built on first use and kept, so the pinning and the guard are installed once.
    if (!m_client) {
        HttpClientSettings settings;
        settings.connectTimeoutMs = timeoutMs;
        settings.receiveTimeoutMs = timeoutMs;
        HttpClient client(settings);
        locator().get<PinnedHttpClient>().install(client, timeoutMs);
        client.addInterceptor(std::make_shared<UpdateCheckEndpointGuard>());
        m_client = client;
    }
    return *m_client;
}

QCoro::Task<std::optional<AppUpdateCheckResult>> AppUpdateService::fetch()
{
    const PackageInfo package = PackageInfo::current();
    // The address is written out in full because updateClient() sets no base URL. With version
    // 2.4.0 and build 45 the query carries platform, version=2.4.0 and build=45; an empty build
    // number is left out.
    QUrl url(ApiBaseUrlResolver::resolve() + QStringLiteral("/api") + QStringLiteral("/app/update-check"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("platform"), platform);
    query.addQueryItem(QStringLiteral("version"), package.version);
    if (!package.buildNumber.isEmpty())
        query.addQueryItem(QStringLiteral("build"), package.buildNumber);
    url.setQuery(query);

    // Awaited ahead of updateClient(), whose first call installs the pinned client; keep this
    // order.
    co_await locator().get<PinnedHttpClient>().loadTrustAnchors();
    RequestOptions request;
    request.method = QStringLiteral("GET");
    request.path = url.toString(QUrl::FullyEncoded);
    request.responseType = ResponseType::json;
    const HttpResponse response = co_await updateClient().fetch(request);

    const std::optional<QVariantMap> answer = JsonValue::objectIn(response.data);
    // objectIn also accepts text that holds a JSON object. The second test refuses that form, so
    // only a body already decoded as an object goes on.
    if (!answer || JsonValue::kindOf(response.data) != Kind::Map)
        co_return std::nullopt;
    const std::optional<QVariantMap> update = co_await acceptedUpdateObject(*answer);
    if (!update) {
        logWarning(QStringLiteral("[AppUpdate] rejected unsigned/invalid update manifest"));
        co_return std::nullopt;
    }
    AppUpdateCheckResult result = AppUpdateCheckResult::fromJson(*update);
    // The fields are stored before the destination is resolved, since that depends on the
    // installed package and not on the answer.
    co_await writeCache(result);
    applyUpdateDestination(result, package.installerStore);
    co_return result;
}

QCoro::Task<std::optional<AppUpdateCheckResult>> AppUpdateService::check(bool forceRefresh)
{
    // A forced refresh skips only the reading; fetch() still writes the new answer to the cache.
    if (!forceRefresh) {
        if (std::optional<AppUpdateCheckResult> cached = readCache()) {
            applyUpdateDestination(*cached);
            co_return cached;
        }
    }
    try {
        // Awaited inside the try, so whatever fetch() throws ends here as no result. The cache is
        // not consulted again after a failure.
        co_return co_await fetch();
    } catch (...) {
        debugLog(QStringLiteral("ℹ️ [AppUpdate] check failed: ") + describeException(std::current_exception()));
        co_return std::nullopt;
    }
}

QCoro::Task<StartupUpdateGate> AppUpdateService::startupGate()
{
    try {
        std::optional<AppUpdateCheckResult> result;
        try {
            // The forced check bypasses the cache, so a blocking decision at start-up rests on a
            // fresh answer. The cap bounds the wait, and running into it counts as having no
            // answer.
            result = co_await withTimeout(check(true), startupGateCapMs);
        } catch (const TimeoutException &) {
            result.reset();
        }
        if (!result)
            co_return StartupUpdateGate{false, QVariant()};
        const QVariant update = QVariant::fromValue(*result);
        if (requiresForceUpdate(*result))
            co_return StartupUpdateGate{true, update};
        // Reached only when requiresForceUpdate said no, so here the status is "required" but no
        // link was acceptable. The gate stays open, and the log gives the Android reason code.
        if (result->status == QLatin1String("required")) {
            logWarning(QStringLiteral("[AppUpdate] status=required but no safe actionable destination (androidReason=")
                       + result->destinationReasonCode.value_or(QString()) + QStringLiteral(") — fail-open continue"));
            markForceUpdateHandled();
        }
        // The update is handed over even when it does not block, so the caller can still offer it
        // as an optional one.
        co_return StartupUpdateGate{false, update};
    } catch (...) {
        co_return StartupUpdateGate{false, QVariant()};
    }
}

QCoro::Task<bool> AppUpdateService::showForceUpdateDialog(QVariant update)
{
    // This form takes the QVariant that a StartupUpdateGate carries. The empty one from a failed
    // check does not convert and shows nothing.
    if (!update.canConvert<AppUpdateCheckResult>())
        co_return false;
    co_return co_await showForceUpdateDialog(update.value<AppUpdateCheckResult>());
}

QCoro::Task<bool> AppUpdateService::showForceUpdateDialog(AppUpdateCheckResult result)
{
    if (result.status != QLatin1String("required") || m_forceUpdateHandled)
        co_return false;
    // Set before the overlay is started, so a second call made while it is showing returns false
    // instead of stacking another one.
    m_forceUpdateHandled = true;
    if (actionableUpdateUrl(result).isEmpty()) {
        logWarning(QStringLiteral("[AppUpdate] showForceUpdateDialog skipped — required without actionable "
                                  "destination (reason=")
                   + result.destinationReasonCode.value_or(QString()) + QStringLiteral(") (soft-brick avoided)"));
        co_return false;
    }
    DialogPresenter *presenter = findSeam<DialogPresenter>();
    if (!presenter)
        co_return false;
    // The overlay never closes itself; the answer is not awaited.
    startDetached(presenter->showDialog(forceUpdateView, updateViewProperties(result)),
                  QStringLiteral("[AppUpdate] force overlay"));
    // True means that the overlay was started, not that the user has answered it.
    co_return true;
}

QCoro::Task<> AppUpdateService::showOptionalUpdateDialog(AppUpdateCheckResult result, std::function<void()> onDismiss)
{
    // Having nothing to offer counts as dismissed at once, so a caller that continues from
    // onDismiss is not held up.
    if (!hasOptionalUpdate(result)) {
        if (onDismiss)
            onDismiss();
        co_return;
    }
    DialogPresenter *presenter = findSeam<DialogPresenter>();
    if (!presenter)
        co_return;
    const QVariant answer = co_await presenter->showDialog(optionalUpdateView, updateViewProperties(result));
    // "later" dismisses; a tap outside closes without it.
    if (answer.toString() == QLatin1String("later") && onDismiss)
        onDismiss();
}
