/*
 * Runs the HTTP client over real connections, mostly to a local sandbox server, and checks what
 * the caller sees: responses, kinds of failure, streams, uploads, certificate checks and resends.
 * A test usually scripts an answer with setAnswer, sends through a client from clientFor, then
 * compares both the outcome and the requests the sandbox recorded. runTask waits for a request and
 * failureOf gives its failure; settle lets a request run in the background while the test moves a
 * FakeClock. The sandbox is one shared instance, so its state is reset before each test.
 */
#include "platform/http_client.h"
#include "tests/support/fake_clock.h"
#include "tests/support/http_failures.h"
#include "tests/support/retry_once_interceptor.h"
#include "tests/support/run_task.h"
#include "tests/support/sandbox.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTest>

#include <algorithm>
#include <memory>
#include <optional>

namespace {
// The limits are the defaults for these tests; those about timing replace them with setTimeouts or
// per-request options. The trust setting matters only for https addresses.
HttpClient clientFor(const QString &baseUrl, HttpTlsConfig tls = HttpTlsConfig::systemTrust())
{
    HttpClientSettings settings;
    settings.baseUrl = baseUrl;
    settings.connectTimeoutMs = 5000;
    settings.receiveTimeoutMs = 10000;
    settings.tls = tls;
    return HttpClient(settings);
}

// Collects a stream until next() gives an empty optional. A piece of zero bytes would not end the
// loop, since the test is on the optional and not on its content. A failure mid-stream leaves as
// an exception and the pieces gathered so far are lost, so a test that wants both reads the stream
// by hand.
QCoro::Task<QList<QByteArray>> readPieces(std::shared_ptr<HttpBodyStream> stream)
{
    QList<QByteArray> pieces;
    while (auto piece = co_await stream->next())
        pieces.append(*piece);
    co_return pieces;
}

// How a request awaited in the background ended: `finished` once it has,
// `error` its failure, if any. Shared with the request, which may outlive a
// step that failed.
struct Settled
{
    bool finished = false;
    std::optional<HttpException> error;
};

// Starts watching a request and returns at once. The caller polls `finished` with QTRY macros,
// which keep the event loop turning so that the request can go on.
std::shared_ptr<Settled> settle(QCoro::Task<HttpResponse> request)
{
    auto settled = std::make_shared<Settled>();
    // The lambda captures nothing on purpose: the closure is gone after this statement, while its
    // parameters live on in the coroutine's frame. The returned task is dropped, and the coroutine
    // carries on without it.
    [](QCoro::Task<HttpResponse> running, std::shared_ptr<Settled> out) -> QCoro::Task<> {
        try {
            co_await std::move(running);
        } catch (const HttpException &failure) {
            out->error = failure;
        }
        // Set last, so whoever sees `finished` can already read `error`. An exception of another
        // type would skip this line, and the waiting test would run into its time limit.
        out->finished = true;
    }(std::move(request), settled);
    return settled;
}
}

class TestItHttpClient : public QObject
{
    Q_OBJECT

    const Sandbox &sandbox = Sandbox::instance();

private Q_SLOTS:
    // When this fails, Qt Test runs none of the test functions, so a sandbox that did not start
    // gives one clear error.
    void initTestCase() { QVERIFY2(sandbox.isRunning(), qPrintable(sandbox.error())); }
    // Qt Test calls this before every test function and every data row. The exact request counts
    // rely on it: several tests ask for the edge probe, yet the https test expects to find a
    // single request to it.
    void init() { sandbox.reset(); }

    void healthProbesAnswer()
    {
        const HttpClient client = clientFor(sandbox.url());
        const HttpResponse edge = runTask(client.get(QStringLiteral("/api/health/edge")));
        QCOMPARE(edge.statusCode, 200);
        // The outer parentheses are needed: the preprocessor would otherwise split the macro's
        // arguments at the commas inside the braces.
        QCOMPARE(edge.data.toMap(), (QVariantMap{{"ok", true}, {"service", "lunaveo-api"}}));
        const HttpResponse health = runTask(client.get(QStringLiteral("/api/health")));
        QCOMPARE(health.data.toMap().value(QStringLiteral("ok")).toBool(), true);
        const QVariantMap services = health.data.toMap().value(QStringLiteral("services")).toMap();
        QVERIFY(services.contains(QStringLiteral("postgres")) && services.contains(QStringLiteral("redis")));
    }

    // Every refused status is an answer that keeps its status; a request
    // whose status test accepts it gets the response.
    void statusAnswersKeepTheirStatus_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("400") << 400;
        QTest::newRow("404") << 404;
        QTest::newRow("409") << 409;
        QTest::newRow("500") << 500;
        QTest::newRow("503") << 503;
    }
    void statusAnswersKeepTheirStatus()
    {
        QFETCH(int, status);
        // The answer has no `times` limit, so it serves both requests of this test: the refused
        // one and the accepted one.
        sandbox.setAnswer({{"path", "/status"}, {"status", status}, {"json", QJsonObject{{"message", "as scripted"}}}});
        const HttpClient client = clientFor(sandbox.url());
        const auto failure = failureOf(client.get(QStringLiteral("/status")));
        QVERIFY(failure);
        QCOMPARE(failure->kind(), HttpErrorKind::badResponse);
        QCOMPARE(failure->statusCode(), std::optional<int>(status));
        QCOMPARE(failure->serverMessage(), QStringLiteral("as scripted"));

        RequestOptions accepting;
        accepting.path = QStringLiteral("/status");
        accepting.validateStatus = [](int) { return true; };
        QCOMPARE(runTask(client.fetch(accepting)).statusCode, status);
    }

    void slowAnswerTimesOutWhileReceiving()
    {
        sandbox.setAnswer({{"path", "/slow"}, {"delay_ms", 3000}, {"json", QJsonObject()}});
        HttpClient client = clientFor(sandbox.url());
        // The clock moves 300 ms in all, far below the connect limit of 2500, so only the receive
        // limit can be what ends the request.
        client.setTimeouts(2500, 300);
        FakeClock clock;
        const auto slow = settle(client.get(QStringLiteral("/slow")));

        // Sent and held by the sandbox: the answer is awaited from here on.
        QTRY_COMPARE(sandbox.requests(0, QStringLiteral("/slow")).size(), 1);
        // One millisecond short of the limit: at 299 the request must still be pending, and the
        // next step to 300 ends it. The sandbox holds its answer for 3000 ms of real time, so the
        // answer does not get in first.
        clock.advance(299);
        QVERIFY(!slow->finished);
        clock.advance(1);
        QTRY_VERIFY(slow->finished);
        QVERIFY(slow->error);
        QCOMPARE(slow->error->kind(), HttpErrorKind::receiveTimeout);
    }

    // Qt keeps six connections per host and queues the rest: a seventh
    // request waits for one of them without its connect limit running, and
    // is answered once the held six are.
    void seventhRequestWaitsWithoutConnecting()
    {
        sandbox.setAnswer({{"path", "/held"}, {"delay_ms", 3000}, {"json", QJsonObject()}});
        // A trust profile of its own gives the client its own network
        // manager, so the sandbox's control calls do not queue behind it.
        HttpClient client = clientFor(sandbox.url(), HttpTlsConfig::anchorsOnly(sandbox.caCertificates()));
        client.setTimeouts(1000, 10000);
        FakeClock clock;
        RequestOptions patient;
        // The six held requests share the clock that is moved below, so they get a connect limit
        // it never reaches. Their receive limit of 10000 is also well above the 1001 ms step.
        patient.connectTimeoutMs = 600000;
        QList<std::shared_ptr<Settled>> held;
        for (int i = 0; i < 6; ++i)
            held.append(settle(client.get(QStringLiteral("/held"), {}, patient)));
        const auto seventh = settle(client.get(QStringLiteral("/api/health/edge")));

        // With all six at the sandbox, every connection to the host is taken, and the seventh can
        // only be queued.
        QTRY_COMPARE(sandbox.requests(0, QStringLiteral("/held")).size(), 6);
        QVERIFY(sandbox.requests(0, QStringLiteral("/api/health/edge")).isEmpty());
        // Waited longer than its connect limit, without a connection.
        clock.advance(1001);
        // The hold of 3000 ms runs on real time and not on the fake clock, hence the longer wait
        // here.
        QTRY_VERIFY_WITH_TIMEOUT(seventh->finished, 10000);
        QVERIFY2(!seventh->error, seventh->error ? qPrintable(seventh->error->message()) : "");
        // One freed connection is enough for the seventh, so it may finish before the others. They
        // are waited for too, which also shows that the clock step failed none of them.
        QTRY_VERIFY(std::all_of(held.cbegin(), held.cend(), [](const std::shared_ptr<Settled> &request) {
            return request->finished && !request->error;
        }));
    }

    void closedPortIsAConnectionError()
    {
        QTcpServer server;
        // Port 0 lets the system pick a free port. Closing the server again leaves a port number
        // on which nothing listens, so the connection is refused.
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        const quint16 port = server.serverPort();
        server.close();
        const HttpClient client = clientFor(QStringLiteral("http://127.0.0.1:%1").arg(port));
        const auto error = failureOf(client.get(QStringLiteral("/api/health/edge")));
        QVERIFY(error);
        QCOMPARE(error->kind(), HttpErrorKind::connectionError);
        QVERIFY(!error->hasResponse());
    }

    void droppedConnectionIsAConnectionError()
    {
        // Here the connection is made and then lost before an answer. The caller gets the same
        // kind of failure as for a refused one, again without a response.
        sandbox.setAnswer({{"path", "/drop"}, {"drop", true}});
        const auto error = failureOf(clientFor(sandbox.url()).post(QStringLiteral("/drop")));
        QVERIFY(error);
        QCOMPARE(error->kind(), HttpErrorKind::connectionError);
        QVERIFY(!error->hasResponse());
    }

    void chunkedStreamArrivesInPieces()
    {
        const QJsonArray events{
            QStringLiteral("data: {\"type\":\"token\",\"content\":\"سلام\"}\n\n"),
            QStringLiteral("data: {\"type\":\"token\",\"content\":\" دنیا\"}\n\n"),
            QStringLiteral("data: {\"type\":\"done\"}\n\n"),
        };
        sandbox.setAnswer({{"method", "POST"}, {"path", "/api/ai/chat/stream"}, {"chunks", events}, {"chunk_delay_ms", 150}});
        const HttpClient client = clientFor(sandbox.url() + QStringLiteral("/api"));
        RequestOptions options;
        options.responseType = ResponseType::stream;
        // This limit applies to the gap between pieces; they come 150 ms apart, well within it.
        options.receiveTimeoutMs = 2000;
        options.headers.set(QStringLiteral("Accept"), QStringLiteral("text/event-stream"));
        const HttpResponse response = runTask(client.post(
            QStringLiteral("/ai/chat/stream"), RequestBody::json(QJsonObject{{"message", "سلام"}}), options));
        QCOMPARE(response.statusCode, 200);
        QVERIFY(response.body.isEmpty());
        const QList<QByteArray> pieces = runTask(readPieces(response.stream));
        // Three events are sent, but the network may join neighbours, so the test asks for two
        // pieces or more and not for exactly three.
        QVERIFY2(pieces.size() >= 2, "the body came in one piece");
        QString whole;
        for (const QJsonValue &event : events)
            whole += event.toString();
        // The bytes are joined before decoding, since a piece may end in the middle of a
        // multi-byte UTF-8 character.
        QCOMPARE(QString::fromUtf8(pieces.join()), whole);
    }

    void streamThatDropsFailsAfterItsPieces()
    {
        sandbox.setAnswer({{"path", "/cut"}, {"chunks", QJsonArray{"data: 1\n\n"}}, {"chunk_delay_ms", 100},
                           {"drop_after_chunks", true}});
        RequestOptions options;
        options.responseType = ResponseType::stream;
        // The client is a temporary that is gone after this statement, so the stream has to stay
        // readable without it.
        const HttpResponse response = runTask(clientFor(sandbox.url()).get(QStringLiteral("/cut"), {}, options));
        // Should the stream have ended already, value_or gives an empty array and the comparison
        // fails, instead of an empty optional being read.
        QCOMPARE(runTask(response.stream->next()).value_or(QByteArray()), QByteArray("data: 1\n\n"));
        try {
            // Both a normal end and a further piece return without throwing and so reach QFAIL;
            // only a failure gets to the catch.
            runTask(response.stream->next());
            QFAIL("a cut stream ended as if complete");
        } catch (const HttpException &error) {
            QCOMPARE(error.kind(), HttpErrorKind::connectionError);
        }
    }

    void multipartUploadArrivesWhole()
    {
        QByteArray image(300 * 1024, Qt::Uninitialized);
        // The fixed seed gives the same 307200 bytes on every run. They cover all values from 0 to
        // 255, so zeros and line breaks inside the file must pass through the multipart framing
        // unchanged.
        QRandomGenerator generator(7);
        for (char &byte : image)
            byte = char(generator.bounded(256));
        MultipartForm form;
        form.addField(QStringLiteral("body"), QStringLiteral("سلام، عکس ضمیمه شد"));
        form.addFile(QStringLiteral("image"), image, QStringLiteral("support-image.jpg"), QStringLiteral("image/jpeg"));

        const HttpResponse response =
            runTask(clientFor(sandbox.url()).post(QStringLiteral("/__sandbox/echo"), RequestBody::multipart(form)));
        const QJsonArray parts =
            QJsonValue::fromVariant(response.data)[QStringLiteral("body")][QStringLiteral("multipart")].toArray();
        QCOMPARE(parts.size(), 2);
        QCOMPARE(parts[0][QStringLiteral("name")].toString(), QStringLiteral("body"));
        QCOMPARE(parts[0][QStringLiteral("text")].toString(), QStringLiteral("سلام، عکس ضمیمه شد"));
        QCOMPARE(parts[1][QStringLiteral("filename")].toString(), QStringLiteral("support-image.jpg"));
        QCOMPARE(parts[1][QStringLiteral("content_type")].toString(), QStringLiteral("image/jpeg"));
        QCOMPARE(parts[1][QStringLiteral("size")].toInt(), image.size());
        // Equal size alone would miss altered bytes; the digest compares the content without
        // echoing the file back.
        QCOMPARE(parts[1][QStringLiteral("sha256")].toString(),
                 QString::fromLatin1(QCryptographicHash::hash(image, QCryptographicHash::Sha256).toHex()));
    }

    void httpsTrustsExactlyItsAnchors()
    {
        const QList<QSslCertificate> ca = sandbox.caCertificates();
        QCOMPARE(ca.size(), 1);
        // The pinned client goes first, so that a later client could only
        // succeed by riding on its validated connection.
        const HttpResponse pinned = runTask(clientFor(sandbox.httpsUrl(), HttpTlsConfig::anchorsOnly(ca))
                                                .get(QStringLiteral("/api/health/edge")));
        QCOMPARE(pinned.data.toMap().value(QStringLiteral("service")).toString(), QStringLiteral("lunaveo-api"));

        auto error = failureOf(clientFor(sandbox.httpsUrl()).get(QStringLiteral("/api/health/edge")));
        QVERIFY(error);
        QCOMPARE(error->kind(), HttpErrorKind::badCertificate);

        // An empty anchor list means that nobody is trusted. It must not fall back to the system's
        // certificates.
        error = failureOf(clientFor(sandbox.httpsUrl(), HttpTlsConfig::anchorsOnly({}))
                              .get(QStringLiteral("/api/health/edge")));
        QVERIFY(error);
        QCOMPARE(error->kind(), HttpErrorKind::badCertificate);

        const QJsonArray seen = sandbox.requests(0, QStringLiteral("/api/health/edge"));
        // Three clients tried, but only the pinned one got as far as a request: the other two
        // ended at the certificate, before anything was sent.
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0][QStringLiteral("scheme")].toString(), QStringLiteral("https"));
    }

    void errorHookResendsOnce()
    {
        sandbox.setAnswer({{"path", "/api/me"}, {"json", QJsonObject{{"id", 7}}}});
        // The newest script for a path is used first, and this one is spent after one use. The
        // first request therefore gets the 401, and the resend falls through to the answer with id
        // 7 set above.
        sandbox.setAnswer({{"path", "/api/me"}, {"status", 401}, {"times", 1},
                           {"json", QJsonObject{{"message", "expired"}, {"error_code", "token_expired"}}}});
        HttpClient client = clientFor(sandbox.url() + QStringLiteral("/api"));
        client.addInterceptor(std::make_shared<RetryOnceInterceptor>());
        RequestOptions options;
        options.headers.set(QStringLiteral("Authorization"), QStringLiteral("Bearer stale"));
        const HttpResponse response = runTask(client.get(QStringLiteral("/me"), {}, options));
        QCOMPARE(response.data.toMap().value(QStringLiteral("id")).toInt(), 7);

        const QJsonArray seen = sandbox.requests(0, QStringLiteral("/api/me"));
        QCOMPARE(seen.size(), 2);
        QCOMPARE(seen[0][QStringLiteral("headers")][QStringLiteral("authorization")].toString(),
                 QStringLiteral("Bearer stale"));
        QCOMPARE(seen[1][QStringLiteral("headers")][QStringLiteral("authorization")].toString(),
                 QStringLiteral("Bearer fresh"));

        // With the 401 for good, the caller gets it with the server's fields
        // after a single resend.
        sandbox.setAnswer({{"path", "/api/me"}, {"status", 401},
                           {"json", QJsonObject{{"error", QJsonObject{{"message", "نشست منقضی شد"}, {"errorCode", "token_expired"}}}}}});
        const auto error = failureOf(client.get(QStringLiteral("/me")));
        QVERIFY(error);
        QCOMPARE(error->statusCode(), 401);
        // The message and code sit inside an `error` object this time, unlike the flat form used
        // earlier, and are still found.
        QCOMPARE(error->serverMessage(), QStringLiteral("نشست منقضی شد"));
        QCOMPARE(error->errorCode(), QStringLiteral("token_expired"));
        // Two requests from the first call, plus the second call's own request and its one resend,
        // make 4. A count of 3 would mean the hook had used up its single retry for good, and more
        // than 4 that it kept resending.
        QCOMPARE(sandbox.requests(0, QStringLiteral("/api/me")).size(), 4);
    }
};

QTEST_GUILESS_MAIN(TestItHttpClient)
#include "tst_it_http_client.moc"
