#include "app/core/api/v2_ai_assistant_service.h"

#include "app/core/api/lunaveo_api_client.h"
#include "platform/dotenv.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_transport.h"
#include "tests/support/run_task.h"
#include "tests/support/temp_key_value_store.h"
#include "tests/support/test_services.h"

#include <QTest>

#include <memory>

namespace {
// What the three callbacks saw, in order, and how the call ended.
struct Seen
{
    QStringList events;
    bool finished = false;
    QString failure;
};

QCoro::Task<> chat(std::shared_ptr<Seen> seen)
{
    // Named: g++ 12 destroys closures made inside a co_await expression
    // twice.
    const V2AiAssistantService::TokenCallback onToken = [seen](const QString &content) {
        seen->events << QStringLiteral("token:") + content;
    };
    const V2AiAssistantService::DoneCallback onDone = [seen](const QVariantMap &) { seen->events << QStringLiteral("done"); };
    const V2AiAssistantService::ErrorCallback onError = [seen](const AiStreamError &error) {
        seen->events << QStringLiteral("error:") + error.message;
    };
    const QString message = QStringLiteral("سلام");
    try {
        co_await locator().get<V2AiAssistantService>().streamChat(message, std::nullopt, QVariantList(), QVariantList(),
                                                                  onToken, onDone, onError);
    } catch (const HttpException &error) {
        seen->failure = error.kindName();
    }
    seen->finished = true;
}

// Takes the stream out of every answer, as a hook that reads bodies would.
class BodyReadingHook : public HttpInterceptor
{
public:
    QCoro::Task<HttpResponse> onResponse(HttpResponse response) override
    {
        response.stream.reset();
        co_return response;
    }
};
} // namespace

// The chat stream over a scripted transport, for what the sandbox cannot
// give on demand: a chunk that ends inside a character, a response without
// a stream, and a stream that stalls on the clock.
class TestV2AiStream : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempKeyValueStore> m_store;
    std::shared_ptr<FakeTransport> m_transport;

private Q_SLOTS:
    void init()
    {
        auto &env = DotEnv::instance();
        env.clear();
        env.set(QStringLiteral("USE_LOCAL_API"), QStringLiteral("true"));
        env.set(QStringLiteral("DEBUG_API_BASE_URL"), QStringLiteral("http://127.0.0.1:3001"));
        m_store = std::make_unique<TempKeyValueStore>();
        installCoreServices();
        m_transport = std::make_shared<FakeTransport>();
        HttpClient::setDefaultTransport(m_transport);
        runTask(locator().get<LunaveoApiClient>().init());
    }
    void cleanup()
    {
        HttpClient::setDefaultTransport(nullptr);
        locator().reset();
        m_store.reset();
        DotEnv::instance().clear();
    }

    // "ساعت" split inside its second letter, a malformed byte, and the line
    // end's "\r" in the next chunk.
    void characterSplitAcrossChunks()
    {
        const QByteArray event = QStringLiteral("data: {\"type\":\"token\",\"content\":\"ساعت\"}\r\n\r\n").toUtf8();
        const qsizetype inside = event.indexOf(QStringLiteral("ا").toUtf8()) + 1;
        const QByteArray broken = QByteArray("data: {\"type\":\"token\",\"content\":\"a") + char(0xff)
                                  + QByteArray("b\"}\r\n\r");
        m_transport->on("POST", "/api/ai/chat/stream",
                        FakeAnswer::chunked({event.left(inside), event.mid(inside), broken, "\n"}));
        auto seen = std::make_shared<Seen>();
        runTask(chat(seen));
        QCOMPARE(seen->events, QStringList({"token:ساعت", QStringLiteral("token:a\uFFFDb")}));
        QVERIFY(seen->failure.isEmpty());
    }

    void answerWithoutAStream()
    {
        locator().get<LunaveoApiClient>().httpClient().addInterceptor(std::make_shared<BodyReadingHook>());
        m_transport->on("POST", "/api/ai/chat/stream", FakeAnswer::chunked({"data: {\"type\":\"done\"}\n\n"}));
        auto seen = std::make_shared<Seen>();
        runTask(chat(seen));
        QCOMPARE(seen->events, QStringList{"error:پاسخ استریم دریافت نشد"});
    }

    // The stream may stay silent for 120 s (the client's own limit is 20 s);
    // then it fails, after the events that did arrive.
    void silenceEndsTheStreamAfter120s()
    {
        FakeClock clock;
        FakeAnswer stalled = FakeAnswer::chunked({"data: {\"type\":\"token\",\"content\":\"x\"}\n\n"});
        stalled.ends = false;
        m_transport->on("POST", "/api/ai/chat/stream", stalled);
        auto seen = std::make_shared<Seen>();
        chat(seen);
        clock.advance(0);
        QCOMPARE(seen->events, QStringList{"token:x"});
        clock.advance(V2AiAssistantService::streamReceiveTimeoutMs - 1);
        QVERIFY(!seen->finished);
        clock.advance(1);
        QTRY_VERIFY(seen->finished);
        QCOMPARE(seen->failure, QStringLiteral("receiveTimeout"));
        QCOMPARE(seen->events, QStringList{"token:x"});
    }

    // The chat goes on the client's HTTP engine directly and does not set the
    // client up: before that it fails with the client's state error and
    // sends nothing.
    void engineMustExist()
    {
        locator().put<LunaveoApiClient>(std::make_shared<LunaveoApiClient>());
        auto seen = std::make_shared<Seen>();
        QVERIFY_THROWS_EXCEPTION(LunaveoApiClientNotInitialized, runTask(chat(seen)));
        QVERIFY(seen->events.isEmpty());
        QVERIFY(m_transport->requests().isEmpty());
        QCOMPARE(QString::fromUtf8(LunaveoApiClientNotInitialized().what()),
                 QStringLiteral("LunaveoApiClient not initialized. Call init() first."));
    }
};

QTEST_GUILESS_MAIN(TestV2AiStream)
#include "tst_v2_ai_stream.moc"
