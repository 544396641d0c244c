#pragma once

#include "toolkit/async.h"
#include "platform/http_client.h"

#include <QVariantMap>
#include <QCoro/QCoroTask>

#include <optional>


// The client of the older form-based interface (scripts under
// "/v10/orvanta/"). Every request goes through requestWithDomainFailover.
class SecureApiService
{
public:

    QCoro::Task<> init();
    bool isInitialized() const { return _initialized; }
    // Re-points the client at legacyClientBaseUrl().
    QCoro::Task<> rebase();

    QCoro::Task<HttpResponse> get(QString path, QVariantMap queryParameters = {});
    QCoro::Task<HttpResponse> post(QString path, RequestBody data = {});
    QCoro::Task<HttpResponse> postMultipart(QString path, MultipartForm data, QVariantMap queryParameters = {});

    // Throws the not-initialised error before init().
    HttpClient httpClient() const;

private:
    static QCoro::Task<> build(SecureApiService *service);

    std::optional<HttpClient> _httpClient;
    bool _initialized = false;
    // The construction under way, shared by overlapping init() calls.
    std::optional<SharedTask<>> _initRun;
};

// Tries the candidate bases in order and moves the app to the one that
// answered.
QCoro::Task<HttpResponse> requestWithDomainFailover(QString method, QString path, HttpClient client,
                                                    RequestBody data = {},
                                                    std::optional<RequestOptions> options = std::nullopt,
                                                    QVariantMap queryParameters = {});
// A script path relative to "/v10/orvanta/"; throws std::invalid_argument for
// an absolute URL.
QString legacyRelativePath(const QString &path);
QString joinBaseAndPath(const QString &base, const QString &path);
