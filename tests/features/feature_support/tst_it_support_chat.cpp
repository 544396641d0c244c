#include "app/features/feature_support/domain/support_use_case.h"
#include "app/features/feature_support/presentation/support_page_controller.h"
#include "app/core/services/local_store.h"
#include "tests/support/fake_clock.h"
#include "tests/support/sandbox_session.h"

#include <QTest>

namespace {
QStringList chatIds(const SupportPageController &chat)
{
    QStringList out;
    for (const MessageItem &item : chat.items())
        out << item.id.value_or("(none)");
    return out;
}

bool chatHasText(const SupportPageController &chat, const QString &text)
{
    for (const MessageItem &item : chat.items()) {
        if (item.trimmedText() == text)
            return true;
    }
    return false;
}
} // namespace

// The support chat against the sandbox: the demo ticket, sending with the
// AI's reply, an agent live through the channel, the hand-over, the poll
// when the channel is refused, older pages, and the legacy script.
class TestItSupportChat : public QObject
{
    Q_OBJECT
    SandboxApi api;

    std::unique_ptr<SupportPageController> openChat()
    {
        auto chat = std::make_unique<SupportPageController>(locator().getShared<SupportUseCase>());
        chat->start();
        return chat;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(api.sandbox().isRunning(), qPrintable(api.sandbox().error())); }
    void init() { api.start(); }
    void cleanup() { api.stop(); }

    void conversationLive()
    {
        api.signIn();
        FakeClock clock;
        auto chat = openChat();
        QTRY_COMPARE_WITH_TIMEOUT(chat->pageStatus(), PageStatus::success, 20000);
        QCOMPARE(chatIds(*chat).first(), QStringLiteral("sm_9003"));
        QTRY_VERIFY_WITH_TIMEOUT(chat->socketClient() && chat->socketClient()->isConnected(), 20000);

        // A text shows at once, then the server's copy takes its place.
        chat->setComposerText(QStringLiteral("زیرنویس باز هم نیست"));
        chat->sendMessage();
        QVERIFY(chat->items().first().isLocal());
        QTRY_VERIFY_WITH_TIMEOUT(!chat->items().first().isLocal(), 20000);
        QVERIFY(chatHasText(*chat, QStringLiteral("زیرنویس باز هم نیست")));
        QTRY_VERIFY_WITH_TIMEOUT(chat->showTypingIndicator(), 20000);

        // The AI's reply is asked for 2 s later and typed out.
        QCOMPARE(api.requests("/api/support/tickets/active/generate-reply").size(), 0);
        clock.advance(SupportPageController::aiReplyDelayMs);
        QTRY_COMPARE_WITH_TIMEOUT(api.requests("/api/support/tickets/active/generate-reply").size(), 1, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!chat->generatingReply(), 20000);
        QCOMPARE(chat->items().first().from, QStringLiteral("from_ai"));

        // An agent's message arrives through the channel.
        Sandbox::instance().control("POST", "support/agent-message", {{"body", "کارشناس: بررسی می‌کنم"}});
        QTRY_VERIFY_WITH_TIMEOUT(chatHasText(*chat, QStringLiteral("کارشناس: بررسی می‌کنم")), 20000);
        QCOMPARE(chat->items().first().from, QStringLiteral("from_admin"));

        // The hand-over turns the banner into its notice.
        runTask(chat->escalateTask());
        QVERIFY(chat->escalated());
        QCOMPARE(chat->escalateStatus(), PageStatus::success);
        QVERIFY(!chat->showTypingIndicator());
    }

    // With the channel refused the poll still brings an agent's message
    // within 15 s; older pages loaded before stay through the poll.
    void pollWithoutTheChannel()
    {
        api.signIn();
        FakeClock clock;
        auto chat = openChat();
        QTRY_COMPARE_WITH_TIMEOUT(chat->pageStatus(), PageStatus::success, 20000);
        // The channel is gone: nothing more comes through it.
        QVERIFY(chat->socketClient());
        chat->socketClient()->dispose();

        chat->loadOlder();
        QTRY_COMPARE_WITH_TIMEOUT(chat->items().size(), 100, 20000);
        QCOMPARE(chat->pageCounter(), 1);

        Sandbox::instance().control("POST", "support/agent-message", {{"body", "پاسخ از راه نظرسنجی"}});
        QVERIFY(!chatHasText(*chat, QStringLiteral("پاسخ از راه نظرسنجی")));
        clock.advance(SupportPageController::pollIntervalMs);
        QTRY_VERIFY_WITH_TIMEOUT(chatHasText(*chat, QStringLiteral("پاسخ از راه نظرسنجی")), 20000);
        QCOMPARE(chat->items().size(), 101);
        QCOMPARE(chat->items().last().id, QStringLiteral("sm_old_27"));
    }

    void legacyScript()
    {
        api.useLegacyApi(true);
        runTask(localStoreWrite("user_tag", "legacy-user"));
        FakeClock clock;
        auto chat = openChat();
        QTRY_COMPARE_WITH_TIMEOUT(chat->pageStatus(), PageStatus::success, 20000);
        QCOMPARE(chatIds(*chat).first(), QStringLiteral("sm_9003"));
        QCOMPARE(chat->items().size(), 20);
        QVERIFY(!chat->socketClient());
        chat->setComposerText(QStringLiteral("سلام از اسکریپت"));
        runTask(chat->sendMessageTask());
        QVERIFY(chatHasText(*chat, QStringLiteral("سلام از اسکریپت")));
        clock.advance(SupportPageController::pollIntervalMs * 2);
        QCOMPARE(api.requests("/v10/orvanta/support.php").size(), 2);
        QCOMPARE(api.requests("/api/support/tickets/active/generate-reply").size(), 0);
    }
};

QTEST_MAIN(TestItSupportChat)
#include "tst_it_support_chat.moc"
