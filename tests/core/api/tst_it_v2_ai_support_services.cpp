/*
 * Calls the AI assistant and support services as the app would, through the locator, and compares
 * both their results and the requests that the sandbox recorded. Chat callbacks write into a
 * shared Chat as plain strings, so the order and content of a whole stream can be compared as one
 * list. The sandbox gives its own answers unless a test replaces the one for a path with
 * setAnswer(). Each test and data row begins with a fresh start and sign-in, and many then read
 * the recorded requests by position.
 */
#include "app/core/api/v2_ai_assistant_service.h"

#include "app/core/api/lunaveo_api_client.h"
#include "app/core/api/v2_session.h"
#include "tests/support/sandbox_session.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {
// Looked up on every call, so no test keeps a reference from an earlier one.
V2AiAssistantService &assistant() { return locator().get<V2AiAssistantService>(); }
V2SupportService &support() { return locator().get<V2SupportService>(); }

// The callbacks of one chat, as "token:<content>", "done", "error:<status>:<code>:<message>".
struct Chat
{
    QStringList events;
    // The whole "done" event; it stays empty when the stream ends without one.
    QVariantMap done;
};

// The parameters are taken by value because a coroutine keeps them in its own frame while
// suspended; references to the caller's temporaries could dangle. The chat is shared, so the
// callbacks and the test see the same object.
QCoro::Task<> runChat(QString message, std::optional<QString> featureType, QVariantList movieIds,
                      QVariantList history, std::shared_ptr<Chat> chat)
{
    // The callbacks are named: g++ 12 destroys closures made inside a
    // co_await expression twice.
    const V2AiAssistantService::TokenCallback onToken = [chat](const QString &content) {
        chat->events << QStringLiteral("token:") + content;
    };
    const V2AiAssistantService::DoneCallback onDone = [chat](const QVariantMap &event) {
        chat->events << QStringLiteral("done");
        chat->done = event;
    };
    const V2AiAssistantService::ErrorCallback onError = [chat](const AiStreamError &error) {
        // A missing status or code becomes "-", so an error with neither reads "error:-:-:" and
        // then the message. The three values are filled in by one arg() call, so a "%1" inside the
        // message is not replaced.
        chat->events << QStringLiteral("error:%1:%2:%3")
                            .arg(error.status ? QString::number(*error.status) : QStringLiteral("-"),
                                 error.errorCode.value_or(QStringLiteral("-")), error.message);
    };
    co_await locator().get<V2AiAssistantService>().streamChat(message, featureType, movieIds, history, onToken, onDone,
                                                              onError);
}

// Sends only a message, without feature type, films or history. runTask() returns when the stream
// has ended, so the returned events are complete.
std::shared_ptr<Chat> chatAbout(const QString &message)
{
    auto chat = std::make_shared<Chat>();
    runTask(runChat(message, std::nullopt, {}, {}, chat));
    return chat;
}

// Builds one server-sent event. The blank line ends it: {} becomes "data: {}" followed by two
// newlines.
QString dataLine(const QString &json)
{
    return QStringLiteral("data: ") + json + QStringLiteral("\n\n");
}
} // namespace

// The AI assistant and the support chat against the sandbox.
class TestItV2AiSupportServices : public QObject
{
    Q_OBJECT

    SandboxApi api;

    // Replaces the chat answer with these pieces. They need not match event limits, so a row can
    // cut an event wherever it likes.
    void streamAnswer(const QStringList &chunks)
    {
        api.sandbox().setAnswer({{"path", "/api/ai/chat/stream"}, {"chunks", QJsonArray::fromStringList(chunks)}});
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(api.sandbox().isRunning(), qPrintable(api.sandbox().error())); }
    void init()
    {
        api.start();
        api.signIn();
    }
    void cleanup() { api.stop(); }

    // The canned answer comes in 37-byte pieces, some ending inside a
    // Persian character; every character arrives whole.
    void cannedAnswer()
    {
        auto chat = std::make_shared<Chat>();
        // The film ids mix a number and a string; the request body below must keep 101 as a number
        // and "mv_102" as a string.
        runTask(runChat("یک فیلم برای امشب", QStringLiteral("recommendation"), {QVariant(101), QVariant("mv_102")},
                        {QVariantMap{{"role", "user"}, {"content", "سلام"}}}, chat));
        const QString expected = QStringLiteral("سلام! برای امشب «ساعت‌های شیشه‌ای نیلوفر» را پیشنهاد می‌کنم؛ "
                                                "داستانی گرم دربارهٔ زمان و خانواده.");
        // Three pieces of text and the final "done".
        QCOMPARE(chat->events.size(), 4);
        QCOMPARE(chat->events.last(), QStringLiteral("done"));
        QString text;
        // The first six characters are the "token:" prefix. Joining the rest must give the full
        // answer, with no character lost where the pieces meet.
        for (const QString &event : chat->events.mid(0, 3))
            text += event.mid(6);
        QCOMPARE(text, expected);
        QCOMPARE(chat->done.value("message").toString(), expected);
        QCOMPARE(chat->done.value("recommendations").toList().size(), 2);
        QCOMPARE(chat->done.value("quota").toMap().value("ai_tokens_remaining").toLongLong(), 11958);

        const QJsonObject request = api.onlyRequest("/api/ai/chat/stream");
        QCOMPARE(request.value("headers").toObject().value("accept").toString(), QStringLiteral("text/event-stream"));
        QVERIFY(request.value("headers").toObject().contains("authorization"));
        // The whole object is compared, so an extra key fails as well as a missing one.
        QCOMPARE(jsonBodyOf(request),
                 QJsonObject({{"message", "یک فیلم برای امشب"},
                              {"feature_type", "recommendation"},
                              {"movie_ids", QJsonArray{101, "mv_102"}},
                              {"history", QJsonArray{QJsonObject{{"role", "user"}, {"content", "سلام"}}}}}));
    }

    void exhaustedTokens()
    {
        const auto chat = chatAbout("سهمیه تمام شد؟");
        // The 429 comes inside a stream that has already delivered text, so it reaches the error
        // callback and is not thrown. The token before it is kept.
        QCOMPARE(chat->events, QStringList({"token:یک لحظه…", "error:429:AI_TOKENS_EXHAUSTED:خطای سرور"}));
        // Values that were not given are left out of the body, rather than sent as null or as
        // empty lists.
        QCOMPARE(jsonBodyOf(api.onlyRequest("/api/ai/chat/stream")), QJsonObject({{"message", "سهمیه تمام شد؟"}}));
    }

    // How the event stream is cut into events and read.
    void eventStream_data()
    {
        QTest::addColumn<QStringList>("chunks");
        QTest::addColumn<QStringList>("events");
        const QString a = "{\"type\":\"token\",\"content\":\"a\"}";
        const QString done = "{\"type\":\"done\"}";
        QTest::newRow("two events in one chunk")
            << QStringList{dataLine(a) + dataLine("{\"type\":\"token\",\"content\":\"b\"}")} << QStringList{"token:a", "token:b"};
        // The first cut falls inside the word "token" and the second between the two newlines that
        // end the event. Nothing may be read until the third chunk brings the second newline.
        QTest::newRow("an event over three chunks")
            << QStringList{"data: {\"type\":\"tok", "en\",\"content\":\"ab\"}" "\n", "\n" + dataLine(done)}
            << QStringList{"token:ab", "done"};
        // "{broken" is not JSON, and "[1]" is valid JSON but not an object. Both are passed over
        // and the stream goes on to the next event.
        QTest::newRow("broken JSON skipped") << QStringList{dataLine("{broken") + dataLine("[1]") + dataLine(a)}
                                             << QStringList{"token:a"};
        // The blank line itself is cut here, after a carriage return and before its newline, so
        // line ends must be recognised across chunks.
        QTest::newRow("carriage returns") << QStringList{"data: " + a + "\r\n\r", "\ndata: " + done + "\r\n\r\n"}
                                          << QStringList{"token:a", "done"};
        // A line that starts with a colon is a comment, and the event and id lines change nothing.
        // The data line has no space after its colon and must still be read.
        QTest::newRow("names, ids and comments")
            << QStringList{": keep-alive\n\nevent: message\nid: 7\ndata:" + a + "\n\n"} << QStringList{"token:a"};
        // Missing content counts as empty text; the event is not skipped.
        QTest::newRow("token without content") << QStringList{dataLine("{\"type\":\"token\"}")} << QStringList{"token:"};
        // An unknown type and a missing type both produce no callback, even when content is
        // present.
        QTest::newRow("other types") << QStringList{dataLine("{\"type\":\"ping\"}") + dataLine("{\"content\":\"x\"}")}
                                     << QStringList{};
        // "done" is followed by a single newline, so its event is never completed and is dropped
        // when the stream ends.
        QTest::newRow("last event without its blank line")
            << QStringList{dataLine(a) + "data: " + done + "\n"} << QStringList{"token:a"};
        // Both spellings of the code are present, and "error_code" wins over "errorCode": the
        // result has SUBSCRIPTION_REQUIRED, not X.
        QTest::newRow("error: integer status, error_code, message")
            << QStringList{dataLine("{\"type\":\"error\",\"status\":402,\"error_code\":\"SUBSCRIPTION_REQUIRED\",\"errorCode\":\"X\",\"message\":\"اشتراک لازم است\"}")}
            << QStringList{"error:402:SUBSCRIPTION_REQUIRED:اشتراک لازم است"};
        // "soon" gives no status, the absent code gives none either, and the absent message is
        // replaced by a default text.
        QTest::newRow("error: status not a number")
            << QStringList{dataLine("{\"type\":\"error\",\"status\":\"soon\"}")} << QStringList{"error:-:-:خطای سرور"};
    }
    void eventStream()
    {
        QFETCH(QStringList, chunks);
        QFETCH(QStringList, events);
        streamAnswer(chunks);
        QCOMPARE(chatAbout("سلام")->events, events);
    }

    // A refused request is the client's exception, not an event.
    void refusedChat()
    {
        // The access token is expired first, and the refresh is then made to fail, so the client
        // has no way to repeat the chat with a new token.
        api.sandbox().control("POST", "auth/expire");
        api.sandbox().setAnswer({{"path", "/api/auth/refresh"}, {"status", 401}, {"json", QJsonObject{{"error_code", "REFRESH_INVALID"}}}});
        auto chat = std::make_shared<Chat>();
        // The error is the one from the chat request, not the REFRESH_INVALID of the failed
        // refresh.
        QCOMPARE(thrownBy(runChat("سلام", std::nullopt, {}, {}, chat)), QStringLiteral("http 401 ACCESS_TOKEN_EXPIRED"));
        QVERIFY(chat->events.isEmpty());
    }

    void usageAndSuggestions()
    {
        const std::optional<QVariantMap> quota = runTask(assistant().fetchUsage());
        QVERIFY(quota);
        QCOMPARE(quota->value("ai_tokens_limit").toLongLong(), 20000);
        QCOMPARE(runTask(assistant().fetchSuggestions()),
                 QStringList({"یک فیلم خانوادگی برای امشب پیشنهاد بده", "سریالی شبیه خانهٔ خیابان سروناز",
                              "فیلم کوتاه زیر نیم ساعت", "2024"}));

        // Fields of the wrong type are tolerated: a quota that is not an object gives no quota,
        // and prompts that are not a list give an empty list.
        api.sandbox().setAnswer({{"path", "/api/ai/usage"}, {"json", QJsonObject{{"quota", 5}}}});
        api.sandbox().setAnswer({{"path", "/api/ai/suggestions"}, {"json", QJsonObject{{"prompts", "x"}}}});
        QCOMPARE(runTask(assistant().fetchUsage()), std::nullopt);
        QCOMPARE(runTask(assistant().fetchSuggestions()), QStringList());
        // A body that is not an object at all is different and throws a type error.
        api.sandbox().setAnswer({{"path", "/api/ai/usage"}, {"json", QJsonArray{}}});
        QVERIFY(thrownBy(assistant().fetchUsage()).startsWith(QLatin1String("type: ")));
    }

    void feedback()
    {
        runTask(assistant().sendFeedback("msg_1", false, std::nullopt));
        runTask(assistant().sendFeedback("msg_2", true, QStringLiteral("recommendation")));
        const QJsonArray sent = api.requests("/api/ai/feedback");
        // The missing feature type is left out, while a false rating is still sent.
        QCOMPARE(jsonBodyOf(sent.at(0).toObject()), QJsonObject({{"message_id", "msg_1"}, {"is_positive", false}}));
        QCOMPARE(jsonBodyOf(sent.at(1).toObject()),
                 QJsonObject({{"message_id", "msg_2"}, {"is_positive", true}, {"feature_type", "recommendation"}}));
    }

    void creditPackageShapes_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QStringList>("ids");
        // An empty body stands for no replacement, so this row reads the sandbox's own packages.
        QTest::newRow("the sandbox's {packages}") << "" << QStringList{"cp_small", "cp_medium", "cp_large"};
        // The 3 is not an object and is skipped, without losing the entries around it.
        QTest::newRow("bare list") << "[{\"id\": \"a\"}, 3, {\"id\": \"b\"}]" << QStringList{"a", "b"};
        // When both keys hold lists, "data" is used and "packages" is ignored.
        QTest::newRow("data first") << "{\"data\": [{\"id\": \"d\"}], \"packages\": [{\"id\": \"p\"}]}" << QStringList{"d"};
        QTest::newRow("items") << "{\"items\": [{\"id\": \"i\"}]}" << QStringList{"i"};
        // "data" is chosen because it is present, even though it is not a list. There is no second
        // try with "packages", so the result is empty.
        QTest::newRow("data an object") << "{\"data\": {\"id\": \"d\"}, \"packages\": [{\"id\": \"p\"}]}" << QStringList{};
        QTest::newRow("text") << "\"none\"" << QStringList{};
    }
    void creditPackageShapes()
    {
        QFETCH(QString, body);
        QFETCH(QStringList, ids);
        if (!body.isEmpty())
            api.sandbox().setAnswer({{"path", "/api/ai/credit-packages"}, {"body", body}});
        QStringList seen;
        for (const QVariantMap &package : runTask(assistant().fetchCreditPackages()))
            seen << package.value("id").toString();
        QCOMPARE(seen, ids);
    }

    void creditPurchase()
    {
        const QVariantMap answer = runTask(assistant().purchaseCredit("cp_medium"));
        // The server makes up the id, so only its prefix is known here; the payment address must
        // then contain the same id.
        const QString paymentId = answer.value("payment_id").toString();
        QVERIFY(paymentId.startsWith("pay_"));
        QCOMPARE(answer.value("payment_url").toString(), api.sandbox().url() + "/pay/ai-credit/" + paymentId);
        QCOMPARE(jsonBodyOf(api.onlyRequest("/api/ai/credit/purchase")), QJsonObject({{"credit_package_id", "cp_medium"}}));
        // This comes after onlyRequest() because it sends a second request to the same path.
        QCOMPARE(thrownBy(assistant().purchaseCredit("cp_none")), QStringLiteral("http 404 CREDIT_PACKAGE_NOT_FOUND"));
    }

    // The newest 50 messages, then older pages by "before_id"; an empty
    // before id asks for the newest again.
    void supportPaging()
    {
        const QVariantMap newest = runTask(support().fetchMessages(QString()));
        const QVariantList messages = newest.value("messages").toList();
        QCOMPARE(messages.size(), 50);
        // Messages run from oldest to newest, so the last is the newest, and the first is the one
        // to page back from.
        QCOMPARE(messages.last().toMap().value("id").toString(), QStringLiteral("sm_9003"));
        QVERIFY(newest.value("has_more").toBool());
        // The empty before id is not sent as an empty parameter; the query holds the limit alone.
        QCOMPARE(queryOf(api.requests("/api/support/tickets/active/messages").at(0).toObject()), QJsonObject({{"limit", "50"}}));

        const QString oldest = messages.first().toMap().value("id").toString();
        const QVariantMap older = runTask(support().fetchMessages(oldest));
        QCOMPARE(older.value("messages").toList().size(), 50);
        QVERIFY(older.value("has_more").toBool());
        QCOMPARE(queryOf(api.requests("/api/support/tickets/active/messages").at(1).toObject()),
                 QJsonObject({{"limit", "50"}, {"before_id", oldest}}));
    }

    void supportMessages()
    {
        const QVariantMap sent = runTask(support().sendMessage("زیرنویس دوباره قطع شد"));
        QCOMPARE(sent.value("created").toMap().value("body").toString(), QStringLiteral("زیرنویس دوباره قطع شد"));
        const QVariantMap reply = runTask(support().generateReply());
        QCOMPARE(reply.value("created").toMap().value("sender").toString(), QStringLiteral("ai"));
        const QVariantMap escalated = runTask(support().escalate());
        QCOMPARE(escalated.value("ticket").toMap().value("status").toString(), QStringLiteral("escalated"));
        // The calls name no ticket id, since each path addresses the active ticket. The list also
        // fixes their order.
        QCOMPARE(api.apiRequests(), QStringList({"POST /api/support/tickets/active/messages",
                                                 "POST /api/support/tickets/active/generate-reply",
                                                 "POST /api/support/tickets/active/escalate"}));
    }

    // The image goes as "support-image.jpg", with the text only when it is
    // not blank; the sandbox serves it back.
    void supportImages_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("parts");
        // Spaces and a newline count as blank, so the body part is missing altogether and only the
        // image is sent.
        QTest::newRow("blank text") << "  \n " << QStringList{"image support-image.jpg image/jpeg"};
        // The outer spaces are gone from the expected part: the text is trimmed before it is sent.
        QTest::newRow("with text") << " این تصویر خطاست " << QStringList{"body این تصویر خطاست", "image support-image.jpg image/jpeg"};
    }
    void supportImages()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, parts);
        // The length is given explicitly. These bytes are not valid UTF-8, so an image handled as
        // text on its way would fail the comparison at the end.
        QByteArray image("\xFF\xD8\xFF\xE0", 4);
        image += QByteArray(3000, 'j');
        const QVariantMap answer = runTask(support().sendImageMessage(text, image));
        const QString attachment = answer.value("created").toMap().value("attachment_id").toString();
        QVERIFY(!attachment.isEmpty());

        QStringList seen;
        for (const QJsonValue &part : api.onlyRequest("/api/support/tickets/active/messages")
                                          .value("body").toObject().value("multipart").toArray()) {
            const QJsonObject p = part.toObject();
            // A part with a file name is written as name, file name and type, and one without as
            // name and text, to match the strings in the data rows.
            seen << (p.value("filename").isNull()
                         ? p.value("name").toString() + " " + p.value("text").toString()
                         : QStringList{p.value("name").toString(), p.value("filename").toString(),
                                       p.value("content_type").toString()}.join(' '));
        }
        QCOMPARE(seen, parts);

        // Served back to the signed-in user only.
        HttpClient plain;
        const QString address = LunaveoApiClient::apiRootUrl() + "/support/attachments/" + attachment;
        RequestOptions bytes;
        // The body is asked for as raw bytes, because it is compared with the image byte by byte.
        bytes.responseType = ResponseType::bytes;
        QCOMPARE(thrownBy(plain.get(address, {}, bytes)), QStringLiteral("http 401 AUTH_REQUIRED"));
        // Client, address and options stay the same as in the refused request, so the added header
        // alone makes the difference.
        bytes.headers.set(QStringLiteral("Authorization"), "Bearer " + runTask(locator().get<V2Session>().accessToken()).value_or(QString()));
        const HttpResponse served = runTask(plain.get(address, {}, bytes));
        QCOMPARE(served.body, image);
    }
};

QTEST_GUILESS_MAIN(TestItV2AiSupportServices)
#include "tst_it_v2_ai_support_services.moc"
