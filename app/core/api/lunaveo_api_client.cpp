/*
 * Sends the app's API requests through one HTTP client whose hooks prepare requests and handle
 * failures. init() has to finish first, since the request methods throw without a client. On the
 * way out, onRequest adds token, app and profile headers under a time cap; on failure, onError may
 * renew the token and resend, then try another base. Marks stored in a request's extras tell
 * onError what has already happened to it, which keeps a 401 from being renewed twice.
 */
#include "app/core/api/lunaveo_api_client.h"

#include "app/core/utils/url_text.h"

#include "app/core/api/pinned_http_client.h"
#include "app/core/config/api_base_url_resolver.h"
#include "app/core/api/v2_session.h"
#include "app/core/api/v2_token_refresh.h"
#include "app/core/security/network_security_policy.h"
#include "app/core/services/local_store.h"
#include "app/core/services/seams_server.h"
#include "app/core/services/store_access_gate_headers.h"
#include "app/core/utils/constants.h"
#include "toolkit/async.h"
#include "toolkit/service_registry.h"
#include "app/core/services/stored_keys.h"

// The client is one object for the whole run (held by the service registry),
// so its coroutines never outlive it.

namespace {
const QString retriedExtra = QStringLiteral("retried");
const QString authorizationHeader = QStringLiteral("Authorization");

QString pathOnly(const QString &path)
{
    // "/search?q=a" gives "/search", so the path tests below are not misled by a query.
    const qsizetype question = path.indexOf(QLatin1Char('?'));
    return question < 0 ? path : path.left(question);
}

RequestBody bodyOf(const QJsonValue &data)
{
    // A null value means no body here; it is not sent as the JSON text null.
    if (data.isUndefined() || data.isNull())
        return RequestBody();
    return RequestBody::json(data);
}

QString bearer(const std::optional<QString> &token)
{
    return QStringLiteral("Bearer ") + token.value_or(QString());
}

const QString preparationFailedExtra = QStringLiteral("preparationFailed");

// The request hook's own failure: never failed over or renewed.
bool isPreparationFailure(const HttpException &error)
{
    // Both tests count: a failure that carries a server answer is not a preparation failure, even
    // if its request has the mark.
    return !error.hasResponse() && error.request().extra(preparationFailedExtra).toBool();
}

// Holds the client by plain pointer, with a weak reference that expires when the client ends. Each
// hook has to test that reference before it touches m_owner, or a request that outlasts the client
// would follow a dangling pointer.
class ApiClientHooks : public HttpInterceptor
{
public:
    ApiClientHooks(LunaveoApiClient *owner, std::weak_ptr<const bool> alive)
        : m_owner(owner), m_alive(std::move(alive))
    {
    }

    // Once the client is gone, a request under way goes on unchanged and its
    // failure is its own: no renewal, no failover.
    QCoro::Task<RequestOptions> onRequest(RequestOptions request) override
    {
        if (m_alive.expired())
            return unchanged(std::move(request));
        return m_owner->onRequest(std::move(request));
    }
    QCoro::Task<ErrorVerdict> onError(HttpException error, HttpClient client) override
    {
        if (m_alive.expired())
            return passOn(std::move(error));
        return m_owner->onError(std::move(error), std::move(client));
    }

private:
    // The hooks are plain functions that hand on a task, so the cases without an owner need small
    // coroutines to make one. They are static and use nothing of the hook object.
    static QCoro::Task<RequestOptions> unchanged(RequestOptions request) { co_return request; }
    static QCoro::Task<ErrorVerdict> passOn(HttpException error) { co_return ErrorVerdict::next(error); }

    LunaveoApiClient *m_owner;
    std::weak_ptr<const bool> m_alive;
};
} // namespace

LunaveoApiClientNotInitialized::LunaveoApiClientNotInitialized()
    : std::logic_error("LunaveoApiClient not initialized. Call init() first.")
{
}

LunaveoApiClient::LunaveoApiClient(PackageInfoReader packageInfo) : m_packageInfoReader(std::move(packageInfo)) {}

QString LunaveoApiClient::currentApiBase()
{
    return ApiBaseUrlResolver::resolve();
}

QString LunaveoApiClient::apiRootUrl()
{
    return currentApiBase() + QStringLiteral("/api");
}

QCoro::Task<> LunaveoApiClient::init()
{
    // A repeated call keeps the existing client and its base URL; refreshBaseUrl() is what moves
    // it to a new base.
    if (m_client)
        co_return;
    co_await locator().get<PinnedHttpClient>().loadTrustAnchors();
    // Overlapping first calls share the client the first one built.
    if (m_client)
        co_return;
    HttpClient client = createHttpClient();
    attachInterceptors(client);
    // Stored only after the hooks are attached, because isInitialized() and the request methods go
    // by m_client.
    m_client = client;
    loadPackageInfo();
}

QCoro::Task<> LunaveoApiClient::refreshBaseUrl()
{
    if (!m_client) {
        // init() reads the current base while it builds the client, so nothing is left to set
        // afterwards.
        co_await init();
        co_return;
    }
    m_client->setBaseUrl(apiRootUrl());
}

bool LunaveoApiClient::isInitialized() const
{
    return m_client.has_value();
}

QString LunaveoApiClient::baseUrl() const
{
    // Empty before init(), where httpClient() would throw.
    return m_client ? m_client->baseUrl() : QString();
}

HttpClient LunaveoApiClient::httpClient() const
{
    return requireClient();
}

HttpClient LunaveoApiClient::requireClient() const
{
    // The request methods are coroutines, so there this exception arrives when the task is
    // awaited; httpClient() throws at the call itself.
    if (!m_client)
        throw LunaveoApiClientNotInitialized();
    return *m_client;
}

QCoro::Task<HttpResponse> LunaveoApiClient::get(QString path, QVariantMap queryParameters)
{
    // Held in the coroutine for the length of the request, so m_client is not read again after the
    // wait. The arguments are taken by value for the same reason: references could dangle once the
    // caller has moved on.
    const HttpClient client = requireClient();
    co_return co_await client.get(path, queryParameters);
}

QCoro::Task<HttpResponse> LunaveoApiClient::post(QString path, QJsonValue data)
{
    const HttpClient client = requireClient();
    co_return co_await client.post(path, bodyOf(data));
}

QCoro::Task<HttpResponse> LunaveoApiClient::put(QString path, QJsonValue data)
{
    const HttpClient client = requireClient();
    co_return co_await client.put(path, bodyOf(data));
}

QCoro::Task<HttpResponse> LunaveoApiClient::patch(QString path, QJsonValue data)
{
    const HttpClient client = requireClient();
    co_return co_await client.patch(path, bodyOf(data));
}

QCoro::Task<HttpResponse> LunaveoApiClient::del(QString path, QJsonValue data, QVariantMap queryParameters)
{
    const HttpClient client = requireClient();
    co_return co_await client.del(path, bodyOf(data), queryParameters);
}

HttpClient LunaveoApiClient::createHttpClient()
{
    HttpClientSettings settings;
    settings.baseUrl = apiRootUrl();
    settings.connectTimeoutMs = connectTimeoutMs;
    settings.receiveTimeoutMs = receiveTimeoutMs;
    settings.sendTimeoutMs = 0;
    // Paths come from apiPath(): they are joined to the API root as they are,
    // never read as URL text.
    settings.pathMode = PathMode::asGiven;
    settings.headers.set(QStringLiteral("Content-Type"), QStringLiteral("application/json"));
    settings.headers.set(QStringLiteral("Accept"), QStringLiteral("application/json"));
    HttpClient client(settings);
    // Installed before the client is returned, so init() does not store one without it.
    locator().get<PinnedHttpClient>().install(client, connectTimeoutMs);
    return client;
}

void LunaveoApiClient::attachInterceptors(HttpClient &client)
{
    client.addInterceptor(std::make_shared<ApiClientHooks>(this, m_alive));
}

void LunaveoApiClient::loadPackageInfo()
{
    // Version details are optional: a failed read leaves them unset instead of failing init(), and
    // prepareRequest tries again with the next request.
    try {
        if (m_packageInfoReader)
            m_packageInfo = m_packageInfoReader();
        else
            m_packageInfo = PackageInfo::current();
    } catch (...) {
        m_packageInfo.reset();
    }
}

QCoro::Task<RequestOptions> LunaveoApiClient::onRequest(RequestOptions request)
{
    // Only the cap itself is a time-out; a refused destination, or a
    // keychain or store that failed, is reported as the failure it is.
    bool timedOut = false;
    std::exception_ptr failure;
    try {
        // The request is copied, not moved, because the failure paths below still put it into the
        // exception.
        co_return co_await withTimeout(prepareRequest(request), preparationCapMs);
    } catch (const InsecureRequestBlocked &) {
        // Passed on under its own type and without the preparation mark.
        throw;
    } catch (const TimeoutException &) {
        timedOut = true;
    } catch (...) {
        failure = std::current_exception();
    }
    request.setExtra(preparationFailedExtra, true);
    if (timedOut)
        throw HttpException(HttpErrorKind::connectionTimeout, preparationTimeoutMessage, request);
    HttpException error = HttpException::fromOtherError(failure, request);
    // isPreparationFailure reads the mark from the error's own request, so it is set there as
    // well.
    error.request().setExtra(preparationFailedExtra, true);
    throw error;
}

QCoro::Task<RequestOptions> LunaveoApiClient::prepareRequest(RequestOptions request)
{
    // Comes before the token is read, so a refused destination never has credentials attached.
    NetworkSecurityPolicy::ensureAllowed(request.uri(), QStringLiteral("v2 api request"));
    const bool authRequest = isAuthEndpointPath(request.path);

    // The client can end while the token is read (sign-out, quit): the
    // request then goes on unchanged, as one that reaches an ended client.
    const std::weak_ptr<const bool> alive = m_alive;
    const std::optional<QString> token = co_await locator().get<V2Session>().accessToken();
    if (alive.expired())
        co_return request;
    // Sign-in and token paths go out without the access token and, further down, without the
    // profile headers; they still get the app's own headers.
    if (!authRequest && token && !token->isEmpty())
        request.headers.set(authorizationHeader, bearer(token));

    for (const auto &[name, value] : appChannelHeaders())
        request.headers.set(name, value);

    // A second chance for a read that failed earlier. If it fails again, the request goes out
    // without the version headers.
    if (!m_packageInfo)
        loadPackageInfo();
    if (m_packageInfo) {
        request.headers.set(QStringLiteral("X-App-Version"), m_packageInfo->version);
        request.headers.set(QStringLiteral("X-App-Build"), m_packageInfo->buildNumber);
        request.headers.set(QStringLiteral("X-App-Features"), QStringLiteral("adm_download"));
    }

    const QVariant stored = localStoreRead(StoredKeys::v2ProfileId);
    const QString profileId = stored.isValid() ? stored.toString() : QString();
    if (!profileId.isEmpty() && !authRequest) {
        request.headers.set(QStringLiteral("x-profile-id"), profileId);
        const auto &session = locator().get<V2Session>();
        const std::optional<QString> pin = session.profilePinToken();
        // The PIN token is sent only while the session holds it as valid for this very profile, so
        // one obtained for another profile is not passed along after a switch.
        if (pin && !pin->isEmpty() && session.hasValidProfilePin(profileId))
            request.headers.set(QStringLiteral("x-profile-pin-token"), *pin);
        const QString key = QStringLiteral("profile_id");
        // With the stored profile "p1", a GET of "/search" gains profile_id=p1, while a POST
        // carries the profile in the header only. A profile_id the caller has set is kept.
        if (request.method.toUpper() == QLatin1String("GET") && isProfileScopedPath(request.path)
            && !request.queryParameters.contains(key)) {
            request.queryParameters.insert(key, profileId);
        }
    }
    co_return request;
}

QCoro::Task<bool> LunaveoApiClient::refreshForRetry()
{
    _refreshing = true;
    bool renewed = false;
    // A refresh that throws counts as not renewed, so onError goes on with the 401 it already has
    // instead of raising a new error.
    try {
        renewed = co_await locator().get<V2TokenRefresh>().refresh();
    } catch (...) {
        renewed = false;
    }
    _refreshing = false;
    co_return renewed;
}

QCoro::Task<std::optional<RequestOptions>> LunaveoApiClient::tryFailover(RequestOptions request, HttpException error)
{
    // Failover is optional: with none registered the request is not resent, and onError passes the
    // failure on.
    RequestFailover *failover = findSeam<RequestFailover>();
    if (!failover)
        co_return std::nullopt;
    co_return co_await failover->tryFailover(std::move(request), std::move(error), baseUrl());
}

QCoro::Task<ErrorVerdict> LunaveoApiClient::onError(HttpException error, HttpClient client)
{
    // The error to report in the end. It starts as the original one and is replaced if a resend
    // fails in a way that says more.
    HttpException failure = error;
    RequestOptions request = error.request();

    // A 401 renews the access token once and resends. Sign-in and token
    // paths never do: their 401 is the answer (a wrong code, a refused
    // token). A 401 that meets a renewal under way joins it; one whose
    // request went out before a renewal that has finished since is resent
    // with the new token.
    if (error.statusCode() == 401 && !request.extra(retriedExtra).toBool() && !isAuthEndpointPath(request.path)) {
        const std::optional<QString> current = co_await locator().get<V2Session>().accessToken();
        bool renewed = false;
        // If the request went out with token A and the session now holds B, someone else has
        // renewed it and a resend is enough. If both are A, a refresh is needed.
        if (current && !current->isEmpty() && request.headers.value(authorizationHeader) != bearer(current))
            renewed = true;
        else
            renewed = co_await refreshForRetry();
        if (renewed) {
            // Set before the resend: if that is answered with 401 too, the mark keeps it from
            // starting another renewal.
            request.setExtra(retriedExtra, true);
            const std::optional<QString> token = co_await locator().get<V2Session>().accessToken();
            request.headers.set(authorizationHeader, bearer(token));
            // The language does not allow co_await inside a catch block, so the failure is stored
            // here and dealt with after the try, where failover can be awaited.
            std::optional<HttpException> resendFailure;
            bool otherFailure = false;
            try {
                co_return ErrorVerdict::resolve(co_await client.fetch(request));
            } catch (const HttpException &again) {
                resendFailure = again;
            } catch (...) {
                otherFailure = true;
            }
            // A failure that is not an HttpException is not reported itself; the caller gets the
            // original 401.
            if (otherFailure)
                co_return ErrorVerdict::next(failure);
            // The resend never got past preparation, so another base would not help: it is
            // rejected before failover is tried.
            if (isPreparationFailure(*resendFailure))
                co_return ErrorVerdict::reject(*resendFailure);
            // From here the resend's failure stands in for the 401, so a network error met on the
            // resend can still lead to failover.
            failure = *resendFailure;
        }
    }

    // Network failures move the app to another base; idempotent requests
    // are resent there.
    const std::optional<RequestOptions> resend = co_await tryFailover(failure.request(), failure);
    if (!resend)
        co_return ErrorVerdict::next(failure);
    std::optional<HttpException> resendFailure;
    try {
        co_return ErrorVerdict::resolve(co_await client.fetch(*resend));
    } catch (const HttpException &again) {
        resendFailure = again;
    }
    // Reports the failure met on the other base; no further base is tried from here.
    co_return ErrorVerdict::next(*resendFailure);
}

bool isAuthEndpointPath(const QString &path)
{
    static const QStringList authPaths = {
        QStringLiteral("/auth/refresh"), QStringLiteral("/auth/request-otp"), QStringLiteral("/auth/verify-otp"),
        QStringLiteral("/auth/google"),  QStringLiteral("/auth/apple"),
    };
    // The whole path has to match: "/auth/refresh?x=1" does, as the query is cut off, but
    // "/auth/refresh/x" does not.
    return authPaths.contains(pathOnly(path));
}

bool isProfileScopedPath(const QString &path)
{
    static const QStringList prefixes = {
        QStringLiteral("/watchlist"), QStringLiteral("/watch-history"), QStringLiteral("/continue-watching"),
        QStringLiteral("/downloads"), QStringLiteral("/playback"),      QStringLiteral("/search"),
        QStringLiteral("/layouts/"),  QStringLiteral("/me/"),           QStringLiteral("/watch-parties"),
    };
    const QString bare = pathOnly(path);
    for (const QString &prefix : prefixes) {
        // A plain text prefix, not a segment match: "/search" also covers "/search/recent" and
        // "/searches". Entries that end in a slash need it in the path, so "/me/" covers
        // "/me/settings" but not "/me".
        if (bare.startsWith(prefix))
            return true;
    }
    return false;
}
