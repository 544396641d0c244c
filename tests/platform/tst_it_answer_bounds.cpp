#include "platform/http_client.h"
#include "platform/qt_http_transport.h"
#include "tests/support/fake_clock.h"
#include "tests/support/http_failures.h"
#include "tests/support/run_task.h"
#include "tests/support/sandbox.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include <memory>
#include <optional>

namespace {
// The client as the v2 client sets it up: 15 s to connect, 20 s between
// pieces of an answer.
HttpClient apiClient(const QString &baseUrl)
{
    HttpClientSettings settings;
    settings.baseUrl = baseUrl;
    settings.connectTimeoutMs = 15000;
    settings.receiveTimeoutMs = 20000;
    return HttpClient(settings);
}

// The Qt transport, counting what happens to the exchanges it carries (the
// head, each piece of the body, the end): a test waits for the next piece
// rather than for time.
class CountingTransport : public HttpTransport
{
public:
    std::shared_ptr<int> changes = std::make_shared<int>(0);

    void start(std::shared_ptr<HttpExchange> exchange) override
    {
        QtHttpTransport::shared()->start(exchange);
        count(exchange, changes);
    }

private:
    static QCoro::Task<> count(std::shared_ptr<HttpExchange> exchange, std::shared_ptr<int> changes)
    {
        while (!exchange->isDone()) {
            co_await exchange->nextChange();
            ++*changes;
        }
    }
};
} // namespace

// Answers that never end or never stop growing, from the sandbox: each ends
// as a clear failure.
class TestItAnswerBounds : public QObject
{
    Q_OBJECT

    const Sandbox &sandbox = Sandbox::instance();

    bool clientLeftEarly(const QString &path)
    {
        const QJsonArray seen = sandbox.requests(0, path);
        return seen.size() == 1 && seen.at(0)[QStringLiteral("aborted")].toBool();
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(sandbox.isRunning(), qPrintable(sandbox.error())); }
    void init() { sandbox.reset(); }

    // A 50 MiB JSON answer, with and without a declared length: the client
    // stops reading at the bound and leaves. (What this costs in memory is
    // measured by bench/bench_answer_memory.)
    void oversizeAnswerFailsAsTooLarge_data()
    {
        QTest::addColumn<bool>("chunked");
        QTest::newRow("declared length") << false;
        QTest::newRow("no declared length") << true;
    }
    void oversizeAnswerFailsAsTooLarge()
    {
        QFETCH(bool, chunked);
        sandbox.setAnswer({{"path", "/api/catalogue/all"}, {"kind", "oversize"}, {"chunked", chunked}});
        const auto error = failureOf(apiClient(sandbox.url() + QStringLiteral("/api")).get(QStringLiteral("/catalogue/all")));
        QVERIFY(error);
        QCOMPARE(error->kind(), HttpErrorKind::badResponse);
        QCOMPARE(error->statusCode(), 200);
        QVERIFY2(error->message().contains(QLatin1String("too large")), qPrintable(error->message()));
        QTRY_VERIFY(clientLeftEarly(QStringLiteral("/api/catalogue/all")));
    }

    // A body that keeps coming in small pieces never trips the limit between
    // pieces; the whole-answer deadline ends it. The deadline runs on the
    // test's clock, moved in steps while the pieces arrive.
    void tricklingAnswerEndsAtTheDeadline()
    {
        sandbox.setAnswer({{"path", "/api/layouts/home"}, {"kind", "trickle"}});
        FakeClock clock;
        auto transport = std::make_shared<CountingTransport>();
        HttpClient client = apiClient(sandbox.url() + QStringLiteral("/api"));
        client.setTransport(transport);
        auto failure = std::make_shared<std::optional<HttpException>>();
        auto done = std::make_shared<bool>(false);
        [](HttpClient client, std::shared_ptr<std::optional<HttpException>> out,
           std::shared_ptr<bool> finished) -> QCoro::Task<> {
            try {
                co_await client.get(QStringLiteral("/layouts/home"));
            } catch (const HttpException &error) {
                *out = error;
            }
            *finished = true;
        }(client, failure, done);
        QTRY_COMPARE(sandbox.requests(0, QStringLiteral("/api/layouts/home")).size(), 1);

        const qint64 start = clock.nowMs();
        while (!*done && clock.nowMs() - start < 120000) {
            // The next piece arrives, at the fake "now".
            const int seen = *transport->changes;
            QTRY_VERIFY(*done || *transport->changes > seen);
            clock.advance(5000);
        }
        QVERIFY(*done);
        QVERIFY(failure->has_value());
        QCOMPARE((*failure)->kind(), HttpErrorKind::receiveTimeout);
        QCOMPARE((*failure)->message(), QStringLiteral("The answer did not end within 60000 ms"));
        // Three receive limits after the request went out (at the latest one
        // step after the test saw it arrive).
        const qint64 elapsed = clock.nowMs() - start;
        QVERIFY2(elapsed >= 60000 && elapsed <= 65000, qPrintable(QString::number(elapsed)));
        QTRY_VERIFY(clientLeftEarly(QStringLiteral("/api/layouts/home")));
    }
};

QTEST_GUILESS_MAIN(TestItAnswerBounds)
#include "tst_it_answer_bounds.moc"
