/*
 * Sends the app's legacy API requests and moves to another base when the current one fails. Each
 * verb call first makes sure the shared client is built, then cuts its path to a relative one and
 * hands both to requestWithDomainFailover, which joins the path to one candidate base at a time.
 * Whatever goes out on the client passes LegacyHandlers, where the allow-list is checked and the
 * auth headers are set. A base that answers becomes the active one, so later calls start from the
 * stored result of earlier ones.
 */
#include "app/core/services/secure_api_service.h"

#include "platform/clock.h"
#include "app/core/api/pinned_http_client.h"
#include "app/core/config/addressing_settings.h"
#include "app/core/config/api_base_url_resolver.h"
#include "app/core/security/network_security_policy.h"
#include "app/core/services/api_failover_service.h"
#include "app/core/config/api_mode.h"
#include "app/core/services/auth_interceptor.h"
#include "app/core/services/domain_diagnostics.h"
#include "app/core/services/domain_directory.h"
#include "app/core/services/secure_storage_service.h"
#include "platform/debug_log.h"
#include "toolkit/service_registry.h"

#include <deque>
#include <stdexcept>

namespace {
const QString kLegacyPrefix = QStringLiteral("/v10/orvanta/");

// Lets one request at a time through the header step, in arrival order.
class RequestQueue
{
public:
    // Returns at once when the queue is free, otherwise waits for its turn. Every acquire needs
    // one release, or all later requests wait forever.
    QCoro::Task<> acquire()
    {
        if (!m_busy) {
            m_busy = true;
            co_return;
        }
        auto turn = std::make_shared<detail::CompletionSignal>();
        m_waiting.push_back(turn);
        co_await turn->next();
    }

    void release()
    {
        // With waiters left, m_busy stays true and the turn passes straight to the oldest, so a
        // newcomer cannot slip in between. If A holds the turn while B and C wait, A's release
        // wakes B, and C waits for B's release.
        if (m_waiting.empty()) {
            m_busy = false;
            return;
        }
        auto next = m_waiting.front();
        // Popped before finish(), since the woken request may run at once and call release itself.
        m_waiting.pop_front();
        next->finish();
    }

private:
    bool m_busy = false;
    std::deque<std::shared_ptr<detail::CompletionSignal>> m_waiting;
};

// The legacy client's handler set: the allow-list, then the auth headers,
// one request at a time; the 401 step of AuthInterceptor on failures.
class LegacyHandlers : public HttpInterceptor
{
public:
    QCoro::Task<RequestOptions> onRequest(RequestOptions request) override
    {
        co_await m_queue->acquire();
        std::exception_ptr refused;
        try {
            NetworkSecurityPolicy::ensureAllowed(request.uri(), QStringLiteral("api request"));
            AuthInterceptor auth(&locator().get<SecureStorageService>());
            request = co_await auth.onRequest(std::move(request));
        } catch (...) {
            // Kept rather than thrown here, so that a refused address or a failed header step
            // still releases the queue before the error goes on.
            refused = std::current_exception();
        }
        m_queue->release();
        if (refused)
            std::rethrow_exception(refused);
        co_return request;
    }

    QCoro::Task<ErrorVerdict> onError(HttpException error, HttpClient client) override
    {
        AuthInterceptor auth(&locator().get<SecureStorageService>());
        co_return co_await auth.onError(std::move(error), std::move(client));
    }

private:
    std::shared_ptr<RequestQueue> m_queue = std::make_shared<RequestQueue>();
};

QCoro::Task<HttpResponse> sendOnBase(HttpClient client, RequestOptions request, QString url)
{
    // The full address travels in the path with no base beside it, so each attempt goes to the
    // base chosen by the caller.
    request.baseUrl.clear();
    request.path = url;
    co_return co_await client.fetch(std::move(request));
}

QCoro::Task<> moveToBase(QString base)
{
    co_await persistActiveApiBase(base);
    co_await applyActiveApiBase();
}
} // namespace

QCoro::Task<> SecureApiService::build(SecureApiService *service)
{
    co_await locator().get<PinnedHttpClient>().loadTrustAnchors();
    HttpClientSettings settings;
    settings.baseUrl = legacyClientBaseUrl();
    settings.connectTimeoutMs = AddressingSettings::legacyConnectTimeoutMs;
    settings.receiveTimeoutMs = AddressingSettings::legacyReceiveTimeoutMs;
    settings.headers.set(QStringLiteral("Content-Type"), QStringLiteral("application/json"));
    settings.headers.set(QStringLiteral("Accept"), QStringLiteral("application/json"));
    HttpClient client(settings);
    locator().get<PinnedHttpClient>().install(client, AddressingSettings::legacyConnectTimeoutMs);
    client.addInterceptor(std::make_shared<LegacyHandlers>());
    // Set only after every step has succeeded; a build that throws leaves the service
    // uninitialised and init can try again.
    service->_httpClient = client;
    service->_initialized = true;
}

QCoro::Task<> SecureApiService::init()
{
    if (_initialized)
        co_return;
    // Calls that arrive during a build share its run, and a failed run is replaced by the next
    // call.
    if (!_initRun || _initRun->failed())
        _initRun = SharedTask<>::start(build(this));
    // A copy of its own keeps the awaited run alive even if another call replaces _initRun.
    const SharedTask<> run = *_initRun;
    co_await run.wait();
}

QCoro::Task<> SecureApiService::rebase()
{
    co_await init();
    _httpClient->setBaseUrl(legacyClientBaseUrl());
}

HttpClient SecureApiService::httpClient() const
{
    if (!_httpClient)
        throw std::logic_error("SecureApiService not initialized. Call init() first.");
    return *_httpClient;
}

QCoro::Task<HttpResponse> SecureApiService::get(QString path, QVariantMap queryParameters)
{
    co_await init();
    const QString relative = legacyRelativePath(path);
    co_return co_await requestWithDomainFailover(QStringLiteral("GET"), relative, *_httpClient, RequestBody(),
                                                 std::nullopt, std::move(queryParameters));
}

QCoro::Task<HttpResponse> SecureApiService::post(QString path, RequestBody data)
{
    co_await init();
    const QString relative = legacyRelativePath(path);
    co_return co_await requestWithDomainFailover(QStringLiteral("POST"), relative, *_httpClient, std::move(data));
}

QCoro::Task<HttpResponse> SecureApiService::postMultipart(QString path, MultipartForm data, QVariantMap queryParameters)
{
    co_await init();
    const QString relative = legacyRelativePath(path);
    co_return co_await requestWithDomainFailover(QStringLiteral("POST"), relative, *_httpClient,
                                                 RequestBody::multipart(data), std::nullopt,
                                                 std::move(queryParameters));
}

// Both "/v10/orvanta/list" and "list" become "list"; an absolute address throws, as the base is
// chosen later.
QString legacyRelativePath(const QString &path)
{
    QString p = path.trimmed();
    if (p.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        || p.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        throw std::invalid_argument(
            "SecureApiService: مسیر مطلق پشتیبانی نمی‌شود؛ از مسیر نسبی /v10/orvanta/ استفاده کن.");
    if (!p.startsWith(QLatin1Char('/')))
        p.prepend(QLatin1Char('/'));
    if (p.startsWith(kLegacyPrefix))
        return p.mid(kLegacyPrefix.size());
    return p.mid(1);
}

// "list" gets the legacy prefix after the base, while a path with a leading slash is appended as
// it stands. One trailing slash of the base is dropped first to avoid a double one.
QString joinBaseAndPath(const QString &base, const QString &path)
{
    QString b = base;
    if (b.endsWith(QLatin1Char('/')))
        b.chop(1);
    if (useV2Api() && path.startsWith(QLatin1String("/api/")))
        return b + path;
    if (path.startsWith(QLatin1Char('/')))
        return b + path;
    return b + kLegacyPrefix + path;
}

QCoro::Task<HttpResponse> requestWithDomainFailover(QString method, QString path, HttpClient client,
                                                    RequestBody data, std::optional<RequestOptions> options,
                                                    QVariantMap queryParameters)
{
    const RequestOptions given = options.value_or(RequestOptions());
    RequestOptions request;
    request.method = method;
    request.headers = given.headers;
    request.responseType = given.responseType;
    request.validateStatus = given.validateStatus;
    request.sendTimeoutMs = given.sendTimeoutMs;
    request.connectTimeoutMs = given.connectTimeoutMs;
    request.receiveTimeoutMs = given.receiveTimeoutMs.value_or(AddressingSettings::legacyDefaultReceiveTimeoutMs);
    request.body = data;
    request.queryParameters = queryParameters;

    // Without failover there is a single attempt on the active base, and its failure goes to the
    // caller unchanged.
    if (skipDomainFailover()) {
        const QString url = joinBaseAndPath(normalizeApiUrl(activeApiBaseUrl()), path);
        if (!NetworkSecurityPolicy::isAllowedUri(QUrl(url))) {
            try {
                // Called for its exception, which is wrapped so that callers catch a refusal as an
                // HttpException too.
                NetworkSecurityPolicy::ensureAllowed(QUrl(url), QStringLiteral("api request"));
            } catch (...) {
                throw HttpException::fromOtherError(std::current_exception(), request);
            }
        }
        co_return co_await sendOnBase(client, request, url);
    }

    const QStringList bases = ApiBaseUrlResolver::candidateBases(false);
    int moves = 0;
    std::optional<HttpException> lastFailure;
    for (qsizetype i = 0; i < bases.size(); ++i) {
        const QString &base = bases.at(i);
        const bool last = i == bases.size() - 1;
        // The last base is tried even when marked unhealthy, so a list of unhealthy bases still
        // gets one attempt.
        if (!last && locator().get<DomainDirectory>().isUnhealthy(base))
            continue;
        const QString url = joinBaseAndPath(base, path);
        // Bases named by unsigned configuration get no request unless the
        // allow-list admits them; the next base is tried instead.
        if (!NetworkSecurityPolicy::isAllowedUri(QUrl(url))) {
            debugLog(QStringLiteral("🌐 [Legacy] base outside the allow-list skipped: ") + base);
            continue;
        }

        // The outcome is carried out of the try because a catch block cannot co_await, and so that
        // an error while moving base is not taken for a failed request.
        std::optional<HttpResponse> response;
        std::optional<HttpException> failure;
        try {
            response = co_await sendOnBase(client, request, url);
        } catch (const HttpException &error) {
            failure = error;
        }
        if (response) {
            if (base != normalizeApiUrl(activeApiBaseUrl()))
                co_await moveToBase(base);
            co_return *response;
        }
        // Other errors would not be helped by a new base, so this one keeps its health mark.
        if (!isFailoverError(*failure))
            throw *failure;
        lastFailure = failure;
        locator().get<DomainDirectory>().markUnhealthy(base);
        DomainDiagnostics::log(0, failureReason(*failure), base, failure->statusCode());

        // The server may have acted on the request before it failed, so it is not sent again. The
        // active base still moves on for the next call.
        if (!isIdempotentMethod(method)) {
            const auto next = co_await locator().get<DomainDirectory>().nextHealthyBase(base);
            if (next)
                co_await moveToBase(*next);
            throw *failure;
        }
        // At most three bases are tried: with four failing, moves is 0, 1, then 2 at the third,
        // which throws before the fourth.
        if (moves > 1 || last)
            throw *failure;
        ++moves;
    }
    // Reached when the bases after a failed one were all skipped.
    if (lastFailure)
        throw *lastFailure;
    // No base got a request here; the path is filled in so the error names what was asked for.
    RequestOptions failed = request;
    failed.path = path;
    throw HttpException(HttpErrorKind::unknown, QStringLiteral("All API bases failed"), failed);
}
