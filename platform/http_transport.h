#pragma once

// The seam between HttpClient and whatever carries its bytes. The client
// hands each request to a transport as an HttpExchange; the transport
// reports on it how the transfer goes (connected, body sent, head, body
// chunks, the end or a failure) and installs a handler that stops the
// transfer. Time-outs and cancellation live in the exchange, so every
// transport (the Qt one, a scripted fake in tests) gets them alike.

#include "platform/http_exception.h"
#include "platform/http_headers.h"
#include "platform/http_request.h"
#include "platform/http_tls_config.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QQueue>
#include <QUrl>
#include <QCoro/QCoroTask>

#include <coroutine>
#include <functional>
#include <vector>
#include <memory>
#include <optional>

struct HttpWireRequest
{
    QByteArray method;
    QUrl url;
    HttpHeaders headers;
    QByteArray body;
    HttpTlsConfig tls;
};

// Milliseconds; 0 means no limit. The connect limit runs from when the
// request is handed to a connection (at its start, unless it first waits in
// its host's queue) until the connection is made; the send limit while the
// body goes out with no progress; the receive limit while nothing arrives
// (before the head and between body chunks). The answer limit bounds the
// whole exchange, however steadily the answer arrives: from its start, a
// wait in the host's queue included, to the end of the body, leaving out
// only the time the body takes to go out (the send limit watches that). A
// request without an answer limit (a stream) counts its wait in the queue
// against the connect limit instead.
struct HttpTimeouts
{
    int connectMs = 0;
    int sendMs = 0;
    int receiveMs = 0;
    int answerMs = 0;
};

struct HttpTransferFailure
{
    HttpErrorKind kind = HttpErrorKind::unknown;
    QString message;
    QString cause;
};

class HttpExchange : public QObject, public std::enable_shared_from_this<HttpExchange>
{
    Q_OBJECT
public:
    enum class Phase { connecting, sending, receiving, finished, failed };

    HttpExchange(HttpWireRequest request, HttpTimeouts timeouts);

    const HttpWireRequest &request() const { return m_request; }
    const HttpTimeouts &timeouts() const { return m_timeouts; }
    Phase phase() const { return m_phase; }
    bool isConnected() const { return m_connected; }

    // --- Transport side. Calls after the end (or after an abort) are ignored.
    void setAbortHandler(std::function<void()> handler) { m_abortHandler = std::move(handler); }
    // The request waits for one of its host's connections; the connect
    // limit starts again when it is handed on (markDequeued).
    void markQueued();
    void markDequeued();
    bool isQueued() const { return m_queued; }
    void markConnected();
    void markUploadProgress(qint64 sent, qint64 total);
    void markRequestSent();
    void setHead(int status, const QString &reason, const HttpHeaders &headers, const QUrl &url = QUrl());
    void appendBody(const QByteArray &chunk);
    void finish();
    void fail(HttpErrorKind kind, const QString &message, const QString &cause = QString());

    // --- Client side.
    // Starts the time-out watch (on Clock::instance()).
    void startWatchdog();
    // Stops the transfer: it fails with `kind` and the transport is told.
    void abort(HttpErrorKind kind, const QString &message);

    bool isDone() const { return m_phase == Phase::finished || m_phase == Phase::failed; }
    bool hasFailed() const { return m_phase == Phase::failed; }
    bool isFinished() const { return m_phase == Phase::finished; }
    const HttpTransferFailure &failure() const { return m_failure; }

    bool hasHead() const { return m_hasHead; }
    int status() const { return m_status; }
    QString reason() const { return m_reason; }
    const HttpHeaders &headers() const { return m_headers; }
    QUrl url() const { return m_url; }

    bool hasPendingChunk() const { return !m_chunks.isEmpty(); }
    QByteArray takeChunk() { return m_chunks.dequeue(); }

    // `co_await exchange->nextChange()` resumes after the next change of
    // phase, head, body or end, from the event loop. (QCoro's signal awaiter
    // cannot be used here: a second emission queued before the first is
    // handled resumes a coroutine that has moved on.)
    struct ChangeAwaiter
    {
        HttpExchange *exchange;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiter) { exchange->m_waiters.push_back(waiter); }
        void await_resume() const noexcept {}
    };
    ChangeAwaiter nextChange() { return ChangeAwaiter{this}; }

Q_SIGNALS:
    // Once, when the exchange finishes or fails.
    void ended();

private:
    void notifyWaiters();
    void wakeWaiters();
    void touch();
    void moveTo(Phase phase);
    std::optional<qint64> deadline() const;
    std::optional<qint64> answerDeadline() const;
    void end();
    void armWatchdog();
    void onWatchdog(quint64 generation);
    static QCoro::Task<> watchdogTick(std::weak_ptr<HttpExchange> exchange, qint64 waitMs, quint64 generation);

    HttpWireRequest m_request;
    HttpTimeouts m_timeouts;
    Phase m_phase = Phase::connecting;
    bool m_connected = false;
    bool m_queued = false;
    bool m_watching = false;
    qint64 m_startedMs = 0;
    qint64 m_lastActivityMs = 0;
    std::optional<qint64> m_sendingSinceMs;
    qint64 m_sendingMs = 0;
    std::optional<qint64> m_armedFor;
    quint64 m_watchGeneration = 0;
    std::function<void()> m_abortHandler;

    bool m_hasHead = false;
    int m_status = 0;
    QString m_reason;
    HttpHeaders m_headers;
    QUrl m_url;
    QQueue<QByteArray> m_chunks;
    HttpTransferFailure m_failure;
    std::vector<std::coroutine_handle<>> m_waiters;
    bool m_wakePending = false;
};

// Carries exchanges. A client uses its own transport when it has one, else
// the process default (the Qt transport unless a test replaced it).
class HttpTransport
{
public:
    virtual ~HttpTransport() = default;
    // Starts the transfer. May report on `exchange` at once or later.
    virtual void start(std::shared_ptr<HttpExchange> exchange) = 0;
};

// Hands a transport at most `perHost` exchanges at a time for each origin
// (scheme, host, port and trust profile); the others wait their turn in
// order, marked queued, so their connect limit does not run while they wait.
// Qt's network manager keeps six connections per host and queues the rest
// out of sight, where a waiting request would use up its connect limit.
class HostQueueTransport : public HttpTransport
{
public:
    static constexpr int qtConnectionsPerHost = 6;

    explicit HostQueueTransport(std::shared_ptr<HttpTransport> inner, int perHost = qtConnectionsPerHost);
    void start(std::shared_ptr<HttpExchange> exchange) override;

    // Exchanges waiting for a connection, over every origin.
    int waiting() const;

private:
    struct Origin
    {
        int active = 0;
        QQueue<std::weak_ptr<HttpExchange>> waiting;
    };
    struct State
    {
        std::shared_ptr<HttpTransport> inner;
        int perHost = qtConnectionsPerHost;
        QHash<QString, Origin> origins;
    };
    static QString originOf(const HttpWireRequest &request);
    static void handOn(const std::shared_ptr<State> &state, const QString &origin,
                       std::shared_ptr<HttpExchange> exchange);
    static void pump(const std::shared_ptr<State> &state, const QString &origin);

    std::shared_ptr<State> m_state;
};

// The body of a streamed response, read chunk by chunk as it arrives. The
// transfer stops when the stream is closed or its last owner lets go of it.
class HttpBodyStream
{
public:
    HttpBodyStream(std::shared_ptr<HttpExchange> exchange, RequestOptions request);
    ~HttpBodyStream();
    HttpBodyStream(const HttpBodyStream &) = delete;
    HttpBodyStream &operator=(const HttpBodyStream &) = delete;

    // The next chunk as the transport delivered it, or nothing at the end.
    // Throws HttpException when the transfer fails, times out or is
    // cancelled (chunks received before that are delivered first).
    QCoro::Task<std::optional<QByteArray>> next();
    // The rest of the body.
    QCoro::Task<QByteArray> readAll();
    // Stops the transfer; later reads fail with the kind cancel.
    void close();
    bool atEnd() const;

    // Shared by the client for whole bodies.
    static QCoro::Task<std::optional<QByteArray>> nextChunk(std::shared_ptr<HttpExchange> exchange,
                                                            RequestOptions request);
    static QCoro::Task<QByteArray> readRest(std::shared_ptr<HttpExchange> exchange, RequestOptions request);
    static HttpException failureOf(const HttpExchange &exchange, const RequestOptions &request);

private:
    std::shared_ptr<HttpExchange> m_exchange;
    RequestOptions m_request;
};
