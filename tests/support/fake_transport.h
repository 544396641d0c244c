#pragma once

#include "platform/http_transport.h"

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

// One scripted answer of FakeTransport. Delays run on Clock::instance().
struct FakeAnswer
{
    // When a scripted failure happens: before the connection is made,
    // instead of the head, or after the body chunks.
    enum class Stage { connect, head, body };

    int status = 200;
    QString reason;
    HttpHeaders headers;
    // The body, in the pieces it arrives in.
    QList<QByteArray> chunks;
    qint64 connectDelayMs = 0; // before the connection is made
    qint64 sendDelayMs = 0;    // connected, before the request is fully sent
    qint64 headDelayMs = 0;    // request sent, before the head
    qint64 chunkDelayMs = 0;   // before each chunk
    std::optional<HttpErrorKind> failure;
    QString failureMessage;
    Stage failureStage = Stage::connect;
    // False: after the chunks the body never ends (a stalled stream).
    bool ends = true;

    static FakeAnswer json(int status, const QJsonValue &body);
    // A JSON answer sent as exactly these bytes (Qt's writer would turn 12.0
    // into 12).
    static FakeAnswer jsonText(int status, const QByteArray &body);
    static FakeAnswer text(int status, const QString &body);
    static FakeAnswer chunked(const QList<QByteArray> &chunks, qint64 chunkDelayMs = 0, int status = 200);
    static FakeAnswer failing(HttpErrorKind kind, const QString &message = QString(), Stage stage = Stage::connect);
};

// What a client sent.
struct RecordedRequest
{
    QString method;
    QUrl url;
    HttpHeaders headers;
    QByteArray body;

    QString path() const { return url.path(); }
    QJsonValue json() const;
};

// A transport that records each request and replays scripted answers. A rule
// (method and URL path) answers matching requests; a queue answers the rest in
// order; with neither, the answer is 404 {"message": "no fake answer"}.
class FakeTransport : public HttpTransport
{
public:
    // `method` empty matches any method; `times` -1 means without limit. The
    // newest matching rule wins.
    void on(const QString &method, const QString &path, const FakeAnswer &answer, int times = -1);
    void enqueue(const FakeAnswer &answer);

    const QList<RecordedRequest> &requests() const { return m_requests; }
    int abortCount() const { return *m_aborts; }
    void clear();

    void start(std::shared_ptr<HttpExchange> exchange) override;

private:
    struct Rule
    {
        QString method;
        QString path;
        FakeAnswer answer;
        int times;
    };
    FakeAnswer answerFor(const QString &method, const QString &path);

    QList<Rule> m_rules;
    QList<FakeAnswer> m_queue;
    QList<RecordedRequest> m_requests;
    std::shared_ptr<int> m_aborts = std::make_shared<int>(0);
};
