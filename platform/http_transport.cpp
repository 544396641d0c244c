#include "platform/http_transport.h"

#include "platform/clock.h"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>

HttpExchange::HttpExchange(HttpWireRequest request, HttpTimeouts timeouts)
    : m_request(std::move(request)), m_timeouts(timeouts)
{
    m_lastActivityMs = Clock::instance().nowMs();
}

namespace {
// Posts the wake-ups; lives for the whole run so that an exchange may end
// inside a wake-up without being deleted from its own event handler.
QObject *wakeDispatcher()
{
    static QPointer<QObject> dispatcher;
    if (!dispatcher)
        dispatcher = new QObject(QCoreApplication::instance());
    return dispatcher;
}
}

void HttpExchange::notifyWaiters()
{
    if (m_waiters.empty() || m_wakePending)
        return;
    m_wakePending = true;
    QMetaObject::invokeMethod(
        wakeDispatcher(),
        [weak = weak_from_this()] {
            if (auto self = weak.lock())
                self->wakeWaiters();
        },
        Qt::QueuedConnection);
}

void HttpExchange::wakeWaiters()
{
    m_wakePending = false;
    // Every waiter holds the exchange, so none can be left dangling here.
    const std::vector<std::coroutine_handle<>> waiters = std::exchange(m_waiters, {});
    for (std::coroutine_handle<> waiter : waiters)
        waiter.resume();
}

void HttpExchange::touch()
{
    m_lastActivityMs = Clock::instance().nowMs();
}

void HttpExchange::moveTo(Phase phase)
{
    if (isDone() || phase <= m_phase)
        return;
    m_phase = phase;
    if (phase == Phase::receiving)
        m_receivingSinceMs = Clock::instance().nowMs();
}

void HttpExchange::markConnected()
{
    if (isDone() || m_connected)
        return;
    m_connected = true;
    touch();
    moveTo(m_request.body.isEmpty() ? Phase::receiving : Phase::sending);
    armWatchdog();
    notifyWaiters();
}

void HttpExchange::markUploadProgress(qint64 sent, qint64 total)
{
    if (isDone())
        return;
    if (!m_connected && sent > 0)
        markConnected();
    touch();
    if (total > 0 && sent >= total)
        moveTo(Phase::receiving);
    armWatchdog();
}

void HttpExchange::markRequestSent()
{
    if (isDone())
        return;
    if (!m_connected)
        markConnected();
    touch();
    moveTo(Phase::receiving);
    armWatchdog();
}

void HttpExchange::setHead(int status, const QString &reason, const HttpHeaders &headers, const QUrl &url)
{
    if (isDone() || m_hasHead)
        return;
    if (!m_connected)
        markConnected();
    m_hasHead = true;
    m_status = status;
    m_reason = reason;
    m_headers = headers;
    m_url = url.isEmpty() ? m_request.url : url;
    touch();
    moveTo(Phase::receiving);
    armWatchdog();
    notifyWaiters();
}

void HttpExchange::appendBody(const QByteArray &chunk)
{
    if (isDone() || chunk.isEmpty())
        return;
    m_chunks.enqueue(chunk);
    touch();
    armWatchdog();
    notifyWaiters();
}

void HttpExchange::finish()
{
    if (isDone())
        return;
    m_phase = Phase::finished;
    notifyWaiters();
}

void HttpExchange::fail(HttpErrorKind kind, const QString &message, const QString &cause)
{
    if (isDone())
        return;
    m_phase = Phase::failed;
    m_failure = {kind, message, cause};
    notifyWaiters();
}

void HttpExchange::abort(HttpErrorKind kind, const QString &message)
{
    if (isDone())
        return;
    fail(kind, message);
    if (auto handler = std::exchange(m_abortHandler, nullptr))
        handler();
}

void HttpExchange::startWatchdog()
{
    m_watching = true;
    armWatchdog();
}

std::optional<qint64> HttpExchange::deadline() const
{
    int limit = 0;
    switch (m_phase) {
    case Phase::connecting:
        limit = m_timeouts.connectMs;
        break;
    case Phase::sending:
        limit = m_timeouts.sendMs;
        break;
    case Phase::receiving:
        limit = m_timeouts.receiveMs;
        break;
    case Phase::finished:
    case Phase::failed:
        return std::nullopt;
    }
    std::optional<qint64> due;
    if (limit > 0)
        due = m_lastActivityMs + limit;
    if (const std::optional<qint64> answerDue = answerDeadline())
        due = due ? std::min(*due, *answerDue) : *answerDue;
    return due;
}

std::optional<qint64> HttpExchange::answerDeadline() const
{
    if (m_phase != Phase::receiving || m_timeouts.answerMs <= 0 || !m_receivingSinceMs)
        return std::nullopt;
    return *m_receivingSinceMs + m_timeouts.answerMs;
}

void HttpExchange::armWatchdog()
{
    if (!m_watching || isDone())
        return;
    const std::optional<qint64> due = deadline();
    if (!due)
        return;
    // An earlier wake-up checks again and moves itself on.
    if (m_armedFor && *m_armedFor <= *due)
        return;
    m_armedFor = *due;
    const quint64 generation = ++m_watchGeneration;
    watchdogTick(weak_from_this(), std::max<qint64>(0, *due - Clock::instance().nowMs()), generation);
}

QCoro::Task<> HttpExchange::watchdogTick(std::weak_ptr<HttpExchange> exchange, qint64 waitMs, quint64 generation)
{
    co_await Clock::instance().delay(waitMs);
    if (auto self = exchange.lock())
        self->onWatchdog(generation);
}

void HttpExchange::onWatchdog(quint64 generation)
{
    if (generation != m_watchGeneration)
        return;
    m_armedFor.reset();
    if (isDone())
        return;
    const std::optional<qint64> due = deadline();
    if (!due)
        return;
    if (Clock::instance().nowMs() < *due) {
        armWatchdog();
        return;
    }
    switch (m_phase) {
    case Phase::connecting:
        abort(HttpErrorKind::connectionTimeout,
              QStringLiteral("Connecting timed out after %1 ms").arg(m_timeouts.connectMs));
        break;
    case Phase::sending:
        abort(HttpErrorKind::sendTimeout,
              QStringLiteral("Sending the request timed out after %1 ms").arg(m_timeouts.sendMs));
        break;
    default:
        if (const std::optional<qint64> answerDue = answerDeadline(); answerDue && Clock::instance().nowMs() >= *answerDue) {
            abort(HttpErrorKind::receiveTimeout,
                  QStringLiteral("The answer did not end within %1 ms").arg(m_timeouts.answerMs));
        } else {
            abort(HttpErrorKind::receiveTimeout,
                  QStringLiteral("Receiving the answer timed out after %1 ms").arg(m_timeouts.receiveMs));
        }
        break;
    }
}

HttpBodyStream::HttpBodyStream(std::shared_ptr<HttpExchange> exchange, RequestOptions request)
    : m_exchange(std::move(exchange)), m_request(std::move(request))
{
}

HttpBodyStream::~HttpBodyStream()
{
    close();
}

void HttpBodyStream::close()
{
    m_exchange->abort(HttpErrorKind::cancel, QStringLiteral("The response stream was closed"));
}

bool HttpBodyStream::atEnd() const
{
    return m_exchange->isDone() && !m_exchange->hasPendingChunk();
}

QCoro::Task<std::optional<QByteArray>> HttpBodyStream::next()
{
    // The frame holds its own references: the stream may go away meanwhile.
    return nextChunk(m_exchange, m_request);
}

QCoro::Task<QByteArray> HttpBodyStream::readAll()
{
    return readRest(m_exchange, m_request);
}

HttpException HttpBodyStream::failureOf(const HttpExchange &exchange, const RequestOptions &request)
{
    const HttpTransferFailure &failure = exchange.failure();
    return HttpException(failure.kind, failure.message, request, std::nullopt, failure.cause);
}

QCoro::Task<std::optional<QByteArray>> HttpBodyStream::nextChunk(std::shared_ptr<HttpExchange> exchange,
                                                                 RequestOptions request)
{
    while (true) {
        if (exchange->hasPendingChunk())
            co_return exchange->takeChunk();
        if (exchange->isFinished())
            co_return std::nullopt;
        if (exchange->hasFailed())
            throw failureOf(*exchange, request);
        co_await exchange->nextChange();
    }
}

QCoro::Task<QByteArray> HttpBodyStream::readRest(std::shared_ptr<HttpExchange> exchange, RequestOptions request)
{
    QByteArray body;
    while (auto chunk = co_await nextChunk(exchange, request))
        body += *chunk;
    co_return body;
}
