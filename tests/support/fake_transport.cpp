/*
 * Serves HTTP exchanges from a script instead of a network. start() records the request, picks an
 * answer from the rules or the queue, and leaves play() to take the exchange through connecting,
 * sending, head, body and end. play() waits on the clock between these steps and gives up as soon
 * as it finds the exchange done.
 */
#include "tests/support/fake_transport.h"

#include "platform/clock.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

FakeAnswer FakeAnswer::json(int status, const QJsonValue &body)
{
    FakeAnswer answer;
    answer.status = status;
    answer.headers.set(QStringLiteral("Content-Type"), QStringLiteral("application/json"));
    QByteArray bytes;
    // QJsonDocument holds only objects and arrays. A bare string is sent as its text without
    // quotes, and a number, boolean or null gives an empty body.
    if (body.isObject())
        bytes = QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact);
    else if (body.isArray())
        bytes = QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact);
    else
        bytes = body.toString().toUtf8();
    answer.chunks = {bytes};
    return answer;
}

FakeAnswer FakeAnswer::jsonText(int status, const QByteArray &body)
{
    FakeAnswer answer;
    answer.status = status;
    answer.headers.set(QStringLiteral("Content-Type"), QStringLiteral("application/json"));
    answer.chunks = {body};
    return answer;
}

FakeAnswer FakeAnswer::text(int status, const QString &body)
{
    FakeAnswer answer;
    answer.status = status;
    answer.headers.set(QStringLiteral("Content-Type"), QStringLiteral("text/plain; charset=utf-8"));
    answer.chunks = {body.toUtf8()};
    return answer;
}

FakeAnswer FakeAnswer::chunked(const QList<QByteArray> &chunks, qint64 chunkDelayMs, int status)
{
    FakeAnswer answer;
    answer.status = status;
    answer.headers.set(QStringLiteral("Content-Type"), QStringLiteral("text/event-stream"));
    answer.chunks = chunks;
    answer.chunkDelayMs = chunkDelayMs;
    return answer;
}

FakeAnswer FakeAnswer::failing(HttpErrorKind kind, const QString &message, Stage stage)
{
    FakeAnswer answer;
    answer.failure = kind;
    answer.failureMessage = message.isEmpty() ? QStringLiteral("scripted failure") : message;
    answer.failureStage = stage;
    return answer;
}

QJsonValue RecordedRequest::json() const
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (document.isObject())
        return document.object();
    if (document.isArray())
        return document.array();
    // An empty or malformed body gives a null value, not an error.
    return QJsonValue();
}

void FakeTransport::on(const QString &method, const QString &path, const FakeAnswer &answer, int times)
{
    // Upper case because answerFor() compares the method exactly; an empty method stays empty and
    // matches all.
    m_rules.append({method.toUpper(), path, answer, times});
}

void FakeTransport::enqueue(const FakeAnswer &answer)
{
    m_queue.append(answer);
}

// The abort counter is zeroed in place, so exchanges started earlier still count into it.
void FakeTransport::clear()
{
    m_rules.clear();
    m_queue.clear();
    m_requests.clear();
    *m_aborts = 0;
}

FakeAnswer FakeTransport::answerFor(const QString &method, const QString &path)
{
    // Newest first, skipping used-up rules: with a lasting 200 rule and a later 503 rule of times
    // 1, the first request gets 503 and the next 200.
    for (qsizetype i = m_rules.size() - 1; i >= 0; --i) {
        Rule &rule = m_rules[i];
        if ((!rule.method.isEmpty() && rule.method != method) || rule.path != path || rule.times == 0)
            continue;
        // A negative count is never lowered, which is what makes -1 unlimited.
        if (rule.times > 0)
            --rule.times;
        return rule.answer;
    }
    if (!m_queue.isEmpty())
        return m_queue.takeFirst();
    return FakeAnswer::json(404, QJsonObject{{QStringLiteral("message"), QStringLiteral("no fake answer")}});
}

namespace {
// Both parameters are taken by value because the coroutine can outlive start(), whose local answer
// would be gone after the first real wait.
QCoro::Task<> play(std::shared_ptr<HttpExchange> exchange, FakeAnswer answer)
{
    // A zero delay does not suspend, so an answer without delays is played to its end inside
    // start().
    auto wait = [](qint64 ms) -> QCoro::Task<> {
        if (ms > 0)
            co_await Clock::instance().delay(ms);
    };
    auto failNow = [&](FakeAnswer::Stage stage) {
        if (answer.failure && answer.failureStage == stage) {
            exchange->fail(*answer.failure, answer.failureMessage, answer.failureMessage);
            return true;
        }
        return false;
    };

    co_await wait(answer.connectDelayMs);
    // isDone() is asked first, so an exchange that ended during the wait is not failed as well.
    if (exchange->isDone() || failNow(FakeAnswer::Stage::connect))
        co_return;
    exchange->markConnected();
    co_await wait(answer.sendDelayMs);
    if (exchange->isDone())
        co_return;
    const qint64 size = exchange->request().body.size();
    // The upload is reported in one step, and not at all for an empty body.
    if (size > 0)
        exchange->markUploadProgress(size, size);
    exchange->markRequestSent();
    co_await wait(answer.headDelayMs);
    if (exchange->isDone() || failNow(FakeAnswer::Stage::head))
        co_return;
    exchange->setHead(answer.status, answer.reason, answer.headers);
    for (const QByteArray &chunk : answer.chunks) {
        co_await wait(answer.chunkDelayMs);
        if (exchange->isDone())
            co_return;
        exchange->appendBody(chunk);
    }
    // A body failure comes after all chunks and takes precedence over `ends`; with `ends` false
    // the exchange is left open, holding what has arrived.
    if (failNow(FakeAnswer::Stage::body) || !answer.ends)
        co_return;
    exchange->finish();
}
}

void FakeTransport::start(std::shared_ptr<HttpExchange> exchange)
{
    const HttpWireRequest &wire = exchange->request();
    m_requests.append({QString::fromLatin1(wire.method), wire.url, wire.headers, wire.body});
    const FakeAnswer answer = answerFor(QString::fromLatin1(wire.method), wire.url.path());
    // Set before play(), which may finish at once. The handler shares the counter and not the
    // transport, so it works even after the transport is destroyed.
    exchange->setAbortHandler([aborts = m_aborts] { ++*aborts; });
    // The returned task is dropped; a QCoro coroutine runs on without it.
    play(exchange, answer);
}
