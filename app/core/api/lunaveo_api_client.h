#pragma once

#include "app/core/config/api_mode.h"
#include "platform/http_client.h"
#include "platform/package_info.h"

#include <QJsonValue>
#include <QString>
#include <QVariantMap>
#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

// Thrown by every verb (and by httpClient()) before LunaveoApiClient::init()
// has built the HTTP client.
class LunaveoApiClientNotInitialized : public std::logic_error
{
public:
    LunaveoApiClientNotInitialized();
};

// The single client of the v2 REST interface. It owns one HTTP client whose
// base is the active API base plus "/api", with a request hook that checks
// the destination and adds the session, app-channel, version and profile
// headers, and an error hook that renews the access token once on a 401 and
// hands network failures to the failover hook.
//
// The verbs answer the HTTP client's response (the decoded JSON body is in
// `data`) or throw its HttpException; a 2xx answer that is not JSON fails as
// badResponse. A path is joined to the API root exactly as given (build it
// with apiPath()): a "?" or "#" in it is part of the path, not a query or a
// fragment, and a "." or ".." segment, encoded or not, is refused before
// anything is sent. Query values go in `queryParameters`.
class LunaveoApiClient
{
public:
    // Reads the package information the version headers carry; an empty
    // reader reads the installed package's.
    using PackageInfoReader = std::function<std::optional<PackageInfo>()>;

    explicit LunaveoApiClient(PackageInfoReader packageInfo = {});

    // Builds the HTTP client once; later calls return at once.
    QCoro::Task<> init();
    // Re-points the HTTP client at the current API base (runs init() when
    // there is no client yet).
    QCoro::Task<> refreshBaseUrl();
    bool isInitialized() const;
    // The HTTP client's base URL ("" before init).
    QString baseUrl() const;
    // The HTTP client, for callers that need request options of their own.
    // Throws LunaveoApiClientNotInitialized before init().
    HttpClient httpClient() const;

    QCoro::Task<HttpResponse> get(QString path, QVariantMap queryParameters = {});
    // `data`: a JSON map, list or text; null or undefined sends no body.
    QCoro::Task<HttpResponse> post(QString path, QJsonValue data = QJsonValue(QJsonValue::Undefined));
    QCoro::Task<HttpResponse> put(QString path, QJsonValue data);
    QCoro::Task<HttpResponse> patch(QString path, QJsonValue data);
    QCoro::Task<HttpResponse> del(QString path, QJsonValue data = QJsonValue(QJsonValue::Undefined),
                                  QVariantMap queryParameters = {});

    // A new HTTP client with the v2 settings (base `apiRootUrl()`, time-outs,
    // JSON headers) over the pinned transport, without hooks. The v2 client
    // and the token renewal's own client (handed this factory) are both made
    // here.
    static HttpClient createHttpClient();
    // Installs the request and error hooks.
    void attachInterceptors(HttpClient &client);

    // The request hook: prepareRequest() under its cap. A preparation that
    // outlasts the cap fails with a connection time-out "Request preparation
    // timed out"; any other failure (a refused destination, a keychain or
    // store error) reaches the caller as itself. Neither is renewed or
    // failed over.
    QCoro::Task<RequestOptions> onRequest(RequestOptions request);
    QCoro::Task<RequestOptions> prepareRequest(RequestOptions request);
    // The error hook: one token renewal and resend on a 401, then failover.
    QCoro::Task<ErrorVerdict> onError(HttpException error, HttpClient client);
    // Renews the access token (joining a renewal under way); true when a new
    // token was saved.
    QCoro::Task<bool> refreshForRetry();
    // The failover's answer for a failed request (nothing while the app has
    // no failover).
    QCoro::Task<std::optional<RequestOptions>> tryFailover(RequestOptions request, HttpException error);
    bool isRefreshing() const { return _refreshing; }

    // The current API base without "/api" (ApiBaseUrlResolver::resolve).
    static QString currentApiBase();
    // currentApiBase() + "/api".
    static QString apiRootUrl();

    static constexpr int connectTimeoutMs = 15000;
    static constexpr int receiveTimeoutMs = 20000;
    static constexpr qint64 preparationCapMs = 8000;
    static inline const QString preparationTimeoutMessage = QStringLiteral("Request preparation timed out");

private:
    HttpClient requireClient() const;
    void loadPackageInfo();

    std::optional<HttpClient> m_client;
    bool _refreshing = false;
    PackageInfoReader m_packageInfoReader;
    std::optional<PackageInfo> m_packageInfo;
    // Held while the client lives; a request still under way when the client
    // is gone (sign-out, quit) finds it expired and leaves the client alone.
    std::shared_ptr<const bool> m_alive = std::make_shared<const bool>(true);
};

// Whether the request path (cut at the first "?") is one of the sign-in and
// token paths, which carry neither the session nor the profile headers.
bool isAuthEndpointPath(const QString &path);
// Whether a GET to the path gets the selected profile as "profile_id".
bool isProfileScopedPath(const QString &path);
