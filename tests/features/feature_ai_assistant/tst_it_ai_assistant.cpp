/*
 * Runs the assistant's controllers end to end against a sandbox server, without any QML. Each test
 * starts signed in, with a fresh landing controller whose quota has arrived. It then opens the
 * chat through the router or refreshes the quota, and compares what the controllers show with what
 * the server received. The assistant is reached through the landing controller, so its messages
 * and quota are the state that the landing page, the chat and the checks share. Refusals and
 * quotas are set over the sandbox's control channel before the step that should meet them.
 */
#include "app/core/api/v2_auth_service.h"
#include "app/core/routes/app_routes.h"
#include "app/features/feature_ai_assistant/presentation/ai_assistant_page_controller.h"
#include "app/features/feature_ai_assistant/presentation/ai_bubble_content.h"
#include "app/features/feature_ai_assistant/presentation/ai_chat_page_controller.h"
#include "tests/support/sandbox_session.h"
#include "toolkit/controller_registry.h"
#include "toolkit/overlay_host.h"
#include "toolkit/router.h"

#include <QTest>

namespace {
// The bubble of a message, as the chat page builds it.
std::unique_ptr<AiBubbleContent> bubbleOf(const AiMessage &message)
{
    auto bubble = std::make_unique<AiBubbleContent>();
    bubble->setType(aiMessageTypeName(message.type));
    bubble->setIsUser(message.isUser);
    bubble->setContent(message.content);
    // A message may carry no metadata; the bubble then gets an empty map.
    bubble->setMetadata(message.metadata.value_or(QVariantMap()));
    return bubble;
}
} // namespace

// The assistant against the sandbox: from the landing page into the chat,
// the streamed answer and its cards and chips, the quota after it, the
// scripted refusals and feedback on an answer.
class TestItAiAssistant : public QObject
{
    Q_OBJECT

    SandboxApi api;
    std::unique_ptr<AiAssistantPageController> landing;
    std::unique_ptr<AiChatPageController> chat;

    // Dereferences landing, so it is valid only from the end of init until cleanup resets the
    // pointer.
    AiAssistantController &assistant() { return *landing->assistant(); }
    // The list must not be empty, as last() requires. Call it again after each send, since the
    // last message is then another one.
    const AiMessage &lastMessage() { return assistant().messages()->messages().last(); }
    // Stands in for the page host: after checking that the router reached the chat, it builds the
    // chat controller and hands it the current route entry.
    void openChat()
    {
        QCOMPARE(Router::instance().currentRoute(), QStringLiteral("/AiChatPage"));
        chat = std::make_unique<AiChatPageController>();
        chat->setPage(Router::instance().currentEntry());
    }
    // runTask returns when the send is finished, so the flag can be checked at once without
    // polling.
    void sendAndWait(const QString &text)
    {
        runTask(assistant().sendMessage(text));
        QVERIFY(!assistant().isSending());
    }
    // Reads the sandbox's own record of the assistant, which shows what the server made of a
    // request and not just what was sent.
    QJsonObject aiState() const { return api.sandbox().control("GET", "ai").toObject(); }

private Q_SLOTS:
    void initTestCase()
    {
        // A failure in initTestCase makes Qt Test skip all the tests, so a sandbox that did not
        // start is reported once, with its own error text.
        QVERIFY2(api.sandbox().isRunning(), qPrintable(api.sandbox().error()));
        registerAppRoutes(Router::instance());
    }
    void init()
    {
        api.start();
        api.useLegacyApi(false);
        api.signIn();
        // Snackbars land in this host; scriptedRefusals reads them back from the same locator
        // entry.
        locator().put<OverlayHost>(std::make_shared<OverlayHost>());
        // A short gap between tokens lets the answer arrive in many steps, which featureToAnswer
        // counts, without slowing the tests much.
        api.sandbox().control("POST", "ai/options", QJsonObject{{"token_delay_ms", 2}});
        // Controllers and routes of the previous test must be gone before the new landing
        // controller is built.
        ControllerRegistry::instance().clear();
        Router::instance().resetForTest();
        Router::instance().offAll(AppRoutes::ai);
        landing = std::make_unique<AiAssistantPageController>();
        // The quota arrives asynchronously. Waiting for the limit of 20000 gives every test a
        // known start before it sends or changes anything.
        QTRY_COMPARE(assistant().quota().limit, 20000);
    }
    void cleanup()
    {
        // The chat goes first and then the landing controller, while the router, the registry and
        // the server are still there for them.
        chat.reset();
        landing.reset();
        Router::instance().resetForTest();
        ControllerRegistry::instance().clear();
        api.stop();
    }

    // A feature tile opens the chat; its answer grows token by token, then
    // shows its cards and chips; a card opens the title; a chip sends
    // itself; the chip's count goes down after each answer.
    void featureToAnswer()
    {
        QStringList grown;
        // Connected before the feature is opened, so the first tokens of the answer are not
        // missed.
        connect(assistant().messages(), &QAbstractItemModel::dataChanged, this,
                [&](const QModelIndex &row, const QModelIndex &, const QList<int> &roles) {
                    // Only changes that name the content role alone are collected, so updates that
                    // touch other roles do not count as growth.
                    if (roles == QList<int>{AiMessageListModel::ContentRole})
                        grown << row.data(AiMessageListModel::ContentRole).toString();
                });
        landing->openFeature(AiFeatureType::moodBasedSearch);
        openChat();
        runTask(chat->_start());
        QTRY_COMPARE(api.requests("/api/ai/chat/stream").size(), 1);
        // Both conditions are needed: the cards and chips are built from the metadata, and the
        // send must be over before the quota is read.
        QTRY_VERIFY(!assistant().isSending() && lastMessage().metadata);

        // At least ten updates rule out an answer that was delivered in one or two blocks.
        QVERIFY2(grown.size() >= 10, qPrintable(QString::number(grown.size())));
        QVERIFY(grown.first().size() < grown.last().size());
        QCOMPARE(grown.last(), lastMessage().content);
        QCOMPARE(jsonBodyOf(api.onlyRequest("/api/ai/chat/stream")).value("feature_type").toString(),
                 QStringLiteral("moodBasedSearch"));
        const std::unique_ptr<AiBubbleContent> answer = bubbleOf(lastMessage());
        QCOMPARE(answer->recommendations()->count(), 2);
        QCOMPARE(answer->nextAnswers()->count(), 3);
        QCOMPARE(assistant().quota().label, QStringLiteral("11890 از 20000 توکن باقی‌مانده"));
        QVERIFY(!chat->showPrompts());

        answer->openRecommendation(0);
        QCOMPARE(Router::instance().currentRoute(), QStringLiteral("/detail/sarvnaz-street-house"));
        QCOMPARE(Router::instance().current()->arguments.toMap().value("type").toString(), QStringLiteral("session"));
        // Leaves the detail page again, so the chip below is sent from the chat.
        Router::instance().back();

        const QString chip = answer->nextAnswers()->get(0).value("text").toString();
        assistant().send(chip);
        // send() hands back nothing to wait for here. Waiting for the second request first keeps
        // the isSending check from passing before the send has started.
        QTRY_COMPARE(api.requests("/api/ai/chat/stream").size(), 2);
        QTRY_VERIFY(!assistant().isSending());
        const QJsonObject second = jsonBodyOf(api.requests("/api/ai/chat/stream").at(1).toObject());
        QCOMPARE(second.value("message").toString(), chip);
        // The chip carries only text; the feature chosen on the landing page must stay in force
        // for the follow-up.
        QCOMPARE(second.value("feature_type").toString(), QStringLiteral("moodBasedSearch"));
        // The second answer takes 42 tokens, which leaves 11890 - 42 = 11848.
        QCOMPARE(assistant().quota().remaining, 11890 - 42);

        // The subscription reports the same counters.
        runTask(V2AuthService::syncSubscription());
        // With false no usage request is made, so the number comes from the counters that the
        // subscription sync has stored.
        runTask(assistant().refreshQuota(false));
        QCOMPARE(assistant().quota().remaining, 11890 - 42);
    }

    // Refusals the server scripts end as notices with their ways out.
    void scriptedRefusals()
    {
        landing->startChat();
        openChat();
        // The script is set before the send it is meant for; each of the three sends below gets
        // its own.
        api.sandbox().control("POST", "ai/script", QJsonObject{{"name", "http_402"}});
        sendAndWait(QStringLiteral("سلام"));
        std::unique_ptr<AiBubbleContent> notice = bubbleOf(lastMessage());
        // A 402 offers both ways out, buying tokens and upgrading; the subscription refusal
        // further down offers only the upgrade.
        QVERIFY(notice->showBuyTokens() && notice->showUpgrade());
        OverlayHost &overlay = locator().get<OverlayHost>();
        QCOMPARE(overlay.snackProperties().value("actionLabel").toString(), QStringLiteral("خرید توکن"));

        api.sandbox().control("POST", "ai/script", QJsonObject{{"name", "http_403_subscription"}});
        sendAndWait(QStringLiteral("دوباره"));
        notice = bubbleOf(lastMessage());
        QCOMPARE(lastMessage().content, AiAssistantController::subscriptionNoticeText);
        QVERIFY(!notice->showBuyTokens() && notice->showUpgrade());
        QCOMPARE(overlay.snackProperties().value("title").toString(), QStringLiteral("نیاز به اشتراک"));

        // Used-up tokens on the server.
        api.sandbox().control("POST", "ai/script", QJsonObject{{"name", "event_403_exhausted"}});
        sendAndWait(QStringLiteral("باز هم"));
        QCOMPARE(lastMessage().action(), AiAssistantController::creditAction);
        // The count is exact, so a refusal that left a half-built answer next to its notice would
        // push it above 7.
        QCOMPARE(assistant().messages()->count(), 7);
    }

    // Thumbs up names the server's id of the answer, which the server knows.
    void feedbackNamesTheServersAnswer()
    {
        landing->startChat();
        openChat();
        sendAndWait(QStringLiteral("یک فیلم برای امشب"));
        runTask(assistant().sendFeedback(lastMessage().id, true));
        const QJsonObject sent = jsonBodyOf(api.onlyRequest("/api/ai/feedback"));
        // The expected id is in the server's own numbering, whatever id the message has in the
        // list.
        QCOMPARE(sent.value("message_id").toString(), QStringLiteral("aim_1"));
        QCOMPARE(sent.value("is_positive").toBool(), true);
        // The server marks feedback as matched in its own record, which an id unknown to it would
        // not achieve.
        QVERIFY(aiState().value("feedback").toArray().at(0).toObject().value("matched").toBool());
    }

    // The sandbox's quota knob reaches the landing page's chip.
    void quotaFromTheServer()
    {
        // 49 / 500 = 0.098 lies under the tenth where the low state begins.
        api.sandbox().control("POST", "ai/quota", QJsonObject{{"limit", 500}, {"remaining", 49}});
        runTask(assistant().refreshQuota());
        QVERIFY(assistant().quota().isLow);
        api.sandbox().control("POST", "ai/quota", QJsonObject{{"limit", 500}, {"remaining", 0}});
        runTask(assistant().refreshQuota());
        QVERIFY(!assistant().quota().canSend);
        // With nothing left, a feature tile leads to the credit purchase and not to the chat.
        landing->openFeature(AiFeatureType::smartSearch);
        QCOMPARE(Router::instance().currentRoute(), AppRoutes::creditPurchase);
    }
};

QTEST_GUILESS_MAIN(TestItAiAssistant)
#include "tst_it_ai_assistant.moc"
