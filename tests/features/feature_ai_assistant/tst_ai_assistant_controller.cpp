/*
 * Runs the assistant's controller against a scripted transport and checks the conversation, the
 * request bodies, the quota and the snack that each kind of answer leaves behind. A test normally
 * calls open(), registers the chat's answer on the transport and then sends: through runTask()
 * when the whole exchange should be over, or through send() with a fake clock when it has to look
 * at a half-streamed answer. AiWorld holds the global state, so it has to exist before the
 * controller and outlive it.
 */
#include "app/core/routes/app_routes.h"
#include "app/features/feature_ai_assistant/presentation/ai_assistant_controller.h"
#include "tests/features/feature_ai_assistant/ai_world.h"
#include "tests/support/fake_clock.h"

#include <QSignalSpy>
#include <QTest>

namespace {
// The texts in order, with the welcome at index 0; tests skip it with mid(1).
QStringList contents(const AiAssistantController &assistant)
{
    QStringList texts;
    for (const AiMessage &message : assistant.messages()->messages())
        texts << message.content;
    return texts;
}

// Flattens the history of a request into "role:content" entries, so that role, text and order are
// compared in one step.
QStringList historyContents(const QJsonObject &chat)
{
    QStringList texts;
    for (const QJsonValue &entry : chat.value("history").toArray())
        texts << entry.toObject().value("role").toString() + ":" + entry.toObject().value("content").toString();
    return texts;
}

// A reference into the controller's list, so it is read again after each send instead of being
// kept across one.
const AiMessage &last(const AiAssistantController &assistant) { return assistant.messages()->messages().last(); }
} // namespace

// The conversation: what a send adds, what goes with the request, and how
// every failure ends in the conversation.
class TestAiAssistantController : public QObject
{
    Q_OBJECT

    std::unique_ptr<AiWorld> world;
    // Declared after `world`, so that members destroyed in reverse order also drop the controller
    // first.
    std::unique_ptr<AiAssistantController> assistant;

    // A controller with its welcome, on a quota that allows sending.
    void open()
    {
        // Served before the controller is made, so a usage request finds an answer whenever it is
        // sent.
        world->serveUsage(1000, 2000);
        assistant = std::make_unique<AiAssistantController>();
        // Leaves the welcome as the only message, which is why the counts in the tests start at 1.
        assistant->clearChat();
    }

private Q_SLOTS:
    void initTestCase() { registerAppRoutes(Router::instance()); }
    void init() { world = std::make_unique<AiWorld>(); }
    void cleanup()
    {
        // The controller goes first, as the services, router and transport it works with end with
        // the world.
        assistant.reset();
        world.reset();
    }

    // Sends are dropped in two cases: a blank text with nothing selected, and any text while an
    // answer is still coming in.
    void blankOrBusySendsAreDropped()
    {
        FakeClock clock;
        open();
        runTask(assistant->sendMessage(QStringLiteral("   ")));
        // Not even the usage is asked for: the blank text is turned away before anything goes to
        // the transport.
        QVERIFY(world->transport->requests().isEmpty());
        QCOMPARE(assistant->messages()->count(), 1);

        // The token and the done event are separate chunks, 50 ms of fake time apart, so the
        // answer stays open until the clock is advanced.
        world->transport->on("POST", "/api/ai/chat/stream",
                             FakeAnswer::chunked({AiWorld::sse({tokenEvent("سلام")}), AiWorld::sse({doneEvent("سلام")})}, 50));
        // Not waited for: the clock has to be advanced below before the answer can end.
        assistant->send(QStringLiteral("اول"));
        QTRY_COMPARE(world->count("/api/ai/chat/stream"), 1);
        QVERIFY(assistant->isSending());
        runTask(assistant->sendMessage(QStringLiteral("دوم")));
        QCOMPARE(world->count("/api/ai/chat/stream"), 1);
        // The welcome, the first text and the answer being streamed; the second text has added
        // nothing.
        QCOMPARE(assistant->messages()->count(), 3);
        clock.advance(100);
        QTRY_VERIFY(!assistant->isSending());
        // The done event replaces the streamed text in its own row, so the answer appears once.
        QCOMPARE(contents(*assistant).mid(1), (QStringList{"اول", "سلام"}));
    }

    // The history holds finished messages only, the welcome as the
    // assistant's, at most the last six.
    void history()
    {
        open();
        world->streamEvents({doneEvent("پاسخ")});
        runTask(assistant->sendMessage(QStringLiteral(" سلام ")));
        // The text being sent is not part of its own history; it travels in "message", with its
        // spaces kept, while the welcome is trimmed.
        QCOMPARE(historyContents(world->chats().at(0)),
                 QStringList{"assistant:" + AiAssistantController::welcomeText.trimmed()});
        QCOMPARE(world->chats().at(0).value("message").toString(), QStringLiteral(" سلام "));

        // These answers are good for one chat each and are used before the standing one from
        // above, which serves again once they are gone.
        for (int i = 2; i <= 10; ++i) {
            world->streamEvents({doneEvent(QStringLiteral("پاسخ %1").arg(i))}, 1);
            runTask(assistant->sendMessage(QStringLiteral("پیام %1").arg(i)));
        }
        world->transport->on("POST", "/api/ai/chat/stream",
                             FakeAnswer::json(500, QJsonObject{{"message", "خطای داخلی"}}), 1);
        // Ends as an error message in the conversation, which the next request must leave out of
        // its history.
        runTask(assistant->sendMessage(QStringLiteral("پیام ۱۱")));
        QCOMPARE(last(*assistant).content, QStringLiteral("خطای داخلی"));
        runTask(assistant->sendMessage(QStringLiteral("پیام ۱۲")));
        // Seven entries less the first are the last six finished messages. The failed text "پیام
        // ۱۱" still counts as one of them, but its error notice does not, so the window begins at
        // "پاسخ 8".
        QCOMPARE(historyContents(world->chats().last()),
                 (QStringList{"user:پیام 8", "assistant:پاسخ 8", "user:پیام 9", "assistant:پاسخ 9", "user:پیام 10",
                              "assistant:پاسخ 10", "user:پیام ۱۱"}.mid(1)));
    }

    // A feature type given once goes with every message until the chat is
    // cleared; the final answer keeps the one it was asked with.
    void featureTypeSticks()
    {
        open();
        world->streamEvents({doneEvent("پاسخ")});
        const QVariantMap metadata{{"feature_type", "similarMovies"}};
        runTask(assistant->sendMessage(QStringLiteral("اول"), metadata));
        // Sent without metadata, so the type in its request can only come from the controller's
        // memory of the first one.
        runTask(assistant->sendMessage(QStringLiteral("دوم")));
        QCOMPARE(assistant->currentFeatureTypeText(), QStringLiteral("similarMovies"));
        QCOMPARE(last(*assistant).metadata->value("feature_type").toString(), QStringLiteral("similarMovies"));
        assistant->clearChat();
        runTask(assistant->sendMessage(QStringLiteral("سوم")));
        const QList<QJsonObject> chats = world->chats();
        QCOMPARE(chats.at(0).value("feature_type").toString(), QStringLiteral("similarMovies"));
        QCOMPARE(chats.at(1).value("feature_type").toString(), QStringLiteral("similarMovies"));
        QVERIFY(!chats.at(2).contains("feature_type"));
        // With the type forgotten, the final answer has no value for it either.
        QVERIFY(last(*assistant).metadata->value("feature_type").isNull());
    }

    // A send the quota does not allow adds one notice with its snack;
    // later ones only the short snack while a notice is there.
    void blockedSends()
    {
        // Set up by hand, because open() would serve a quota that allows sending.
        world->serveUsage(0, 500);
        assistant = std::make_unique<AiAssistantController>();
        assistant->clearChat();
        runTask(assistant->sendMessage(QStringLiteral("سلام")));
        // The welcome and the notice: the blocked text itself is not added to the conversation.
        QCOMPARE(assistant->messages()->count(), 2);
        QCOMPARE(last(*assistant).action(), AiAssistantController::creditAction);
        QCOMPARE(last(*assistant).type, AiMessageType::error);
        QCOMPARE(world->snack(), "توکن تمام شد: " + AiAssistantController::creditSnackText);
        QCOMPARE(world->overlay().snackDurationMs(), 4000);
        QVERIFY(world->overlay().snackHasAction());
        QCOMPARE(world->overlay().snackProperties().value("actionLabel").toString(), QStringLiteral("خرید توکن"));

        runTask(assistant->sendMessage(QStringLiteral("دوباره")));
        // The notice already there is not repeated, so tapping send again and again does not fill
        // the conversation.
        QCOMPARE(assistant->messages()->count(), 2);
        QCOMPARE(world->snack(), "توکن تمام شد: " + AiAssistantController::blockedSnackText);
        QCOMPARE(world->overlay().snackDurationMs(), 3000);
        QVERIFY(!assistant->isSending());

        // Clearing takes the notice away but not the empty quota, so the next send is blocked
        // again and adds a new notice.
        assistant->clearChat();
        runTask(assistant->sendMessage(QStringLiteral("باز هم")));
        QCOMPARE(assistant->messages()->count(), 2);
        QCOMPARE(last(*assistant).action(), AiAssistantController::creditAction);
        // Covers all three sends above: the quota is checked before the chat is requested.
        QCOMPARE(world->count("/api/ai/chat/stream"), 0);
    }

    // The final answer takes the place of the streamed text, with a fixed
    // text when the server's is blank.
    void blankFinalMessage()
    {
        open();
        // The final text counts as blank although it holds spaces. The streamed "در حال نوشتن" is
        // not used in its stead; the fixed text replaces it.
        world->streamEvents({tokenEvent("در حال "), tokenEvent("نوشتن"), doneEvent("  ")});
        runTask(assistant->sendMessage(QStringLiteral("سلام")));
        QCOMPARE(last(*assistant).content, AiAssistantController::emptyAnswerText);
        // A finished answer has this type even when it brings no recommendations.
        QCOMPARE(last(*assistant).type, AiMessageType::movieRecommendation);
    }

    void finalAnswerMetadata()
    {
        open();
        world->streamEvents({doneEvent("پاسخ", {{"recommendations", QJsonArray{QJsonObject{{"slug", "a"}, {"id", 1}}}},
                                               {"tokens_consumed", 42},
                                               {"from_cache", false},
                                               {"message_id", "aim_7"},
                                               {"quota", QJsonObject{{"ai_tokens_remaining", 900}, {"ai_tokens_limit", 2000}}}})});
        world->serveUsage(5, 5); // only a fetch would read this
        runTask(assistant->sendMessage(QStringLiteral("سلام")));
        const QVariantMap metadata = *last(*assistant).metadata;
        // QVariantMap keeps its keys sorted, so the list is alphabetical. from_cache and quota are
        // not carried over, while next_answer is there as an empty list although the event had
        // none.
        QCOMPARE(metadata.keys(), (QStringList{"data", "feature_type", "message_id", "next_answer", "tokens_consumed"}));
        // The slug of a recommendation is handed on as its tag.
        QCOMPARE(metadata.value("data").toList().first().toMap().value("tag").toString(), QStringLiteral("a"));
        QCOMPARE(metadata.value("next_answer"), QVariant(QVariantList()));
        // The answer's own counters, stored and read without a fetch.
        QCOMPARE(assistant->quota().remaining, 900);
    }

    // The selections go with the request and stay after a failure; a
    // success empties them.
    void selectionsLastUntilASuccess()
    {
        open();
        // The second movie has no id: it still shows in the user's message, which keeps two
        // movies, but it cannot be named in movie_ids, which holds only "mv_101".
        assistant->setSelectedMovies({{{"id", "mv_101"}, {"title", "نیلوفر"}}, {{"title", "بی‌شناسه"}}});
        assistant->setSelectedImages({QStringLiteral("/tmp/a.jpg")});
        world->transport->on("POST", "/api/ai/chat/stream", FakeAnswer::json(500, QJsonObject{}), 1);
        // A blank text is sent this time because something is selected. The conversation shows a
        // fixed text in its place, while the request carries the spaces as they are.
        runTask(assistant->sendMessage(QStringLiteral("  ")));
        // Used only before the next send, which adds to the list this reference points into.
        const AiMessage &user = assistant->messages()->messages().at(1);
        QCOMPARE(user.content, AiAssistantController::photoSentText);
        QCOMPARE(user.metadata->value("images").toStringList(), QStringList{"/tmp/a.jpg"});
        QCOMPARE(user.metadata->value("movies").toList().size(), 2);
        QCOMPARE(world->chats().at(0).value("message").toString(), QStringLiteral("  "));
        QCOMPARE(world->chats().at(0).value("movie_ids").toArray(), QJsonArray{"mv_101"});
        // The body of the 500 has no message, so a fixed text stands in; history() shows the
        // server's own text being used when there is one.
        QCOMPARE(last(*assistant).content, QStringLiteral("خطای سرور"));
        QCOMPARE(assistant->selectedMovies().size(), 2);
        QCOMPARE(assistant->selectedImages().size(), 1);

        world->streamEvents({doneEvent("پاسخ")});
        runTask(assistant->sendMessage(QStringLiteral("دوباره")));
        QVERIFY(assistant->selectedMovies().isEmpty());
        QVERIFY(assistant->selectedImages().isEmpty());
        QCOMPARE(assistant->selectedMoviesModel()->count(), 0);
    }

    // Every failure removes the streamed text and ends as a message, with a
    // snack for the missing credit or subscription.
    void failures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("snack");
        QTest::newRow("402") << 402 << QByteArray("{}") << AiAssistantController::creditNoticeText
                             << AiAssistantController::creditAction
                             << "توکن تمام شد: " + AiAssistantController::creditSnackText;
        QTest::newRow("403 subscription") << 403 << QByteArray("{\"error_code\": \"SUBSCRIPTION_REQUIRED\"}")
                                          << AiAssistantController::subscriptionNoticeText
                                          << AiAssistantController::subscriptionAction
                                          << "نیاز به اشتراک: " + AiAssistantController::subscriptionSnackText;
        // The message may also come as a list; this one is recognised and shown as a request to
        // choose a profile.
        QTest::newRow("400 profile") << 400 << QByteArray("{\"message\": [\"Profile missing\", \"x\"]}")
                                     << "لطفاً ابتدا یک پروفایل انتخاب کنید." << "" << "";
        // The failure comes inside a stream that began with status 200 and has already delivered a
        // token, so the partial text has to be taken back.
        QTest::newRow("error event") << 200
                                     << AiWorld::sse({tokenEvent("نیم"), QJsonObject{{"type", "error"}, {"status", 409}, {"message", "تکراری"}}})
                                     << "تکراری" << "" << "";
        // recommendations should be a list. A number there fails the whole answer, although its
        // message "x" could be read.
        QTest::newRow("malformed answer") << 200 << AiWorld::sse({doneEvent("x", {{"recommendations", 3}})})
                                          << AiAssistantController::genericErrorText << "" << "";
    }
    void failures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        QFETCH(QString, action);
        QFETCH(QString, snack);
        open();
        FakeAnswer answer = FakeAnswer::chunked({body}, 0, status);
        // Error statuses answer with a JSON body; the rows with 200 keep the stream's own content
        // type.
        if (status != 200)
            answer.headers.set(QStringLiteral("Content-Type"), QStringLiteral("application/json"));
        world->transport->on("POST", "/api/ai/chat/stream", answer);
        runTask(assistant->sendMessage(QStringLiteral("سلام")));
        // Exactly the user's text and the notice: an extra entry would be streamed text left
        // behind.
        QCOMPARE(contents(*assistant).mid(1), (QStringList{"سلام", message}));
        QCOMPARE(last(*assistant).type, AiMessageType::error);
        QCOMPARE(last(*assistant).action(), action);
        // snack() gives an empty text when none is shown, so the rows with "" also check that no
        // snack came up.
        QCOMPARE(world->snack(), snack);
        QVERIFY(!assistant->isSending());
    }

    // The credit snack's action leads to the AI-token packages.
    void creditSnackOpensThePackages()
    {
        open();
        // The quota served by open() allows the send, so this notice comes from the server's 402
        // and not from the check made before sending.
        world->transport->on("POST", "/api/ai/chat/stream", FakeAnswer::json(402, QJsonObject{}));
        // AiWorld leaves the router empty; this puts the user on the assistant's screen, from
        // which the action moves on.
        Router::instance().offAll(AppRoutes::ai);
        runTask(assistant->sendMessage(QStringLiteral("سلام")));
        world->overlay().triggerSnackAction(world->overlay().snackId());
        QCOMPARE(Router::instance().currentRoute(), AppRoutes::creditPurchase);
        QCOMPARE(world->overlay().snackId(), 0);
    }

    // A conversation cleared while an answer streams drops the rest of it.
    void clearedMidStream()
    {
        // Made before the send, so that the chunks are timed by it.
        FakeClock clock;
        open();
        // The chunks arrive at 50, 100 and 150 ms. The chat is cleared after the first, and the
        // 200 ms advanced afterwards cover the other two.
        world->transport->on("POST", "/api/ai/chat/stream",
                             FakeAnswer::chunked({AiWorld::sse({tokenEvent("یک ")}), AiWorld::sse({tokenEvent("دو")}),
                                                  AiWorld::sse({doneEvent("یک دو")})},
                                                 50));
        assistant->send(QStringLiteral("سلام"));
        QTRY_COMPARE(world->count("/api/ai/chat/stream"), 1);
        clock.advance(50);
        QTRY_COMPARE(last(*assistant).content, QStringLiteral("یک "));
        assistant->clearChat();
        clock.advance(200);
        QTRY_VERIFY(!assistant->isSending());
        // Neither the second token nor the done event may write into the new conversation, which
        // holds only its welcome.
        QCOMPARE(contents(*assistant), QStringList{AiAssistantController::welcomeText});
    }

    // Each token changes its one row; nothing resets the list.
    void tokenChangesOneRow()
    {
        open();
        world->streamEvents({tokenEvent("یک "), tokenEvent("دو "), tokenEvent("سه"), doneEvent("یک دو سه")});
        // The spies start after open(), so the signals of clearing the chat are not counted.
        QSignalSpy changed(assistant->messages(), &QAbstractItemModel::dataChanged);
        QSignalSpy reset(assistant->messages(), &QAbstractItemModel::modelReset);
        runTask(assistant->sendMessage(QStringLiteral("سلام")));
        QCOMPARE(reset.count(), 0);
        QCOMPARE(changed.count(), 4); // three tokens and the final answer
        for (const QList<QVariant> &signal : changed) {
            // Row 0 is the welcome, row 1 the user's text and row 2 the answer being written.
            QCOMPARE(signal.at(0).toModelIndex().row(), 2);
            QCOMPARE(signal.at(1).toModelIndex().row(), 2);
        }
        // A token reports the content role alone, so a view need not refresh the other roles of
        // the row.
        QCOMPARE(changed.at(0).at(2).value<QList<int>>(), QList<int>{AiMessageListModel::ContentRole});
    }

    // Feedback names the server's id of the answer when its done event gave
    // one; the older server generation sends nothing; a failure is silent.
    void feedback()
    {
        open();
        world->transport->on("POST", "/api/ai/feedback", FakeAnswer::json(200, QJsonObject{{"ok", true}}));
        world->streamEvents({doneEvent("با شناسه", {{"message_id", "aim_3"}})}, 1);
        // The type given here also goes with the feedback, as the first body below shows.
        runTask(assistant->sendMessage(QStringLiteral("یک"), QVariantMap{{"feature_type", "smartSearch"}}));
        // Copied now, because the next send makes another message the last. This is the message's
        // id in the conversation, not the server's "aim_3".
        const QString withServerId = last(*assistant).id;
        world->streamEvents({doneEvent("بی‌شناسه")}, 1);
        runTask(assistant->sendMessage(QStringLiteral("دو")));
        const QString withoutServerId = last(*assistant).id;

        runTask(assistant->sendFeedback(withServerId, true));
        QCOMPARE(world->snack(), ": " + AiAssistantController::positiveFeedbackText);
        runTask(assistant->sendFeedback(withoutServerId, false));
        QCOMPARE(world->snack(), ": " + AiAssistantController::negativeFeedbackText);
        const QList<QJsonObject> sent = world->bodiesOf("/api/ai/feedback");
        QCOMPARE(sent.at(0), (QJsonObject{{"message_id", "aim_3"}, {"is_positive", true}, {"feature_type", "smartSearch"}}));
        // Without an id from the server, the conversation's own id is sent.
        QCOMPARE(sent.at(1).value("message_id").toString(), withoutServerId);

        // Takes the earlier snack away, so that an empty snack() afterwards proves the failure
        // raised none.
        world->overlay().hideSnack();
        world->transport->on("POST", "/api/ai/feedback", FakeAnswer::json(500, QJsonObject{}));
        runTask(assistant->sendFeedback(withServerId, true));
        QCOMPARE(world->snack(), QString());

        // Changed while the controller is alive: the setting takes effect at the next feedback.
        DotEnv::instance().set(QStringLiteral("USE_V2_API"), QStringLiteral("false"));
        runTask(assistant->sendFeedback(withServerId, true));
        // Two successes and the failed one; the last call sent nothing.
        QCOMPARE(world->count("/api/ai/feedback"), 3);
    }

    void suggestedPrompts_data()
    {
        QTest::addColumn<bool>("v2");
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonArray>("prompts");
        QTest::addColumn<bool>("builtIn");
        QTest::newRow("the server's") << true << 200 << QJsonArray{"یک", "دو"} << false;
        QTest::newRow("an empty list") << true << 200 << QJsonArray{} << true;
        QTest::newRow("a failure") << true << 500 << QJsonArray{"یک"} << true;
        // The server would have answered with a prompt, but it must not be asked at all: the
        // request count is expected to be 0.
        QTest::newRow("older server") << false << 200 << QJsonArray{"یک"} << true;
    }
    void suggestedPrompts()
    {
        QFETCH(bool, v2);
        QFETCH(int, status);
        QFETCH(QJsonArray, prompts);
        QFETCH(bool, builtIn);
        DotEnv::instance().set(QStringLiteral("USE_V2_API"), v2 ? QStringLiteral("true") : QStringLiteral("false"));
        world->transport->on("GET", "/api/ai/suggestions", FakeAnswer::json(status, QJsonObject{{"prompts", prompts}}));
        // A local controller, gone when the function returns and so before cleanup() ends the
        // world.
        AiAssistantController controller;
        runTask(controller.loadSuggestedPrompts());
        // The built-in prompts stand in for an empty list, a failure and the older server alike,
        // so there are suggestions in all four rows.
        QCOMPARE(controller.suggestions(), (builtIn ? AiAssistantController::builtInPrompts() : QStringList{"یک", "دو"}));
        QCOMPARE(world->count("/api/ai/suggestions"), v2 ? 1 : 0);
    }
};

QTEST_GUILESS_MAIN(TestAiAssistantController)
#include "tst_ai_assistant_controller.moc"
