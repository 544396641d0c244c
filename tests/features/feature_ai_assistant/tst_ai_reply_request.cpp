/*
 * Checks how AiReplyRequest turns server answers into results, cards and ApiExceptions. Most slots
 * are table driven: a _data slot lists the inputs, and its partner passes each row to one static
 * mapping function, with no network involved. streamOutcomes takes the longer path, registering a
 * canned answer on the transport of an AiWorld and running the whole request through outcomeOf.
 * Failures are flattened to one string of status and message, so a row that changes either of them
 * fails. Fixed user texts are compared literally and have to change here together with the code.
 */
#include "app/core/utils/record_json.h"
#include "app/features/feature_ai_assistant/data/ai_reply_request.h"
#include "platform/http_exception.h"
#include "tests/features/feature_ai_assistant/ai_world.h"

#include <QTest>

namespace {
// The message is filled in last, so a percent sequence inside a server text is not taken for a
// place marker.
QString shown(const ApiException &e) { return QStringLiteral("%1 %2").arg(e.statusCode()).arg(e.message()); }

// Wraps a body in the exception a refused request raises. The body is passed on as given, so an
// invalid QVariant stands for no body and a string for text that was not decoded.
HttpException refusedWith(int status, const QVariant &body)
{
    HttpResponse response;
    response.statusCode = status;
    response.data = body;
    return HttpException(HttpErrorKind::badResponse, QStringLiteral("refused"), RequestOptions(), response);
}

// What one request through the transport ends in: "<status> <message>" of
// its ApiException, "other" for any other failure, or the result's message.
QString outcomeOf(AiWorld &world)
{
    // The parameter makes the caller hold a live AiWorld with its answer registered; the service
    // built below is not handed a transport here.
    Q_UNUSED(world);
    // Tokens are dropped because the outcome is judged by how the stream ends, not by the pieces
    // that arrive before it.
    const AiReplyRequest::TokenCallback onToken = [](const QString &) {};
    try {
        const AiChatResult result = runTask(AiReplyRequest::_requestReply(V2AiAssistantService(), QStringLiteral("سلام"),
                                                                          std::nullopt, {}, {}, onToken));
        return QStringLiteral("done ") + result.message;
    } catch (const ApiException &e) {
        return shown(e);
    } catch (const JsonTypeError &) {
        // Malformed data inside a done event arrives here. An exception of a third type is not
        // caught and passes on to the caller.
        return QStringLiteral("other");
    }
}
} // namespace

// The request path of the assistant: how an answer's stream ends, and how
// refusals, error events and recommendations are read.
class TestAiReplyRequest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row gives the HTTP status, the decoded body and the expected text. The expected status
    // may differ from the one received, since some 403 answers are turned into 402.
    void requestErrors_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QVariant>("body");
        QTest::addColumn<QString>("expected");
        const QString credit = QStringLiteral("402 credit_finished");
        // The message may be a list as well as a string; here the entry naming the profile is
        // enough to replace the server's wording with the fixed one.
        QTest::newRow("400, a list starting with Profile")
            << 400 << QVariant(QVariantMap{{"message", QVariantList{"Profile is required", "id must be a string"}}})
            << "400 لطفاً ابتدا یک پروفایل انتخاب کنید.";
        QTest::newRow("400, lower-case profile") << 400 << QVariant(QVariantMap{{"message", "no profile"}})
                                                 << "400 لطفاً ابتدا یک پروفایل انتخاب کنید.";
        // Together with the two rows above, this pins the match: "Profile" and "profile" are
        // recognised, all capitals are not. A case-insensitive search would break this row, which
        // expects the server's text back.
        QTest::newRow("400, PROFILE is not the word") << 400 << QVariant(QVariantMap{{"message", "PROFILE"}})
                                                      << "400 PROFILE";
        // A refused request with 401 loses the server's "expired" in favour of the fixed sign-in
        // text. A 401 inside the stream behaves differently and keeps its message, see
        // streamErrors_data.
        QTest::newRow("401") << 401 << QVariant(QVariantMap{{"message", "expired"}})
                             << "401 نشست ورود شما منقضی شده. لطفاً یک‌بار خارج شوید و دوباره وارد شوید.";
        // The status alone decides, so no body is needed.
        QTest::newRow("402") << 402 << QVariant() << credit;
        QTest::newRow("403 SUBSCRIPTION_REQUIRED")
            << 403 << QVariant(QVariantMap{{"error_code", "SUBSCRIPTION_REQUIRED"}})
            << "403 برای استفاده از دستیار هوشمند باید اشتراک فعال داشته باشید.";
        QTest::newRow("403 errorCode when error_code is absent")
            << 403 << QVariant(QVariantMap{{"errorCode", "NO_SUBSCRIPTION"}})
            << "403 برای استفاده از دستیار هوشمند باید اشتراک فعال داشته باشید.";
        // Codes are compared with their case: the capitals two rows up give the subscription text
        // under 403, while the lower-case code becomes 402 credit_finished.
        QTest::newRow("403 subscription_required") << 403 << QVariant(QVariantMap{{"error_code", "subscription_required"}})
                                                   << credit;
        QTest::newRow("500 with the server's message")
            << 500 << QVariant(QVariantMap{{"message", "سرویس در دسترس نیست"}}) << "500 سرویس در دسترس نیست";
        // Text that does not parse to an object has no message to offer; the status is kept and
        // the general server error text is used.
        QTest::newRow("500, a body that is not an object") << 500 << QVariant(QStringLiteral("<html>")) << "500 خطای سرور";
        // A body that arrives as undecoded JSON text is still read for its message. 418 has no
        // rule of its own, so status and message pass through unchanged.
        QTest::newRow("JSON text of an object") << 418 << QVariant(QStringLiteral("{\"message\": \"teapot\"}"))
                                                << "418 teapot";
    }
    void requestErrors()
    {
        QFETCH(int, status);
        QFETCH(QVariant, body);
        QFETCH(QString, expected);
        QCOMPARE(shown(AiReplyRequest::_mapRequestError(refusedWith(status, body))), expected);
    }

    void noResponseIsAServerError()
    {
        // Built without a response, so there is no status to read. The mapping falls back to 500
        // and does not show the "timed out" text.
        const HttpException timeout(HttpErrorKind::connectionTimeout, QStringLiteral("timed out"));
        QCOMPARE(shown(AiReplyRequest::_mapRequestError(timeout)), QStringLiteral("500 خطای سرور"));
    }

    // Error events arrive inside a stream whose HTTP status was already 200, so status, code and
    // message come from the event's own fields.
    void streamErrors_data()
    {
        QTest::addColumn<QVariantMap>("event");
        QTest::addColumn<QString>("expected");
        QTest::newRow("403 + AI_TOKENS_EXHAUSTED")
            << QVariantMap{{"status", 403}, {"error_code", "AI_TOKENS_EXHAUSTED"}} << "402 credit_finished";
        // The status is the string "403" here, and it has to be read as the number. The recognised
        // code then outranks the message "x".
        QTest::newRow("403 + SUBSCRIPTION code")
            << QVariantMap{{"status", "403"}, {"errorCode", "SUBSCRIPTION_REQUIRED"}, {"message", "x"}}
            << "403 برای استفاده از دستیار هوشمند باید اشتراک فعال داشته باشید.";
        QTest::newRow("403 without either keeps the server's text")
            << QVariantMap{{"status", 403}, {"message", "دسترسی محدود است"}} << "403 دسترسی محدود است";
        QTest::newRow("401 keeps the server's message") << QVariantMap{{"status", 401}, {"message", "token expired"}}
                                                        << "401 token expired";
        // With no status at all, wording that says the tokens ran out is enough to give 402. The
        // next two rows show the same rule overriding a 429 and a 400.
        QTest::newRow("no status, Not Enough AI Tokens") << QVariantMap{{"message", "Not Enough AI Tokens left"}}
                                                         << "402 credit_finished";
        QTest::newRow("quota exhausted") << QVariantMap{{"status", 429}, {"message", "Quota Exhausted"}}
                                         << "402 credit_finished";
        QTest::newRow("plan does not include AI tokens")
            << QVariantMap{{"status", 400}, {"message", "Your plan does not include AI tokens"}} << "402 credit_finished";
        // An empty event still yields a complete exception, with 500 and the general text as
        // defaults.
        QTest::newRow("no status, no message") << QVariantMap{} << "500 خطای سرور";
    }
    void streamErrors()
    {
        QFETCH(QVariantMap, event);
        QFETCH(QString, expected);
        QCOMPARE(shown(AiReplyRequest::_mapStreamError(AiStreamError::fromEvent(event))), expected);
    }

    void recommendations_data()
    {
        QTest::addColumn<QVariantMap>("element");
        QTest::addColumn<QStringList>("card"); // tag, type, title, hero, commonTag, slug
        QTest::addColumn<QString>("poster");   // "" none; "host:<id>" the image host by id; else a path
        // The slug is trimmed before it is used as tag and in the poster address. The numeric id
        // 102 becomes the text "102", and the title fills both title and hero.
        QTest::newRow("slug with blanks, rating kept")
            << QVariantMap{{"id", 102}, {"slug", "  last-train  "}, {"title", "قطار"}, {"rating", "8.1"}}
            << QStringList{"last-train", "video", "قطار", "قطار", "102", "last-train"} << "host:last-train";
        // The tag falls back to the id, but the poster does not: an image address is built from a
        // slug, so this card has none.
        QTest::newRow("empty slug: the id is the tag, no title id for the poster")
            << QVariantMap{{"id", "mv_105"}, {"slug", ""}, {"title", "مسافر"}}
            << QStringList{"mv_105", "video", "مسافر", "مسافر", "mv_105", ""} << "";
        // A content type of series is mapped to "session". The given thumbnail path wins over the
        // address that the slug would have produced.
        QTest::newRow("series, poster from a later key")
            << QVariantMap{{"id", "sr_201"}, {"slug", "sarvnaz"}, {"content_type", "series"}, {"thumbnail1x", "p/s.jpg"}}
            << QStringList{"sarvnaz", "session", "", "", "sr_201", "sarvnaz"} << "p/s.jpg";
        QTest::newRow("nothing") << QVariantMap{} << QStringList{"", "video", "", "", "", ""} << "";
    }
    void recommendations()
    {
        QFETCH(QVariantMap, element);
        QFETCH(QStringList, card);
        QFETCH(QString, poster);
        const AiTitleCard mapped = AiReplyRequest::_mapRecommendation(element);
        QCOMPARE((QStringList{mapped.tag, mapped.type, mapped.title, mapped.hero, mapped.commonTag, mapped.slug}), card);
        // Addresses are compared by their ending, which leaves the base address free to vary. For
        // "host:last-train", mid(5) cuts the prefix and the expected ending is
        // /files/image/videos/300/last-train.jpg.
        if (poster.isEmpty())
            QCOMPARE(mapped.thumbnail_1x, QString());
        else if (poster.startsWith(QLatin1String("host:")))
            QVERIFY2(mapped.thumbnail_1x.endsWith(QStringLiteral("/files/image/videos/300/") + poster.mid(5) + ".jpg"),
                     qPrintable(mapped.thumbnail_1x));
        else
            QVERIFY2(mapped.thumbnail_1x.endsWith(QStringLiteral("/orvanta/images/") + poster), qPrintable(mapped.thumbnail_1x));
        // The rating must stay the untouched value: the string "8.1" is not turned into a number,
        // and a missing rating stays an invalid variant.
        QCOMPARE(mapped.imdb, element.value("rating"));
        // The map keeps its full number of keys even for an empty element, so absent values appear
        // as empty entries rather than missing ones.
        QCOMPARE(mapped.toMap().keys().size(), AiTitleCard::keys().size());
    }

    // How the stream's end decides: an error wins over a done, the last done
    // counts, neither is an incomplete answer; a refusal of the request
    // itself is read from its body, whatever events came.
    void streamOutcomes_data()
    {
        QTest::addColumn<QByteArray>("events");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("expected");
        const QJsonObject error{{"type", "error"}, {"status", 500}, {"message", "بعد از پاسخ"}};
        QTest::newRow("done then error") << AiWorld::sse({tokenEvent("پاسخ"), doneEvent("پاسخ"), error}) << 200
                                         << "500 بعد از پاسخ";
        QTest::newRow("two done") << AiWorld::sse({doneEvent("اول"), doneEvent("دوم")}) << 200 << "done دوم";
        QTest::newRow("neither") << AiWorld::sse({tokenEvent("نیمه")}) << 200 << "500 پاسخ ناقص از سرور دریافت شد";
        QTest::newRow("recommendations not a list")
            << AiWorld::sse({doneEvent("x", {{"recommendations", "mv_101"}})}) << 200 << "other";
        // One bad entry fails the whole answer: the empty object before the 7 is acceptable, yet
        // no partial result is returned.
        QTest::newRow("a recommendation that is not an object")
            << AiWorld::sse({doneEvent("x", {{"recommendations", QJsonArray{QJsonObject{}, 7}}})}) << 200 << "other";
        // Here the events column holds a plain JSON body instead of a stream, because a refused
        // request sends no events.
        QTest::newRow("refused request")
            << QByteArray("{\"message\": \"Payment required\", \"error_code\": \"X\"}") << 402 << "402 credit_finished";
    }
    void streamOutcomes()
    {
        QFETCH(QByteArray, events);
        QFETCH(int, status);
        QFETCH(QString, expected);
        AiWorld world;
        FakeAnswer answer = FakeAnswer::chunked({events}, 0, status);
        // A refusal is labelled as JSON, matching the body that its row supplies.
        if (status != 200)
            answer.headers.set(QStringLiteral("Content-Type"), QStringLiteral("application/json"));
        // The answer has to be registered before outcomeOf starts the request that consumes it.
        world.transport->on("POST", "/api/ai/chat/stream", answer);
        QCOMPARE(outcomeOf(world), expected);
    }

    // The result keeps the done event's values; none stays none.
    void resultOfADoneEvent()
    {
        // Absent fields are treated in two ways: a missing next answer becomes an empty list,
        // while token count, quota and cache flag stay invalid, so "not told" differs from zero or
        // false.
        const AiChatResult bare = AiReplyRequest::_normaliseResult(QVariantMap{{"type", "done"}});
        QCOMPARE(bare.message, QString());
        QCOMPARE(bare.nextAnswer, QVariant(QVariantList()));
        QVERIFY(!bare.tokensConsumed.isValid() && !bare.quota.isValid() && !bare.fromCache.isValid());
        QVERIFY(!bare.messageId);
        QCOMPARE(bare.toMap().keys().size(), AiChatResult::keys().size());

        const AiChatResult full = AiReplyRequest::_normaliseResult(
            QVariantMap{{"message", "m"}, {"next_answer", "بیشتر"}, {"tokens_consumed", 42}, {"from_cache", true},
                        {"quota", QVariantMap{{"ai_tokens_remaining", 1}}}, {"id", "aim_9"},
                        {"recommendations", QVariantList{QVariantMap{{"slug", "a"}}}}});
        QCOMPARE(full.nextAnswer, QVariant(QStringLiteral("بیشتر")));
        QCOMPARE(full.tokensConsumed, QVariant(42));
        QCOMPARE(full.messageId, QStringLiteral("aim_9"));
        // The same list is exposed under two keys; message bubbles read their cards from "data".
        QCOMPARE(full.toMap().value("recommendations"), full.toMap().value("data"));
        // When both ids are present, message_id wins over id.
        QCOMPARE(AiReplyRequest::_normaliseResult(QVariantMap{{"message_id", "aim_1"}, {"id", "aim_2"}}).messageId,
                 QStringLiteral("aim_1"));
    }

    void movieIdsLeaveOutEmptyOnes()
    {
        // Of four movies two survive, in order: the one without an id and the one with an empty id
        // are dropped, and the number 7 becomes the text "7".
        const QList<QVariantMap> movies{{{"id", "mv_1"}}, {{"title", "x"}}, {{"id", 7}}, {{"id", ""}}};
        QCOMPARE(AiReplyRequest::movieIdsOf(movies), (QVariantList{"mv_1", "7"}));
    }
};

// The guiless main creates a QCoreApplication, so no display is needed. The moc include below must
// stay, because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestAiReplyRequest)
#include "tst_ai_reply_request.moc"
