#pragma once

#include "platform/http_client.h"

class SecureStorageService;

// The header step and the 401 step of the legacy form-based client.
class AuthInterceptor : public HttpInterceptor
{
public:
    explicit AuthInterceptor(SecureStorageService *storage);

    // Adds the stored token, the user tag, the app version, the app-channel
    // headers and the platform. A step that fails leaves the headers set so
    // far; the request always goes on.
    QCoro::Task<RequestOptions> onRequest(RequestOptions request) override;
    QCoro::Task<HttpResponse> onResponse(HttpResponse response) override;
    // A 401 signs the legacy user out locally; the failure goes on.
    QCoro::Task<ErrorVerdict> onError(HttpException error, HttpClient client) override;

    // In v2 mode only the legacy credentials go (user tag and user auth), so
    // a refused legacy request never ends the v2 session; in legacy mode
    // every stored credential and the session's memory go.
    QCoro::Task<> clearCredentials();

private:
    SecureStorageService *_storage;
};
