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
