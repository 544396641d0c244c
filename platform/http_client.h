#pragma once

#include "platform/http_exception.h"
#include "platform/http_request.h"
#include "platform/http_response.h"
#include "platform/http_tls_config.h"
#include "platform/http_transport.h"

#include <QList>
#include <QString>
#include <QVariantMap>
#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class HttpClient;

// What an error hook decides about a failure.
class ErrorVerdict
{
public:
    enum class Action { next, resolve, reject };

    // Hand the failure (the same or a replacement) to the next error hook;
    // after the last hook it reaches the caller.
    static ErrorVerdict next(HttpException error);
    // The call succeeds with this response (for example the answer to a
    // resend); later error hooks are skipped.
    static ErrorVerdict resolve(HttpResponse response);
    // The call fails with this error at once; later error hooks are skipped.
    static ErrorVerdict reject(HttpException error);

    Action action() const { return m_action; }
    const std::optional<HttpException> &error() const { return m_error; }
    const std::optional<HttpResponse> &response() const { return m_response; }

private:
    Action m_action = Action::next;
    std::optional<HttpException> m_error;
    std::optional<HttpResponse> m_response;
};

// A hook into every request of a client. Request hooks run in the order the
// interceptors were added, before the request is sent; response hooks run in
// that order on every accepted answer; error hooks in that order on every
// failure of the transfer or refused status.
class HttpInterceptor
{
public:
    virtual ~HttpInterceptor() = default;

    // Answers the request to send, changed or not. Throwing refuses it: the
    // caller gets the exception (anything other than an HttpException comes
    // as one of kind unknown carrying its text) and no error hook runs.
    virtual QCoro::Task<RequestOptions> onRequest(RequestOptions request);
    // Answers the response to hand on. Throwing fails the call as above.
    virtual QCoro::Task<HttpResponse> onResponse(HttpResponse response);
    // Decides about a failure. `client` is the client that sent the request:
    // `co_await client.fetch(error.request())` resends it through the whole
    // pipeline, request hooks included.
    virtual QCoro::Task<ErrorVerdict> onError(HttpException error, HttpClient client);
};

// Client-wide settings; each request may set its own time-outs.
struct HttpClientSettings
{
    QString baseUrl;
    HttpHeaders headers;
    // Milliseconds; 0 means no limit.
    int connectTimeoutMs = 0;
    int sendTimeoutMs = 0;
    int receiveTimeoutMs = 0;
    HttpTlsConfig tls = HttpTlsConfig::systemTrust();
    // How request paths are joined to the base (see PathMode).
    PathMode pathMode = PathMode::urlText;
};

// An HTTP client: a base URL, default headers, time-outs, a trust profile and
// a chain of interceptors over a replaceable transport. Every client shares
// the process's long-lived network managers.
//
// A HttpClient is a handle: copies are the same client, and a request under
// way keeps the client's state alive, so dropping the last handle during a
// request is safe.
class HttpClient
{
public:
    explicit HttpClient(HttpClientSettings settings = HttpClientSettings());

    HttpClientSettings settings() const;
    QString baseUrl() const;
    void setBaseUrl(const QString &baseUrl);
    HttpHeaders headers() const;
    void setHeader(const QString &name, const QString &value);
    void removeHeader(const QString &name);
    void setTimeouts(int connectMs, int receiveMs, int sendMs = 0);
    HttpTlsConfig tls() const;
    void setTls(const HttpTlsConfig &tls);

    void addInterceptor(std::shared_ptr<HttpInterceptor> interceptor);
    void clearInterceptors();
    QList<std::shared_ptr<HttpInterceptor>> interceptors() const;

    // Null: the process default.
    void setTransport(std::shared_ptr<HttpTransport> transport);
    // Replaces the transport of every client without one of its own; null
    // restores the Qt transport behind its host queue (HostQueueTransport).
    // For tests.
    static void setDefaultTransport(std::shared_ptr<HttpTransport> transport);
    static std::shared_ptr<HttpTransport> defaultTransport();

    // Sends a request through the interceptors. Throws HttpException. A path
    // its mode refuses fails before the interceptors run.
    QCoro::Task<HttpResponse> fetch(RequestOptions request) const;

    QCoro::Task<HttpResponse> get(const QString &path, const QVariantMap &query = QVariantMap(),
                                  RequestOptions options = RequestOptions()) const;
    QCoro::Task<HttpResponse> head(const QString &path, const QVariantMap &query = QVariantMap(),
                                   RequestOptions options = RequestOptions()) const;
    QCoro::Task<HttpResponse> post(const QString &path, const RequestBody &body = RequestBody(),
                                   RequestOptions options = RequestOptions()) const;
    QCoro::Task<HttpResponse> put(const QString &path, const RequestBody &body = RequestBody(),
                                  RequestOptions options = RequestOptions()) const;
    QCoro::Task<HttpResponse> patch(const QString &path, const RequestBody &body = RequestBody(),
                                    RequestOptions options = RequestOptions()) const;
    QCoro::Task<HttpResponse> del(const QString &path, const RequestBody &body = RequestBody(),
                                  const QVariantMap &query = QVariantMap(),
                                  RequestOptions options = RequestOptions()) const;

    bool operator==(const HttpClient &other) const { return d == other.d; }

    struct State;

private:
    explicit HttpClient(std::shared_ptr<State> state) : d(std::move(state)) {}
    static QCoro::Task<HttpResponse> run(std::shared_ptr<State> state, RequestOptions request);
    static QCoro::Task<HttpResponse> send(std::shared_ptr<State> state, RequestOptions request);
    // The whole body of the answer whose head is `head`, or the badResponse
    // failure "too large" once it passes `limit` (0: no limit).
    static QCoro::Task<QByteArray> readBounded(std::shared_ptr<HttpExchange> exchange, HttpResponse head,
                                               qint64 limit);
    // The body of an answer the caller reads as JSON; throws badResponse when
    // it does not parse. A blank body is null.
    static QVariant decodeJsonAnswer(const HttpResponse &response);

    std::shared_ptr<State> d;
};
