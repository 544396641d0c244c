/*
 * Puts the stored sign-in and app details on outgoing legacy requests and drops local credentials
 * when the server answers 401. The request step reads the token from secure storage anew on each
 * request, so cleared credentials affect the next one without further work. How much the 401 step
 * removes depends on the API mode; the error itself is passed on unchanged.
 */
#include "app/core/services/auth_interceptor.h"

#include "app/core/api/v2_session.h"
#include "app/core/config/api_mode.h"
#include "app/core/services/secure_storage_service.h"
#include "app/core/services/store_access_gate_headers.h"
#include "app/core/services/user_info_service.h"
#include "platform/debug_log.h"
#include "platform/package_info.h"
#include "toolkit/service_registry.h"

AuthInterceptor::AuthInterceptor(SecureStorageService *storage) : _storage(storage) {}

QCoro::Task<RequestOptions> AuthInterceptor::onRequest(RequestOptions request)
{
    try {
        // Both lookups come before the first header is set, so if either throws, the request goes
        // out with none of the headers below.
        const auto token =
            co_await _storage->readSecure(SecureStorageService::authTokenFallback, SecureStorageService::authTokenKey);
        const auto userTag = UserInfoService::getUserInfo().userTag;
        if (token && !token->isEmpty()) {
            request.headers.set(QStringLiteral("X-Auth-Token"), *token);
            request.headers.set(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + *token);
        }
        if (userTag && !userTag->isEmpty())
            request.headers.set(QStringLiteral("X-User-Tag"), *userTag);
        const PackageInfo &package = PackageInfo::current();
        // The build number depends on the version: with an empty version neither header is sent.
        if (!package.version.isEmpty()) {
            request.headers.set(QStringLiteral("X-App-Version"), package.version);
            request.headers.set(QStringLiteral("X-App-Build"), package.buildNumber);
        }
        for (const auto &[name, value] : appChannelHeaders())
            request.headers.set(name, value);
        request.headers.set(QStringLiteral("X-Platform"), QStringLiteral("macOS"));
    } catch (...) {
        debugLog(QStringLiteral("🔐 [Legacy] request headers incomplete"));
    }
    co_return request;
}

QCoro::Task<HttpResponse> AuthInterceptor::onResponse(HttpResponse response)
{
    co_return response;
}

QCoro::Task<ErrorVerdict> AuthInterceptor::onError(HttpException error, HttpClient client)
{
    Q_UNUSED(client);
    // The clearing is awaited before the error moves on, so a caller that sees the 401 finds the
    // credentials already gone.
    if (error.statusCode() == 401)
        co_await clearCredentials();
    co_return ErrorVerdict::next(std::move(error));
}

QCoro::Task<> AuthInterceptor::clearCredentials()
{
    if (useV2Api()) {
        co_await _storage->deletePair(SecureStorageService::userTagKey, SecureStorageService::userTagFallback);
        co_await _storage->deletePair(SecureStorageService::userAuthKey, SecureStorageService::userAuthFallback);
        co_return;
    }
    // Storage is emptied before the session's memory is reset.
    co_await _storage->clearAll();
    co_await locator().get<V2Session>().resetMemory();
}
