/*
 * Turns a RequestOptions into an HttpResponse or an HttpException. The verb helpers fill in the
 * method, path, body or query and go through fetch to run, which applies the client's defaults,
 * runs the request hooks, calls send, and gives the outcome to the error hooks or the response
 * hooks. send puts one exchange on a transport, waits for its head, then reads and decodes the
 * body as the response type asks. Both coroutines hold the shared State: the hook list is copied
 * when run starts, while the TLS profile and transport are read only when send runs.
 */
#include "platform/http_client.h"

#include "platform/json_value.h"
#include "platform/qt_http_transport.h"


// The three factories pair an action with the one value it needs. run dereferences that value
// without testing it, so a verdict has to come from one of them and not from the default
// constructor.
ErrorVerdict ErrorVerdict::next(HttpException error)
{
    ErrorVerdict verdict;
    verdict.m_action = Action::next;
    verdict.m_error = std::move(error);
    return verdict;
}

ErrorVerdict ErrorVerdict::resolve(HttpResponse response)
{
    ErrorVerdict verdict;
    verdict.m_action = Action::resolve;
    verdict.m_response = std::move(response);
    return verdict;
}

ErrorVerdict ErrorVerdict::reject(HttpException error)
{
    ErrorVerdict verdict;
    verdict.m_action = Action::reject;
    verdict.m_error = std::move(error);
    return verdict;
}

// The base hooks pass their argument through, so an interceptor overrides only the ones it needs.
QCoro::Task<RequestOptions> HttpInterceptor::onRequest(RequestOptions request)
{
    co_return request;
}

QCoro::Task<HttpResponse> HttpInterceptor::onResponse(HttpResponse response)
{
    co_return response;
}

QCoro::Task<ErrorVerdict> HttpInterceptor::onError(HttpException error, HttpClient)
{
    co_return ErrorVerdict::next(std::move(error));
}

// What copies of a client share. run and send take it as a parameter instead of using `this`,
// because the handle may be gone when a suspended coroutine resumes.
struct HttpClient::State
{
    HttpClientSettings settings;
    QList<std::shared_ptr<HttpInterceptor>> interceptors;
    std::shared_ptr<HttpTransport> transport;
};

namespace {
std::shared_ptr<HttpTransport> g_defaultTransport;

// Serves twice: as the default for validateStatus, and in send to decide whether an accepted
// answer has to be valid JSON.
bool isSuccessStatus(int status)
{
    return status >= 200 && status <= 299;
}

// Fills what the request left open. A time-out of 0 counts as set, because the optional is tested
// and not its number: with a client limit of 5000, a request value of 0 stays 0. A request resent
// from an error hook arrives with these fields already filled, so it keeps its old headers even if
// the client's were changed in between.
void fillDefaults(const HttpClientSettings &settings, RequestOptions &request)
{
    if (request.baseUrl.isEmpty())
        request.baseUrl = settings.baseUrl;
    if (!request.pathMode)
        request.pathMode = settings.pathMode;
    for (const auto &[name, value] : settings.headers.entries())
        request.headers.setIfMissing(name, value);
    if (!request.connectTimeoutMs)
        request.connectTimeoutMs = settings.connectTimeoutMs;
    if (!request.sendTimeoutMs)
        request.sendTimeoutMs = settings.sendTimeoutMs;
    if (!request.receiveTimeoutMs)
        request.receiveTimeoutMs = settings.receiveTimeoutMs;
    if (!request.validateStatus)
        request.validateStatus = isSuccessStatus;
}

QString cancelMessage(const HttpCancelToken &token)
{
    return token.reason().isEmpty() ? QStringLiteral("The request was cancelled") : token.reason();
}
}

HttpClient::HttpClient(HttpClientSettings settings) : d(std::make_shared<State>())
{
    d->settings = std::move(settings);
}

HttpClientSettings HttpClient::settings() const
{
    return d->settings;
}

QString HttpClient::baseUrl() const
{
    return d->settings.baseUrl;
}

// Seen by the copies of this client, but a request whose defaults are already filled keeps the old
// base.
void HttpClient::setBaseUrl(const QString &baseUrl)
{
    d->settings.baseUrl = baseUrl;
}

HttpHeaders HttpClient::headers() const
{
    return d->settings.headers;
}

void HttpClient::setHeader(const QString &name, const QString &value)
{
    d->settings.headers.set(name, value);
}

void HttpClient::removeHeader(const QString &name)
{
    d->settings.headers.remove(name);
}

// Sets all three together: a call that leaves out sendMs puts the send limit back to 0 instead of
// keeping it.
void HttpClient::setTimeouts(int connectMs, int receiveMs, int sendMs)
{
    d->settings.connectTimeoutMs = connectMs;
    d->settings.receiveTimeoutMs = receiveMs;
    d->settings.sendTimeoutMs = sendMs;
}

HttpTlsConfig HttpClient::tls() const
{
    return d->settings.tls;
}

// Also reaches a request still waiting in a request hook, since send reads the profile just before
// the transfer.
void HttpClient::setTls(const HttpTlsConfig &tls)
{
    d->settings.tls = tls;
}

void HttpClient::addInterceptor(std::shared_ptr<HttpInterceptor> interceptor)
{
    // Null is dropped here, so run can call each hook without a test.
    if (interceptor)
        d->interceptors.append(std::move(interceptor));
}

void HttpClient::clearInterceptors()
{
    d->interceptors.clear();
}

QList<std::shared_ptr<HttpInterceptor>> HttpClient::interceptors() const
{
    return d->interceptors;
}

void HttpClient::setTransport(std::shared_ptr<HttpTransport> transport)
{
    d->transport = std::move(transport);
}

void HttpClient::setDefaultTransport(std::shared_ptr<HttpTransport> transport)
{
    g_defaultTransport = std::move(transport);
}

std::shared_ptr<HttpTransport> HttpClient::defaultTransport()
{
    if (g_defaultTransport)
        return g_defaultTransport;
    // Built at first use and kept, so clients without a transport of their own go through the same
    // queue.
    static const auto queued = std::make_shared<HostQueueTransport>(QtHttpTransport::shared());
    return queued;
}

QCoro::Task<HttpResponse> HttpClient::fetch(RequestOptions request) const
{
    return run(d, std::move(request));
}

// The arguments overwrite the method and path in `options`, while `query` is merged into the
// parameters already there.
QCoro::Task<HttpResponse> HttpClient::get(const QString &path, const QVariantMap &query, RequestOptions options) const
{
    options.method = QStringLiteral("GET");
    options.path = path;
    options.queryParameters.insert(query);
    return fetch(std::move(options));
}

QCoro::Task<HttpResponse> HttpClient::head(const QString &path, const QVariantMap &query, RequestOptions options) const
{
    options.method = QStringLiteral("HEAD");
    options.path = path;
    options.queryParameters.insert(query);
    return fetch(std::move(options));
}

// The body argument replaces the one in `options` even when it is left at its default, so a body
// set only in `options` is not sent. The same holds for put, patch and del.
QCoro::Task<HttpResponse> HttpClient::post(const QString &path, const RequestBody &body, RequestOptions options) const
{
    options.method = QStringLiteral("POST");
    options.path = path;
    options.body = body;
    return fetch(std::move(options));
}

QCoro::Task<HttpResponse> HttpClient::put(const QString &path, const RequestBody &body, RequestOptions options) const
{
    options.method = QStringLiteral("PUT");
    options.path = path;
    options.body = body;
    return fetch(std::move(options));
}

QCoro::Task<HttpResponse> HttpClient::patch(const QString &path, const RequestBody &body, RequestOptions options) const
{
    options.method = QStringLiteral("PATCH");
    options.path = path;
    options.body = body;
    return fetch(std::move(options));
}

QCoro::Task<HttpResponse> HttpClient::del(const QString &path, const RequestBody &body, const QVariantMap &query,
                                          RequestOptions options) const
{
    options.method = QStringLiteral("DELETE");
    options.path = path;
    options.body = body;
    options.queryParameters.insert(query);
    return fetch(std::move(options));
}

QCoro::Task<HttpResponse> HttpClient::run(std::shared_ptr<State> state, RequestOptions request)
{
    fillDefaults(state->settings, request);
    // Tested after the defaults, because the path mode may come from the client.
    if (const QString refusal = request.pathRefusal(); !refusal.isEmpty())
        throw HttpException(HttpErrorKind::unknown, refusal, request);
    // A copy, so adding or clearing interceptors while a hook is suspended does not disturb this
    // loop, and one request meets the same hooks on its way out and back.
    const QList<std::shared_ptr<HttpInterceptor>> hooks = state->interceptors;

    for (const auto &hook : hooks) {
        std::exception_ptr refused;
        try {
            // The hook gets a copy, so if it throws, `request` still holds what the previous hook
            // returned, and that is the request the exception carries.
            request = co_await hook->onRequest(request);
        } catch (...) {
            refused = std::current_exception();
        }
        if (refused)
            throw HttpException::fromOtherError(refused, request);
    }

    // The failure is kept in a variable because co_await is not allowed inside a catch block and
    // the error hooks have to be awaited. Only an HttpException is caught; another exception
    // leaves run without asking them.
    std::optional<HttpException> failure;
    HttpResponse response;
    try {
        response = co_await send(state, request);
    } catch (const HttpException &error) {
        failure = error;
    }

    if (failure) {
        // A handle on the same state. A resend through it runs the whole chain again, this hook
        // included, so a hook that resends needs its own way to stop after a repeated failure.
        const HttpClient self(state);
        for (const auto &hook : hooks) {
            ErrorVerdict verdict = co_await hook->onError(*failure, self);
            // Each hook gets what the one before made of the failure. With three hooks, if the
            // first says next and the second resolves, the third is not asked and the response
            // hooks below do not run on that answer.
            switch (verdict.action()) {
            case ErrorVerdict::Action::next:
                failure = *verdict.error();
                break;
            case ErrorVerdict::Action::resolve:
                co_return *verdict.response();
            case ErrorVerdict::Action::reject:
                throw *verdict.error();
            }
        }
        throw *failure;
    }

    for (const auto &hook : hooks) {
        std::exception_ptr refused;
        try {
            response = co_await hook->onResponse(response);
        } catch (...) {
            refused = std::current_exception();
        }
        if (refused)
            throw HttpException::fromOtherError(refused, request);
    }
    co_return response;
}

// One transfer without hooks. A refused status is thrown just like a transport failure, so run has
// a single path to the error hooks.
QCoro::Task<HttpResponse> HttpClient::send(std::shared_ptr<State> state, RequestOptions request)
{
    // The token may have been cancelled while a request hook was awaited, so it is tested here,
    // after the hooks.
    if (request.cancelToken.isCancelled())
        throw HttpException(HttpErrorKind::cancel, cancelMessage(request.cancelToken), request);

    const QUrl url = request.uri();
    const QString scheme = url.scheme().toLower();
    // A relative address has no host and stops here. The message leaves out the query and user
    // info, which may hold credentials.
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        throw HttpException(HttpErrorKind::unknown,
                            QStringLiteral("Not a valid request URL: ")
                                + url.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo),
                            request);
    }

    HttpWireRequest wire;
    wire.method = request.method.toUpper().toLatin1();
    wire.url = url;
    wire.headers = request.headers;
    wire.body = request.body.encoded();
    wire.tls = state->settings.tls;
    // A type named by the body replaces the caller's Content-Type, so the header agrees with the
    // encoded bytes. A JSON body without a type only fills a gap: a caller's own JSON media type
    // stays.
    const QString bodyType = request.body.contentType();
    if (!bodyType.isEmpty())
        wire.headers.set(QStringLiteral("Content-Type"), bodyType);
    else if (request.body.kind() == RequestBody::Kind::json)
        wire.headers.setIfMissing(QStringLiteral("Content-Type"), QStringLiteral("application/json"));

    HttpTimeouts timeouts;
    timeouts.connectMs = request.connectTimeoutMs.value_or(0);
    timeouts.sendMs = request.sendTimeoutMs.value_or(0);
    timeouts.receiveMs = request.receiveTimeoutMs.value_or(0);
    timeouts.answerMs = request.answerDeadline();

    auto exchange = std::make_shared<HttpExchange>(std::move(wire), timeouts);
    const HttpCancelToken token = request.cancelToken;
    // Registered before the start, so a cancel during it is not missed. The pointer is weak
    // because the connection lives as long as the exchange: a strong one would make the exchange
    // keep itself alive.
    token.onCancel(exchange.get(), [weak = std::weak_ptr<HttpExchange>(exchange), token] {
        if (auto live = weak.lock())
            live->abort(HttpErrorKind::cancel, cancelMessage(token));
    });
    exchange->startWatchdog();
    const std::shared_ptr<HttpTransport> transport = state->transport ? state->transport : defaultTransport();
    transport->start(exchange);

    // A change need not be the head, so the state is tested again after each wake. An exchange
    // that is done but has a head goes on to the body.
    while (!exchange->hasHead() && !exchange->isDone())
        co_await exchange->nextChange();
    if (!exchange->hasHead()) {
        if (exchange->hasFailed())
            throw HttpBodyStream::failureOf(*exchange, request);
        throw HttpException(HttpErrorKind::connectionError, QStringLiteral("The connection closed without an answer"),
                            request);
    }

    HttpResponse response;
    response.statusCode = exchange->status();
    response.statusMessage = exchange->reason();
    response.headers = exchange->headers();
    response.url = exchange->url();
    response.request = request;

    const bool accepted = request.validateStatus(response.statusCode);
    if (!accepted || request.responseType != ResponseType::stream) {
        // An error answer is read whole even for a stream, and bounded.
        qint64 limit = request.bodyLimit();
        // No limit is a choice for accepted answers only. A refused one with a limit of 0 gets
        // textBytes, while a positive limit holds for both.
        if (!accepted && limit <= 0)
            limit = AnswerBounds::textBytes;
        response.body = co_await readBounded(exchange, response, limit);
    }
    if (!accepted) {
        // Decoded before the throw, so error hooks can read the server's message and code.
        response.data = JsonValue::decodeBody(response.body);
        throw HttpException::badResponse(response);
    }

    switch (request.responseType) {
    case ResponseType::json:
        // A 2xx answer must be JSON; another status the caller accepts (a
        // probe's 404) is read leniently, as error answers are.
        response.data = isSuccessStatus(response.statusCode) ? decodeJsonAnswer(response)
                                                             : JsonValue::decodeBody(response.body);
        break;
    case ResponseType::text:
        response.data = QString::fromUtf8(response.body);
        break;
    case ResponseType::bytes:
        break;
    case ResponseType::stream:
        // The body is still unread. The stream gets the live exchange, and the cancel callback
        // stays connected for as long as that exchange exists.
        response.stream = std::make_shared<HttpBodyStream>(exchange, request);
        break;
    }
    co_return response;
}

QCoro::Task<QByteArray> HttpClient::readBounded(std::shared_ptr<HttpExchange> exchange, HttpResponse head,
                                                 qint64 limit)
{
    // Refers into the coroutine's own copy of `head`, so it stays valid across the awaits.
    const RequestOptions &request = head.request;
    auto tooLarge = [&]() {
        const QString message = QStringLiteral("The answer was too large: more than %1 bytes").arg(limit);
        // Stops the transfer as well, so the rest of the body is not fetched for nothing.
        exchange->abort(HttpErrorKind::badResponse, message);
        return HttpException(HttpErrorKind::badResponse, message, request, head);
    };

    // A declared length past the bound fails before anything is read; a
    // declared length within it is reserved at once, so the body grows in
    // place and is held once.
    bool declared = false;
    // A missing or unreadable length leaves `declared` false, and then only the count in the loop
    // applies. With a limit of 1000, a length of 1500 fails here and 800 is reserved.
    const qint64 length = head.headers.value(QStringLiteral("Content-Length")).trimmed().toLongLong(&declared);
    if (declared && limit > 0 && length > limit)
        throw tooLarge();

    QByteArray body;
    if (declared && length > 0)
        body.reserve(length);
    while (auto chunk = co_await HttpBodyStream::nextChunk(exchange, request)) {
        // Tested before the append, so the body never grows past the limit: at 900 of 1000 bytes,
        // a chunk of 100 is taken and one of 101 is refused.
        if (limit > 0 && body.size() + chunk->size() > limit)
            throw tooLarge();
        body += *chunk;
    }
    co_return body;
}

QVariant HttpClient::decodeJsonAnswer(const HttpResponse &response)
{
    if (response.body.trimmed().isEmpty())
        return QVariant::fromValue(nullptr);
    QString error;
    if (std::optional<QVariant> decoded = JsonValue::decode(response.body, &error))
        return *decoded;
    // Not the answer the caller expects: a failure that keeps the status and,
    // for the log, only the first bytes of the body with its secrets blanked.
    HttpResponse refused = response;
    // The exception gets a copy without the raw body, so code that logs it finds only the excerpt.
    refused.body.clear();
    refused.data = answerExcerptForLog(response.body);
    const QString type = response.headers.value(QStringLiteral("Content-Type"));
    // The last two texts go into one arg call, so a percent sign in the server's Content-Type is
    // not taken for a placeholder.
    throw HttpException(HttpErrorKind::badResponse,
                        QStringLiteral("The answer is not valid JSON (status %1%2): %3")
                            .arg(response.statusCode)
                            .arg(type.isEmpty() ? QString() : QStringLiteral(", ") + type, error),
                        response.request, refused);
}
