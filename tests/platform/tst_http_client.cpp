#include "tests/support/fake_clock.h"
#include "tests/support/fake_transport.h"
#include "platform/http_client.h"
#include "platform/qt_http_transport.h"
#include "tests/support/http_failures.h"
#include "tests/support/retry_once_interceptor.h"
#include "tests/support/run_task.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QTimer>
#include <QCoro/QCoroTask>

// Answers travel as rows of the data-driven cases.
Q_DECLARE_METATYPE(FakeAnswer)

namespace {
// A request run to its end on the fake clock: the clock moves in steps of
// `stepMs` until the request ends or `limitMs` have passed.
struct ClockedOutcome
{
    std::optional<HttpResponse> response;
    std::optional<HttpException> failure;
    qint64 elapsedMs = -1;
};

ClockedOutcome runOnClock(FakeClock &clock, QCoro::Task<HttpResponse> task, qint64 stepMs, qint64 limitMs)
{
    auto outcome = std::make_shared<ClockedOutcome>();
    auto done = std::make_shared<bool>(false);
    [](QCoro::Task<HttpResponse> running, std::shared_ptr<ClockedOutcome> out,
       std::shared_ptr<bool> finished) -> QCoro::Task<> {
        try {
            out->response = co_await std::move(running);
        } catch (const HttpException &error) {
            out->failure = error;
        }
        *finished = true;
    }(std::move(task), outcome, done);
    const qint64 start = clock.nowMs();
    while (!*done && clock.nowMs() - start < limitMs)
        clock.advance(stepMs);
    if (*done)
        outcome->elapsedMs = clock.nowMs() - start;
    return *outcome;
}
}

namespace {
using Log = std::shared_ptr<QStringList>;

// Writes every hook call into a shared log and marks the request it saw.
class TracingInterceptor : public HttpInterceptor
{
public:
    TracingInterceptor(QString name, Log log) : m_name(std::move(name)), m_log(std::move(log)) {}

    QCoro::Task<RequestOptions> onRequest(RequestOptions request) override
    {
        m_log->append(m_name + QStringLiteral(":request:") + request.headers.value(QStringLiteral("X-Trace")));
        request.headers.set(QStringLiteral("X-Trace"), request.headers.value(QStringLiteral("X-Trace")) + m_name);
        co_return request;
    }
    QCoro::Task<HttpResponse> onResponse(HttpResponse response) override
    {
        m_log->append(m_name + QStringLiteral(":response"));
        co_return response;
    }
    QCoro::Task<ErrorVerdict> onError(HttpException error, HttpClient) override
    {
        m_log->append(m_name + QStringLiteral(":error"));
        co_return ErrorVerdict::next(std::move(error));
    }

private:
    QString m_name;
    Log m_log;
};

// Refuses every request by throwing what it was given.
class RefusingInterceptor : public HttpInterceptor
{
public:
    explicit RefusingInterceptor(std::function<void()> refuse) : m_refuse(std::move(refuse)) {}
    QCoro::Task<RequestOptions> onRequest(RequestOptions request) override
    {
        m_refuse();
        co_return request;
    }

private:
    std::function<void()> m_refuse;
};

class ReplacingInterceptor : public HttpInterceptor
{
public:
    explicit ReplacingInterceptor(ErrorVerdict::Action action) : m_action(action) {}
    QCoro::Task<ErrorVerdict> onError(HttpException error, HttpClient) override
    {
        HttpException replacement(HttpErrorKind::unknown, QStringLiteral("replaced"), error.request());
        co_return m_action == ErrorVerdict::Action::reject ? ErrorVerdict::reject(replacement)
                                                           : ErrorVerdict::next(replacement);
    }

private:
    ErrorVerdict::Action m_action;
};
}

class TestHttpClient : public QObject
{
    Q_OBJECT

    std::shared_ptr<FakeTransport> m_transport;
    HttpClient m_client;

    HttpClient makeClient(HttpClientSettings settings = HttpClientSettings())
    {
        if (settings.baseUrl.isEmpty())
            settings.baseUrl = QStringLiteral("https://api.example.test/api");
        HttpClient client(settings);
        client.setTransport(m_transport);
        return client;
    }

private Q_SLOTS:
    void init()
    {
        m_transport = std::make_shared<FakeTransport>();
        m_client = makeClient();
    }

    void requestUrlJoinsBaseAndPath_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QVariantMap>("query");
        QTest::addColumn<QString>("expected");
        const QVariantMap none;
        QTest::newRow("slash on both sides") << "https://h.test/api/" << "/movies" << none << "https://h.test/api/movies";
        QTest::newRow("no slash") << "https://h.test/api" << "movies" << none << "https://h.test/api/movies";
        QTest::newRow("absolute path wins") << "https://h.test/api" << "http://127.0.0.1:9/x" << none
                                            << "http://127.0.0.1:9/x";
        QTest::newRow("query appended to query in path")
            << "https://h.test" << "/s?a=1" << QVariantMap{{"b", 2}} << "https://h.test/s?a=1&b=2";
        QTest::newRow("list repeats key, text is escaped")
            << "https://h.test" << "/s" << QVariantMap{{"ids", QVariantList{1, 2}}, {"q", "a b&c=د"}}
            << "https://h.test/s?ids=1&ids=2&q=a%20b%26c%3D%D8%AF";
    }
    void requestUrlJoinsBaseAndPath()
    {
        QFETCH(QString, base);
        QFETCH(QString, path);
        QFETCH(QVariantMap, query);
        QFETCH(QString, expected);
        RequestOptions options;
        options.baseUrl = base;
        options.path = path;
        options.queryParameters = query;
        QCOMPARE(options.uri().toString(QUrl::FullyEncoded), expected);
    }

    void defaultsMergeAndBodiesCarryTheirContentType()
    {
        HttpClientSettings settings;
        settings.headers = {{"Content-Type", "application/json"}, {"Accept", "application/json"}};
        HttpClient client = makeClient(settings);
        m_transport->enqueue(FakeAnswer::json(200, QJsonObject{{"ok", true}}));
        m_transport->enqueue(FakeAnswer::json(200, QJsonObject()));
        m_transport->enqueue(FakeAnswer::json(200, QJsonObject()));

        RequestOptions own;
        own.headers.set(QStringLiteral("accept"), QStringLiteral("text/event-stream"));
        const HttpResponse response =
            runTask(client.post(QStringLiteral("/a"), RequestBody::json(QJsonObject{{"n", 1}}), own));
        QCOMPARE(response.data.toMap().value(QStringLiteral("ok")).toBool(), true);
        QCOMPARE(response.request.extras(), QVariantMap());

        MultipartForm form;
        form.addField(QStringLiteral("body"), QStringLiteral("سلام"));
        form.addFile(QStringLiteral("image"), QByteArray("\xff\xd8jpeg", 6), QStringLiteral("a\"b.jpg"),
                     QStringLiteral("image/jpeg"));
        runTask(client.post(QStringLiteral("/b"), RequestBody::multipart(form)));
        runTask(client.post(QStringLiteral("/c"),
                                   RequestBody::form(QList<std::pair<QString, QString>>{{"k", "a b"}, {"x", "&"}})));

        const auto &sent = m_transport->requests();
        QCOMPARE(sent.size(), 3);
        QCOMPARE(sent[0].headers.value("Accept"), QStringLiteral("text/event-stream"));
        QCOMPARE(sent[0].headers.entries().size(), 2);
        QCOMPARE(sent[0].json()[QStringLiteral("n")].toInt(), 1);
        QCOMPARE(sent[1].headers.value("content-type"), form.contentType());
        QVERIFY(sent[1].body.contains("name=\"body\"\r\n\r\n" + QStringLiteral("سلام").toUtf8() + "\r\n"));
        QVERIFY(sent[1].body.contains("filename=\"a%22b.jpg\"\r\nContent-Type: image/jpeg\r\n\r\n\xff\xd8jpeg\r\n"));
        QVERIFY(sent[1].body.endsWith("--" + form.boundary() + "--\r\n"));
        QCOMPARE(sent[2].headers.value("Content-Type"), QStringLiteral("application/x-www-form-urlencoded"));
        QCOMPARE(sent[2].body, QByteArray("k=a%20b&x=%26"));
    }

    void interceptorsRunInOrder()
    {
        auto log = std::make_shared<QStringList>();
        for (const char *name : {"1", "2", "3"})
            m_client.addInterceptor(std::make_shared<TracingInterceptor>(QString::fromLatin1(name), log));
        m_transport->enqueue(FakeAnswer::json(200, QJsonObject()));
        runTask(m_client.get(QStringLiteral("/ok")));
        QCOMPARE(*log, QStringList({"1:request:", "2:request:1", "3:request:12", "1:response", "2:response",
                                    "3:response"}));
        QCOMPARE(m_transport->requests().last().headers.value("X-Trace"), QStringLiteral("123"));

        log->clear();
        m_transport->enqueue(FakeAnswer::json(500, QJsonObject()));
        QVERIFY(failureOf(m_client.get(QStringLiteral("/fails"))));
        QCOMPARE(log->mid(3), QStringList({"1:error", "2:error", "3:error"}));
    }

    void refusedRequestIsNeverSentAndSkipsErrorHooks_data()
    {
        QTest::addColumn<bool>("throwsHttpException");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("plain error becomes unknown")
            << false << int(HttpErrorKind::unknown) << "Blocked insecure api request to disallowed host/scheme: x";
        QTest::newRow("http exception passes as it is")
            << true << int(HttpErrorKind::connectionTimeout) << "Request preparation timed out";
    }
    void refusedRequestIsNeverSentAndSkipsErrorHooks()
    {
        QFETCH(bool, throwsHttpException);
        QFETCH(int, kind);
        QFETCH(QString, message);
        auto log = std::make_shared<QStringList>();
        m_client.addInterceptor(std::make_shared<RefusingInterceptor>([=] {
            if (throwsHttpException)
                throw HttpException(HttpErrorKind(kind), message);
            throw std::logic_error(message.toStdString());
        }));
        m_client.addInterceptor(std::make_shared<TracingInterceptor>(QStringLiteral("after"), log));

        const auto error = failureOf(m_client.get(QStringLiteral("/x")));
        QVERIFY(error);
        QCOMPARE(int(error->kind()), kind);
        QCOMPARE(error->message(), message);
        QVERIFY(m_transport->requests().isEmpty());
        QVERIFY(log->isEmpty());
    }

    void errorHookResendsOnceThroughThePipeline()
    {
        auto retry = std::make_shared<RetryOnceInterceptor>();
        m_client.addInterceptor(retry);
        m_transport->on(QString(), QStringLiteral("/api/me"), FakeAnswer::json(200, QJsonObject{{"id", 7}}));
        m_transport->on(QString(), QStringLiteral("/api/me"), FakeAnswer::json(401, QJsonObject()), 1);

        RequestOptions options;
        options.headers.set(QStringLiteral("Authorization"), QStringLiteral("Bearer stale"));
        const HttpResponse response = runTask(m_client.get(QStringLiteral("/me"), {}, options));
        QCOMPARE(response.data.toMap().value(QStringLiteral("id")).toInt(), 7);
        QCOMPARE(retry->requestHookRuns, 2);
        QCOMPARE(m_transport->requests().size(), 2);
        QCOMPARE(m_transport->requests()[1].headers.value("Authorization"), QStringLiteral("Bearer fresh"));
        QCOMPARE(m_transport->requests()[1].url, m_transport->requests()[0].url);

        // A resend that gets 401 again is not resent a second time: the mark
        // set for the resend is seen by the hook handling its failure.
        m_transport->clear();
        m_transport->on(QString(), QStringLiteral("/api/me"), FakeAnswer::json(401, QJsonObject{{"message", "no"}}));
        const auto error = failureOf(m_client.get(QStringLiteral("/me")));
        QVERIFY(error);
        QCOMPARE(error->statusCode(), 401);
        QCOMPARE(m_transport->requests().size(), 2);
        QCOMPARE(error->request().extra(QStringLiteral("retried")).toBool(), true);
    }

    void errorHookReplacesOrRejects()
    {
        auto log = std::make_shared<QStringList>();
        m_client.addInterceptor(std::make_shared<ReplacingInterceptor>(ErrorVerdict::Action::next));
        m_client.addInterceptor(std::make_shared<TracingInterceptor>(QStringLiteral("later"), log));
        m_transport->enqueue(FakeAnswer::json(503, QJsonObject()));
        auto error = failureOf(m_client.get(QStringLiteral("/x")));
        QVERIFY(error);
        QCOMPARE(error->message(), QStringLiteral("replaced"));
        QCOMPARE(*log, QStringList({"later:request:", "later:error"}));

        log->clear();
        HttpClient rejecting = makeClient();
        rejecting.addInterceptor(std::make_shared<ReplacingInterceptor>(ErrorVerdict::Action::reject));
        rejecting.addInterceptor(std::make_shared<TracingInterceptor>(QStringLiteral("later"), log));
        m_transport->enqueue(FakeAnswer::json(503, QJsonObject()));
        error = failureOf(rejecting.get(QStringLiteral("/x")));
        QVERIFY(error);
        QCOMPARE(error->message(), QStringLiteral("replaced"));
        QCOMPARE(*log, QStringList({"later:request:"}));
    }

    void cancelBeforeAndDuringTheTransfer()
    {
        RequestOptions early;
        early.cancelToken.cancel(QStringLiteral("startup winner selected"));
        auto error = failureOf(m_client.get(QStringLiteral("/x"), {}, early));
        QVERIFY(error);
        QCOMPARE(error->kind(), HttpErrorKind::cancel);
        QCOMPARE(error->message(), QStringLiteral("startup winner selected"));
        QVERIFY(m_transport->requests().isEmpty());

        FakeAnswer slow = FakeAnswer::json(200, QJsonObject());
        slow.headDelayMs = 10000;
        m_transport->enqueue(slow);
        RequestOptions late;
        auto task = m_client.get(QStringLiteral("/x"), {}, late);
        QTimer::singleShot(20, [token = late.cancelToken]() mutable { token.cancel(); });
        error = failureOf(std::move(task));
        QVERIFY(error);
        QCOMPARE(error->kind(), HttpErrorKind::cancel);
        QCOMPARE(m_transport->abortCount(), 1);
    }

    void timeoutsGiveTheirKind_data()
    {
        QTest::addColumn<FakeAnswer>("answer");
        QTest::addColumn<int>("kind");
        FakeAnswer connect = FakeAnswer::json(200, QJsonObject());
        connect.connectDelayMs = 5000;
        QTest::newRow("connect") << connect << int(HttpErrorKind::connectionTimeout);
        FakeAnswer send = FakeAnswer::json(200, QJsonObject());
        send.sendDelayMs = 5000;
        QTest::newRow("send") << send << int(HttpErrorKind::sendTimeout);
        FakeAnswer head = FakeAnswer::json(200, QJsonObject());
        head.headDelayMs = 5000;
        QTest::newRow("receive, before the head") << head << int(HttpErrorKind::receiveTimeout);
        FakeAnswer body = FakeAnswer::chunked({"a", "b"}, 0);
        body.ends = false;
        QTest::newRow("receive, body stalls") << body << int(HttpErrorKind::receiveTimeout);
    }
    void timeoutsGiveTheirKind()
    {
        QFETCH(FakeAnswer, answer);
        QFETCH(int, kind);
        m_client.setTimeouts(60000, 60000, 60000);
        m_transport->enqueue(answer);
        RequestOptions options;
        // Per-request limits win over the client's.
        options.connectTimeoutMs = 80;
        options.sendTimeoutMs = 80;
        options.receiveTimeoutMs = 80;
        const auto error = failureOf(m_client.post(QStringLiteral("/x"), RequestBody::bytes("payload"), options));
        QVERIFY(error);
        QCOMPARE(int(error->kind()), kind);
        QVERIFY(!error->hasResponse());
    }

    // However steadily it trickles, an answer read whole ends at its
    // deadline, with the receive time-out kind.
    void tricklingAnswerEndsAtItsDeadline_data()
    {
        QTest::addColumn<int>("deadline");
        QTest::addColumn<int>("expected");
        QTest::newRow("default: three receive limits") << -1 << 3000;
        QTest::newRow("set by the request") << 1500 << 1500;
    }
    void tricklingAnswerEndsAtItsDeadline()
    {
        QFETCH(int, deadline);
        QFETCH(int, expected);
        FakeClock clock;
        m_transport->enqueue(FakeAnswer::chunked(QList<QByteArray>(100, "x"), 200));
        RequestOptions options;
        options.receiveTimeoutMs = 1000;
        if (deadline >= 0)
            options.answerDeadlineMs = deadline;
        const ClockedOutcome outcome = runOnClock(clock, m_client.get(QStringLiteral("/x"), {}, options), 100, 60000);
        QVERIFY(outcome.failure);
        QCOMPARE(outcome.failure->kind(), HttpErrorKind::receiveTimeout);
        QCOMPARE(outcome.failure->message(), QStringLiteral("The answer did not end within %1 ms").arg(expected));
        QVERIFY2(outcome.elapsedMs >= expected && outcome.elapsedMs <= expected + 100,
                 qPrintable(QString::number(outcome.elapsedMs)));
        QCOMPARE(m_transport->abortCount(), 1);
    }

    // Behind a host queue of two connections a third request waits without
    // its connect limit running and is answered once one is free; one that
    // never gets a connection ends at its answer limit; a stream, which has
    // no answer limit, counts its wait as connecting.
    void waitingForAConnectionIsNotConnecting_data()
    {
        QTest::addColumn<qint64>("heldMs");
        QTest::addColumn<bool>("stream");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<qint64>("endsAtMs");
        QTest::newRow("answered after a wait past the connect limit") << qint64(3000) << false << "" << qint64(3000);
        QTest::newRow("never a connection: the answer limit ends it")
            << qint64(600000) << false << "No connection within the answer limit of 15000 ms" << qint64(15000);
        QTest::newRow("a stream's wait is connecting")
            << qint64(3000) << true << "Connecting timed out after 1000 ms" << qint64(1000);
    }
    void waitingForAConnectionIsNotConnecting()
    {
        QFETCH(qint64, heldMs);
        QFETCH(bool, stream);
        QFETCH(QString, failure);
        QFETCH(qint64, endsAtMs);
        FakeClock clock;
        auto queue = std::make_shared<HostQueueTransport>(m_transport, 2);
        HttpClient client = makeClient();
        client.setTransport(queue);
        client.setTimeouts(1000, 5000);
        FakeAnswer held = FakeAnswer::json(200, QJsonObject());
        held.headDelayMs = heldMs;
        m_transport->on(QStringLiteral("GET"), QStringLiteral("/api/held"), held);
        m_transport->on(QStringLiteral("GET"), QStringLiteral("/api/third"), FakeAnswer::json(200, QJsonObject()));
        // The two that hold the connections wait as long as it takes.
        RequestOptions patient;
        patient.receiveTimeoutMs = 0;
        for (int i = 0; i < 2; ++i)
            startDetached(client.get(QStringLiteral("/held"), {}, patient));
        RequestOptions third;
        if (stream)
            third.responseType = ResponseType::stream;
        const ClockedOutcome outcome = runOnClock(clock, client.get(QStringLiteral("/third"), {}, third), 100, 60000);
        QVERIFY2(outcome.elapsedMs >= endsAtMs && outcome.elapsedMs <= endsAtMs + 300,
                 qPrintable(QString::number(outcome.elapsedMs)));
        if (failure.isEmpty()) {
            QVERIFY(outcome.response);
            QCOMPARE(m_transport->requests().size(), 3);
        } else {
            QVERIFY(outcome.failure);
            QCOMPARE(outcome.failure->kind(), HttpErrorKind::connectionTimeout);
            QCOMPARE(outcome.failure->message(), failure);
            // It never reached the transport.
            QCOMPARE(m_transport->requests().size(), 2);
            QCOMPARE(queue->waiting(), 0);
        }
    }

    // A stream sets its own deadline: by default it may last as long as it
    // keeps sending.
    void longStreamHasNoDeadlineOfItsOwn()
    {
        FakeClock clock;
        m_transport->enqueue(FakeAnswer::chunked(QList<QByteArray>(40, "x"), 200));
        RequestOptions options;
        options.responseType = ResponseType::stream;
        options.receiveTimeoutMs = 1000;
        const ClockedOutcome head = runOnClock(clock, m_client.get(QStringLiteral("/s"), {}, options), 100, 1000);
        QVERIFY(head.response && head.response->stream);
        auto read = std::make_shared<QByteArray>();
        auto done = std::make_shared<bool>(false);
        [](std::shared_ptr<HttpBodyStream> stream, std::shared_ptr<QByteArray> out,
           std::shared_ptr<bool> finished) -> QCoro::Task<> {
            *out = co_await stream->readAll();
            *finished = true;
        }(head.response->stream, read, done);
        for (int step = 0; step < 200 && !*done; ++step)
            clock.advance(100);
        QVERIFY(*done);
        QCOMPARE(*read, QByteArray(40, 'x'));
    }

    void slowButSteadyStreamDoesNotTimeOut()
    {
        // The receive limit applies between chunks, not to the whole body.
        m_transport->enqueue(FakeAnswer::chunked({"data: 1\n\n", "data: 2\n\n", "data: 3\n\n", "data: 4\n\n"}, 60));
        RequestOptions options;
        options.responseType = ResponseType::stream;
        options.receiveTimeoutMs = 200;
        const HttpResponse response = runTask(m_client.get(QStringLiteral("/stream"), {}, options));
        QVERIFY(response.stream);
        QList<QByteArray> chunks;
        runTask([](std::shared_ptr<HttpBodyStream> stream, QList<QByteArray> *out) -> QCoro::Task<> {
            while (auto chunk = co_await stream->next())
                out->append(*chunk);
        }(response.stream, &chunks));
        QCOMPARE(chunks, QList<QByteArray>({"data: 1\n\n", "data: 2\n\n", "data: 3\n\n", "data: 4\n\n"}));
        QVERIFY(response.stream->atEnd());
    }

    void streamDeliversReceivedChunksBeforeItsFailure()
    {
        FakeAnswer answer = FakeAnswer::chunked({"one", "two"});
        answer.failure = HttpErrorKind::connectionError;
        answer.failureStage = FakeAnswer::Stage::body;
        m_transport->enqueue(answer);
        RequestOptions options;
        options.responseType = ResponseType::stream;
        const HttpResponse response = runTask(m_client.get(QStringLiteral("/s"), {}, options));
        QCOMPARE(runTask(response.stream->next()).value(), QByteArray("one"));
        QCOMPARE(runTask(response.stream->next()).value(), QByteArray("two"));
        try {
            runTask(response.stream->next());
            QFAIL("the failure was not reported");
        } catch (const HttpException &error) {
            QCOMPARE(error.kind(), HttpErrorKind::connectionError);
        }
    }

    void closingAStreamStopsTheTransfer()
    {
        FakeAnswer answer = FakeAnswer::chunked({"one"});
        answer.ends = false;
        m_transport->enqueue(answer);
        RequestOptions options;
        options.responseType = ResponseType::stream;
        HttpResponse response = runTask(m_client.get(QStringLiteral("/s"), {}, options));
        QCOMPARE(m_transport->abortCount(), 0);
        response = HttpResponse();
        QCOMPARE(m_transport->abortCount(), 1);
    }

    void statusTestDecidesWhatFails()
    {
        m_transport->enqueue(FakeAnswer::json(404, QJsonObject{{"ok", false}}));
        auto error = failureOf(m_client.get(QStringLiteral("/api/health/edge")));
        QVERIFY(error);
        QCOMPARE(error->kind(), HttpErrorKind::badResponse);
        QCOMPARE(error->statusCode(), 404);
        QCOMPARE(error->responseData().toMap().value(QStringLiteral("ok"), true).toBool(), false);

        // A probe that takes every status below 500 as an answer.
        m_transport->enqueue(FakeAnswer::text(404, QStringLiteral("missing")));
        RequestOptions probe;
        probe.responseType = ResponseType::text;
        probe.validateStatus = [](int status) { return status < 500; };
        const HttpResponse response = runTask(m_client.get(QStringLiteral("/api/health/edge"), {}, probe));
        QCOMPARE(response.statusCode, 404);
        QCOMPARE(response.data.toString(), QStringLiteral("missing"));
    }

    // A body read whole stops at its bound: a declared length past it fails
    // before the body is read, a body without one when it passes it.
    void answerPastItsBoundFailsAsTooLarge_data()
    {
        QTest::addColumn<FakeAnswer>("answer");
        QTest::addColumn<int>("responseType");
        QTest::addColumn<qint64>("bound");
        QTest::addColumn<bool>("fails");
        const int json = int(ResponseType::json);
        const int bytes = int(ResponseType::bytes);
        const QByteArray kib(1024, 'x');

        // The answers that fail would go on sending: the client stops them.
        auto endless = [](FakeAnswer answer) {
            answer.ends = false;
            return answer;
        };
        FakeAnswer declared = FakeAnswer::chunked({"{}"});
        declared.headers.set(QStringLiteral("Content-Length"), QString::number(AnswerBounds::textBytes + 1));
        QTest::newRow("declared length past the JSON bound") << endless(declared) << json << qint64(-1) << true;
        QTest::newRow("the same length within the byte bound") << declared << bytes << qint64(-1) << false;
        QTest::newRow("chunks pass the bound") << endless(FakeAnswer::chunked({kib, kib, "x"})) << bytes << qint64(2048)
                                               << true;
        QTest::newRow("chunks end at the bound") << FakeAnswer::chunked({kib, kib}) << bytes << qint64(2048) << false;
        QTest::newRow("no bound") << FakeAnswer::chunked({kib, kib, kib}) << bytes << qint64(0) << false;
        QTest::newRow("an error answer is bounded too")
            << endless(FakeAnswer::chunked({kib, kib, "x"}, 0, 503)) << json << qint64(2048) << true;
    }
    void answerPastItsBoundFailsAsTooLarge()
    {
        QFETCH(FakeAnswer, answer);
        QFETCH(int, responseType);
        QFETCH(qint64, bound);
        QFETCH(bool, fails);
        m_transport->enqueue(answer);
        RequestOptions options;
        options.responseType = ResponseType(responseType);
        if (bound >= 0)
            options.maxBodyBytes = bound;
        const auto error = failureOf(m_client.get(QStringLiteral("/big"), {}, options));
        if (!fails) {
            QVERIFY2(!error, error ? error->what() : "");
            QCOMPARE(m_transport->abortCount(), 0);
            return;
        }
        QVERIFY(error);
        QCOMPARE(error->kind(), HttpErrorKind::badResponse);
        QVERIFY2(error->message().contains(QLatin1String("too large")), qPrintable(error->message()));
        QCOMPARE(error->statusCode(), answer.status);
        QVERIFY(error->response()->body.isEmpty());
        QCOMPARE(m_transport->abortCount(), 1);
    }

    // A 2xx answer read as JSON must be JSON, whatever its content type says;
    // text is text.
    void jsonAnswersMustParse_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("contentType");
        QTest::addColumn<int>("responseType");
        QTest::addColumn<QVariant>("expected"); // invalid: a bad-response failure
        QTest::addColumn<int>("status");
        const int json = int(ResponseType::json);
        const QVariant fails;
        QTest::newRow("object") << QByteArray(R"({"ok":true})") << "application/json" << json
                                << QVariant(QVariantMap{{"ok", true}}) << 200;
        QTest::newRow("JSON served as text") << QByteArray(R"({"ok":true})") << "text/plain; charset=utf-8" << json
                                             << QVariant(QVariantMap{{"ok", true}}) << 200;
        QTest::newRow("a JSON text") << QByteArray(R"("salam")") << "application/json" << json << QVariant("salam") << 200;
        QTest::newRow("blank is null") << QByteArray(" ") << "application/json" << json
                                       << QVariant::fromValue(nullptr) << 200;
        QTest::newRow("cut off") << QByteArray(R"({"data": [1, 2,)") << "application/json" << json << fails << 200;
        QTest::newRow("HTML page") << QByteArray("<!doctype html><h1>Back soon</h1>") << "text/html" << json << fails << 200;
        QTest::newRow("plain text") << QByteArray("OK") << "text/plain" << json << fails << 200;
        QTest::newRow("accepted 404 page read leniently") << QByteArray("<h1>Not here</h1>") << "text/html" << json
                                                          << QVariant("<h1>Not here</h1>") << 404;
        QTest::newRow("text asked for") << QByteArray(R"({"data": [1,)") << "application/json" << int(ResponseType::text)
                                        << QVariant(R"({"data": [1,)") << 200;
    }
    void jsonAnswersMustParse()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, contentType);
        QFETCH(int, responseType);
        QFETCH(QVariant, expected);
        FakeAnswer answer = FakeAnswer::chunked({body}, 0, status);
        answer.headers.set(QStringLiteral("Content-Type"), contentType);
        m_transport->enqueue(answer);
        RequestOptions options;
        options.responseType = ResponseType(responseType);
        options.validateStatus = [](int code) { return code < 500; };
        if (expected.isValid()) {
            const HttpResponse response = runTask(m_client.get(QStringLiteral("/x"), {}, options));
            QCOMPARE(response.data, expected);
            return;
        }
        const auto error = failureOf(m_client.get(QStringLiteral("/x"), {}, options));
        QVERIFY(error);
        QCOMPARE(error->kind(), HttpErrorKind::badResponse);
        QCOMPARE(error->statusCode(), status);
        QVERIFY2(error->message().contains(QLatin1String("not valid JSON")), qPrintable(error->message()));
        QCOMPARE(error->responseData().toString(), QString::fromUtf8(body));
    }

    // What a failed JSON answer keeps for the log: its first bytes, never a
    // credential it carried.
    void failedJsonAnswerKeepsOnlyItsFirstBytes()
    {
        const QByteArray jwt = "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiJ1c3ItMSJ9.c2lnbmF0dXJl";
        const QByteArray body = "{\"access_token\":\"" + jwt + "\",\"refresh_token\":\"rt-secret-77\",\"user\":{\"name\":\""
                                + QByteArray(4000, 'a');
        m_transport->enqueue(FakeAnswer::chunked({body}));
        const auto error = failureOf(m_client.post(QStringLiteral("/auth/refresh")));
        QVERIFY(error);
        QCOMPARE(error->statusCode(), 200);
        QVERIFY(error->response()->body.isEmpty());
        const QString excerpt = error->responseData().toString();
        QVERIFY(excerpt.startsWith(QLatin1String("{\"access_token\":\"")));
        QVERIFY(excerpt.toUtf8().size() <= 160);
        for (const QString &text : {QString::fromLatin1(jwt), QStringLiteral("eyJ"), QStringLiteral("rt-secret-77")}) {
            QVERIFY2(!excerpt.contains(text), qPrintable(excerpt));
            QVERIFY(!error->message().contains(text) && !QString::fromUtf8(error->what()).contains(text));
        }
    }

    void answerExcerptBlanksCredentials_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("maxBytes");
        QTest::addColumn<QString>("expected");
        QTest::newRow("token field") << QByteArray("{\"token\":\"abc.def\",\"ok\":1}") << 160
                                     << QString::fromUtf8("{\"token\":\"…\",\"ok\":1}");
        QTest::newRow("form fields") << QByteArray("refresh_token=rt-1&pin=4826&page=2") << 160
                                     << QString::fromUtf8("refresh_token=\"…\"&pin=\"…\"&page=2");
        QTest::newRow("bearer credential") << QByteArray("Authorization: Bearer abc123 sent") << 160
                                           << QString::fromUtf8("Authorization: \"…\" … sent");
        QTest::newRow("signed token anywhere") << QByteArray("<p>eyJhbGciOiJub25lIn0.eyJ4IjoxfQ.</p>") << 160
                                               << QString::fromUtf8("<p>…</p>");
        QTest::newRow("value cut off by the end") << QByteArray("{\"otp_code\":\"1234") << 160
                                                  << QString::fromUtf8("{\"otp_code\":\"…\"");
        QTest::newRow("cut inside a character") << QStringLiteral("سلام").toUtf8() << 5 << QStringLiteral("سل");
    }
    void answerExcerptBlanksCredentials()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, maxBytes);
        QFETCH(QString, expected);
        QCOMPARE(answerExcerptForLog(body, maxBytes), expected);
    }

    void serverMessageAndErrorCodeAreReadLeniently_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("code");
        QTest::newRow("snake case") << QByteArray(R"({"message":"بسته تمام شد","error_code":"quota"})")
                                    << "بسته تمام شد" << "quota";
        QTest::newRow("camel case") << QByteArray(R"({"message":"m","errorCode":"AI_TOKENS_EXHAUSTED"})") << "m"
                                    << "AI_TOKENS_EXHAUSTED";
        QTest::newRow("data envelope") << QByteArray(R"({"data":{"message":"m","error_code":"c"}})") << "m" << "c";
        QTest::newRow("error envelope") << QByteArray(R"({"error":{"message":"m","errorCode":"c"}})") << "m" << "c";
        QTest::newRow("top level wins") << QByteArray(R"({"message":"top","data":{"message":"inner","error_code":"c"}})")
                                        << "top" << "c";
        QTest::newRow("numeric code") << QByteArray(R"({"error_code":4031})") << "" << "4031";
        QTest::newRow("error as text") << QByteArray(R"({"error":"denied"})") << "" << "";
        QTest::newRow("not json") << QByteArray("<html>Bad Gateway</html>") << "" << "";
        QTest::newRow("empty") << QByteArray() << "" << "";
    }
    void serverMessageAndErrorCodeAreReadLeniently()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        QFETCH(QString, code);
        FakeAnswer answer;
        answer.status = 422;
        answer.chunks = {body};
        m_transport->enqueue(answer);
        RequestOptions options;
        options.responseType = ResponseType::text; // read from the raw body too
        const auto error = failureOf(m_client.get(QStringLiteral("/x"), {}, options));
        QVERIFY(error);
        QCOMPARE(error->serverMessage(), message);
        QCOMPARE(error->errorCode(), code);
    }

    // A path given as it is keeps its encoded segments on the wire; a dot
    // segment in any spelling is refused before any hook or transfer.
    void pathsAsGivenKeepTheirSegments_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QVariantMap>("query");
        QTest::addColumn<QByteArray>("expected"); // empty: refused
        const QByteArray api = "https://h.test/api";
        const QVariantMap none;
        const QByteArray refused;
        QTest::newRow("encoded slash") << "/movies/a%2Fb" << none << api + "/movies/a%2Fb";
        QTest::newRow("encoded walk up stays a segment") << "/movies/..%2F..%2Fauth%2Frefresh" << none
                                                         << api + "/movies/..%2F..%2Fauth%2Frefresh";
        QTest::newRow("question mark is part of the path") << "/movies/a?x=1" << none << api + "/movies/a%3Fx=1";
        QTest::newRow("hash is part of the path") << "/movies/a#frag" << none << api + "/movies/a%23frag";
        QTest::newRow("escaped percent kept") << "/movies/%252e%252e" << none << api + "/movies/%252e%252e";
        QTest::newRow("bare percent escaped") << "/movies/50%" << none << api + "/movies/50%25";
        QTest::newRow("persian text") << QStringLiteral("/movies/رود") << none << api + "/movies/%D8%B1%D9%88%D8%AF";
        QTest::newRow("double slash stays on the host") << "//evil.example" << none << api + "//evil.example";
        QTest::newRow("query from the map") << "/search" << QVariantMap{{"q", "a?b#c"}} << api + "/search?q=a%3Fb%23c";
        QTest::newRow("dot dot") << "/movies/../auth/refresh" << none << refused;
        QTest::newRow("leading dot dot") << "../auth/refresh" << none << refused;
        QTest::newRow("dot") << "/movies/./x" << none << refused;
        QTest::newRow("encoded dot dot") << "/movies/%2E%2E/x" << none << refused;
        QTest::newRow("half encoded") << "/movies/.%2e" << none << refused;
        QTest::newRow("encoded dot at the end") << "/movies/%2e" << none << refused;
    }
    void pathsAsGivenKeepTheirSegments()
    {
        QFETCH(QString, path);
        QFETCH(QVariantMap, query);
        QFETCH(QByteArray, expected);
        HttpClientSettings settings;
        settings.baseUrl = QStringLiteral("https://h.test/api");
        settings.pathMode = PathMode::asGiven;
        HttpClient client = makeClient(settings);
        auto log = std::make_shared<QStringList>();
        client.addInterceptor(std::make_shared<TracingInterceptor>(QStringLiteral("hook"), log));
        m_transport->enqueue(FakeAnswer::json(200, QJsonObject()));

        const auto error = failureOf(client.get(path, query));
        if (expected.isEmpty()) {
            QVERIFY(error);
            QCOMPARE(error->kind(), HttpErrorKind::unknown);
            QVERIFY2(error->message().contains(QLatin1String("\"..\"")), qPrintable(error->message()));
            QVERIFY(m_transport->requests().isEmpty());
            QVERIFY(log->isEmpty());
            return;
        }
        QVERIFY2(!error, error ? error->what() : "");
        QCOMPARE(m_transport->requests().size(), 1);
        QCOMPARE(m_transport->requests().first().url.toEncoded(), expected);
    }

    void invalidUrlFailsBeforeSending()
    {
        HttpClient client = makeClient();
        client.setBaseUrl(QStringLiteral("ftp://files.example.test"));
        const auto error = failureOf(client.get(QStringLiteral("/x")));
        QVERIFY(error);
        QCOMPARE(error->kind(), HttpErrorKind::unknown);
        QVERIFY(m_transport->requests().isEmpty());
    }

    void networkErrorsMapToKinds_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<bool>("certificateRejected");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<int>("kind");
        using E = QNetworkReply;
        QTest::newRow("refused") << int(E::ConnectionRefusedError) << false << false << int(HttpErrorKind::connectionError);
        QTest::newRow("closed") << int(E::RemoteHostClosedError) << false << true << int(HttpErrorKind::connectionError);
        QTest::newRow("no host") << int(E::HostNotFoundError) << false << false << int(HttpErrorKind::connectionError);
        QTest::newRow("timeout connecting") << int(E::TimeoutError) << false << false
                                            << int(HttpErrorKind::connectionTimeout);
        QTest::newRow("timeout receiving") << int(E::TimeoutError) << false << true << int(HttpErrorKind::receiveTimeout);
        QTest::newRow("certificate") << int(E::SslHandshakeFailedError) << true << false
                                     << int(HttpErrorKind::badCertificate);
        QTest::newRow("handshake, no certificate error") << int(E::SslHandshakeFailedError) << false << false
                                                         << int(HttpErrorKind::connectionError);
        QTest::newRow("cancelled") << int(E::OperationCanceledError) << false << true << int(HttpErrorKind::cancel);
        QTest::newRow("protocol") << int(E::ProtocolFailure) << false << true << int(HttpErrorKind::unknown);
    }
    void networkErrorsMapToKinds()
    {
        QFETCH(int, error);
        QFETCH(bool, certificateRejected);
        QFETCH(bool, connected);
        QFETCH(int, kind);
        QCOMPARE(int(QtHttpTransport::kindForNetworkError(QNetworkReply::NetworkError(error), certificateRejected,
                                                          connected)),
                 kind);
    }
};

QTEST_GUILESS_MAIN(TestHttpClient)
#include "tst_http_client.moc"
