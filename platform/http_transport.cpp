/*
 * Runs a transfer as a state machine that a transport feeds with events and coroutines wait on.
 * Progress events move an HttpExchange forward through its phases and renew its activity time,
 * which a watchdog measures against the limits; the first end wins and later events are ignored.
 * HostQueueTransport sits in front of another transport, gives each origin a fixed number of slots
 * and hands on a waiting exchange when one ends. HttpBodyStream takes the queued chunks and
 * reports a failed exchange as an HttpException once they are used up.
 */
#include "platform/http_transport.h"

#include "platform/clock.h"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>

HttpExchange::HttpExchange(HttpWireRequest request, HttpTimeouts timeouts)
    : m_request(std::move(request)), m_timeouts(timeouts)
{
    // The answer limit counts from construction, so time spent waiting in a host's queue uses it
    // up.
    m_startedMs = m_lastActivityMs = Clock::instance().nowMs();
}

namespace {
// Posts the wake-ups; lives for the whole run so that an exchange may end
// inside a wake-up without being deleted from its own event handler.
QObject *wakeDispatcher()
{
    // The application owns the dispatcher; the QPointer turns null when it is deleted, so a later
    // call creates another one.
    static QPointer<QObject> dispatcher;
    if (!dispatcher)
        dispatcher = new QObject(QCoreApplication::instance());
    return dispatcher;
}
}

void HttpExchange::notifyWaiters()
{
    // Several changes before the event loop runs share one wake-up, because a waiter looks at the
    // whole state when it resumes.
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
    // The flag is cleared and the list emptied before anyone resumes: a waiter may wait again
    // inside resume(), and it must get a new wake-up without changing the list being walked.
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
    // The order of the Phase values is the order of progress, so a late or repeated event cannot
    // move the exchange back.
    if (isDone() || phase <= m_phase)
        return;
    const qint64 now = Clock::instance().nowMs();
    // The time spent sending is summed up because answerDeadline() leaves it out of the answer
    // limit.
    if (m_phase == Phase::sending && m_sendingSinceMs)
        m_sendingMs += now - *m_sendingSinceMs;
    m_phase = phase;
    if (phase == Phase::sending)
        m_sendingSinceMs = now;
}

void HttpExchange::markQueued()
{
    if (isDone() || m_connected)
        return;
    m_queued = true;
    armWatchdog();
}

void HttpExchange::markDequeued()
{
    if (isDone() || !m_queued)
        return;
    m_queued = false;
    // The connect limit starts afresh here, so the wait in the queue does not count against it.
    touch();
    armWatchdog();
}

void HttpExchange::markConnected()
{
    if (isDone() || m_connected)
        return;
    m_connected = true;
    m_queued = false;
    touch();
    // Without a body there is nothing to send, so the receive limit applies straight away.
    moveTo(m_request.body.isEmpty() ? Phase::receiving : Phase::sending);
    armWatchdog();
    notifyWaiters();
}

void HttpExchange::markUploadProgress(qint64 sent, qint64 total)
{
    if (isDone())
        return;
    // Bytes sent prove a connection even if none was reported; a report of 0 bytes does not.
    if (!m_connected && sent > 0)
        markConnected();
    touch();
    // With an unknown total the phase stays, and markRequestSent() or setHead() moves it on.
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
    // A server may answer before the whole body has gone out; from here on the receive limit
    // applies instead of the send limit.
    moveTo(Phase::receiving);
    armWatchdog();
    notifyWaiters();
}

void HttpExchange::appendBody(const QByteArray &chunk)
{
    // Empty chunks are dropped, so a reader is never handed one.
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
    end();
}

void HttpExchange::fail(HttpErrorKind kind, const QString &message, const QString &cause)
{
    if (isDone())
        return;
    m_phase = Phase::failed;
    m_failure = {kind, message, cause};
    end();
}

void HttpExchange::end()
{
    // This only posts the wake-up; waiters resume later from the event loop and find the final
    // phase already set.
    notifyWaiters();
    Q_EMIT ended();
}

void HttpExchange::abort(HttpErrorKind kind, const QString &message)
{
    if (isDone())
        return;
    // Failing first makes the exchange ignore whatever the transport reports while the handler
    // stops it. The handler is taken out of its member, so it runs at most once.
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
        // Waiting for a connection of its host: the answer limit bounds that
        // wait, when there is one.
        limit = m_queued && m_timeouts.answerMs > 0 ? 0 : m_timeouts.connectMs;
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
    // The phase limit counts from the last activity, the answer limit from the start, and the
    // earlier one wins: activity at 5000 with a 2000 ms limit gives 7000, but an answer due at
    // 6000 comes first.
    std::optional<qint64> due;
    if (limit > 0)
        due = m_lastActivityMs + limit;
    if (const std::optional<qint64> answerDue = answerDeadline())
        due = due ? std::min(*due, *answerDue) : *answerDue;
    return due;
}

std::optional<qint64> HttpExchange::answerDeadline() const
{
    if (m_timeouts.answerMs <= 0 || m_phase == Phase::sending || isDone())
        return std::nullopt;
    // A start at 1000, 4000 ms of sending and a limit of 9000 ms make the answer due at 14000.
    return m_startedMs + m_sendingMs + m_timeouts.answerMs;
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
    // Reached when no wake-up is armed or the new due time is earlier. Raising the generation
    // turns a wake-up already under way into a no-op.
    m_armedFor = *due;
    const quint64 generation = ++m_watchGeneration;
    watchdogTick(weak_from_this(), std::max<qint64>(0, *due - Clock::instance().nowMs()), generation);
}

// The arguments are taken by value because the coroutine outlives the call. Holding only a weak
// pointer, a sleeping watchdog does not keep its exchange alive.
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
    // Cleared first, as armWatchdog() would otherwise take this spent wake-up for one still to
    // come.
    m_armedFor.reset();
    if (isDone())
        return;
    const std::optional<qint64> due = deadline();
    if (!due)
        return;
    // Activity only moves the due time, not the timer: armed for 3000 with the limit since moved
    // to 4500, the wake-up at 3000 finds time left and arms again for 4500.
    if (Clock::instance().nowMs() < *due) {
        armWatchdog();
        return;
    }
    const std::optional<qint64> answerDue = answerDeadline();
    // When both limits have passed, the message names the answer limit. The sending phase needs no
    // such choice, since answerDeadline() is empty there.
    const bool answerLate = answerDue && Clock::instance().nowMs() >= *answerDue;
    switch (m_phase) {
    case Phase::connecting:
        if (answerLate)
            abort(HttpErrorKind::connectionTimeout,
                  QStringLiteral("No connection within the answer limit of %1 ms").arg(m_timeouts.answerMs));
        else
            abort(HttpErrorKind::connectionTimeout,
                  QStringLiteral("Connecting timed out after %1 ms").arg(m_timeouts.connectMs));
        break;
    case Phase::sending:
        abort(HttpErrorKind::sendTimeout,
              QStringLiteral("Sending the request timed out after %1 ms").arg(m_timeouts.sendMs));
        break;
    default:
        if (answerLate) {
            abort(HttpErrorKind::receiveTimeout,
                  QStringLiteral("The answer did not end within %1 ms").arg(m_timeouts.answerMs));
        } else {
            abort(HttpErrorKind::receiveTimeout,
                  QStringLiteral("Receiving the answer timed out after %1 ms").arg(m_timeouts.receiveMs));
        }
        break;
    }
}

HostQueueTransport::HostQueueTransport(std::shared_ptr<HttpTransport> inner, int perHost)
    : m_state(std::make_shared<State>())
{
    m_state->inner = std::move(inner);
    // At least one slot is needed, or every exchange would wait forever.
    m_state->perHost = std::max(1, perHost);
}

QString HostQueueTransport::originOf(const HttpWireRequest &request)
{
    const QString scheme = request.url.scheme().toLower();
    // The default port is filled in, so https with no port and with 443 share their slots. The
    // trust key is part of the origin, so exchanges with different trust are counted apart.
    const int port = request.url.port(scheme == QLatin1String("https") ? 443 : 80);
    return scheme + QStringLiteral("://") + request.url.host().toLower() + QLatin1Char(':') + QString::number(port)
           + QLatin1Char(' ') + QString::fromLatin1(request.tls.profileKey().toHex());
}

void HostQueueTransport::start(std::shared_ptr<HttpExchange> exchange)
{
    const QString origin = originOf(exchange->request());
    Origin &host = m_state->origins[origin];
    // The queue must be empty too, or a newcomer could overtake those already waiting for a free
    // slot.
    if (host.active < m_state->perHost && host.waiting.isEmpty()) {
        handOn(m_state, origin, std::move(exchange));
        return;
    }
    exchange->markQueued();
    host.waiting.enqueue(exchange);
}

void HostQueueTransport::handOn(const std::shared_ptr<State> &state, const QString &origin,
                                std::shared_ptr<HttpExchange> exchange)
{
    // The slot is counted and the handler connected before the inner transport starts, so an
    // exchange that ends during that start still gives its slot back.
    ++state->origins[origin].active;
    // The slot is given back when the exchange ends, however it ends; the
    // next one is handed on from the event loop, not from inside the end.
    QObject::connect(exchange.get(), &HttpExchange::ended, wakeDispatcher(),
                     [weak = std::weak_ptr<State>(state), origin] {
                         const std::shared_ptr<State> live = weak.lock();
                         if (!live)
                             return;
                         --live->origins[origin].active;
                         QMetaObject::invokeMethod(
                             wakeDispatcher(), [weak, origin] {
                                 if (const std::shared_ptr<State> again = weak.lock())
                                     pump(again, origin);
                             },
                             Qt::QueuedConnection);
                     },
                     Qt::SingleShotConnection);
    exchange->markDequeued();
    state->inner->start(std::move(exchange));
}

void HostQueueTransport::pump(const std::shared_ptr<State> &state, const QString &origin)
{
    while (true) {
        // Looked up again in each round, because handing on runs other code that may change the
        // map.
        Origin &host = state->origins[origin];
        if (host.active >= state->perHost || host.waiting.isEmpty())
            break;
        // The queue holds weak pointers, so waiting does not keep an abandoned exchange alive. A
        // dead entry takes no slot and the loop goes on to the next one.
        std::shared_ptr<HttpExchange> next = host.waiting.dequeue().lock();
        // One that timed out or was cancelled while it waited is gone.
        if (next && !next->isDone())
            handOn(state, origin, std::move(next));
    }
    // An idle origin is removed, so the map does not grow with every host ever contacted.
    if (const Origin &host = state->origins[origin]; host.active == 0 && host.waiting.isEmpty())
        state->origins.remove(origin);
}

int HostQueueTransport::waiting() const
{
    int count = 0;
    for (const Origin &host : std::as_const(m_state->origins)) {
        for (const std::weak_ptr<HttpExchange> &exchange : host.waiting) {
            const std::shared_ptr<HttpExchange> live = exchange.lock();
            // Ended entries stay queued until pump() reaches them, so they are left out of the
            // count here.
            count += live && !live->isDone();
        }
    }
    return count;
}

HttpBodyStream::HttpBodyStream(std::shared_ptr<HttpExchange> exchange, RequestOptions request)
    : m_exchange(std::move(exchange)), m_request(std::move(request))
{
}

HttpBodyStream::~HttpBodyStream()
{
    // Dropping the stream cancels a transfer still running; one that has already ended is left as
    // it is.
    close();
}

void HttpBodyStream::close()
{
    m_exchange->abort(HttpErrorKind::cancel, QStringLiteral("The response stream was closed"));
}

bool HttpBodyStream::atEnd() const
{
    // A failed exchange also counts as ended, but chunks that arrived before the end must be read
    // first.
    return m_exchange->isDone() && !m_exchange->hasPendingChunk();
}

QCoro::Task<std::optional<QByteArray>> HttpBodyStream::next()
{
    // The frame holds its own references: the stream may go away meanwhile.
    return nextChunk(m_exchange, m_request);
}

QCoro::Task<QByteArray> HttpBodyStream::readAll()
{
    // Covers only what is left: chunks already taken with next() are not included.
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
        // Queued chunks come before the end and failure tests, so data received ahead of a failure
        // is delivered before the exception is thrown.
        if (exchange->hasPendingChunk())
            co_return exchange->takeChunk();
        if (exchange->isFinished())
            co_return std::nullopt;
        if (exchange->hasFailed())
            throw failureOf(*exchange, request);
        // A wake-up says only that something changed, perhaps just the connection or the head, so
        // the loop tests everything again.
        co_await exchange->nextChange();
    }
}

QCoro::Task<QByteArray> HttpBodyStream::readRest(std::shared_ptr<HttpExchange> exchange, RequestOptions request)
{
    QByteArray body;
    // A failure is thrown out of this loop and the bytes collected so far are lost, so a caller
    // never mistakes a partial body for a whole one.
    while (auto chunk = co_await nextChunk(exchange, request))
        body += *chunk;
    co_return body;
}
