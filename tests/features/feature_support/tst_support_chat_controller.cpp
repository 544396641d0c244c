/*
 * Drives the support page controller with scripted repository answers on a fake clock, then checks
 * its list, its flags and the calls it made. An answer has to be scripted before the operation
 * that takes it, since an operation with none left gets an empty success. An operation is either
 * run to its end with runTask, or started and then let through by advancing the clock, which
 * leaves room to look at the state in between. Real-time events go straight into the controller's
 * socket handlers, so no channel is needed. Scripted v2 answers run oldest first and the
 * controller's list newest first, so expected ids appear reversed.
 */
#include "tests/features/feature_support/support_chat_world.h"
#include "app/features/feature_support/presentation/support_picked_image.h"
#include "tests/support/fake_dialog_presenter.h"
#include "toolkit/router.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// How the support chat merges what arrives (pages, polls, the real-time
// channel) and what the user sends.
class TestSupportChatController : public QObject
{
    Q_OBJECT

    static QVariantMap socketMessage(const QString &id, const QString &sender, const QString &text)
    {
        // The message sits one level down, under "message", as the controller's handler expects
        // it.
        return QVariantMap{{"message", QVariantMap{{"id", id}, {"sender_type", sender}, {"body", text}}}};
    }

private Q_SLOTS:
    // The first page is drawn newest first, at once; an empty ticket is the
    // empty state; a failed first page the error state.
    void firstPage()
    {
        SupportChatWorld world;
        world.open({"u1", "a2", "u3"});
        QCOMPARE(world.ids(), (QStringList{"u3", "a2", "u1"}));
        QCOMPARE(world.controller->pageStatus(), PageStatus::success);
        // Messages of the first page are history, so even the AI's a2 is not typed out.
        QVERIFY(!world.controller->shouldAnimate("a2"));
        QCOMPARE(world.repository->calls, QStringList{"get 0 -"});

        // Building a world resets the shared key-value store and clears the controller registry,
        // so the previous world is not used again after this point.
        SupportChatWorld empty;
        empty.open({});
        QCOMPARE(empty.controller->pageStatus(), PageStatus::empty);
        QVERIFY(empty.controller->isPolling());

        SupportChatWorld failing;
        // A script without a record makes the repository return a failure.
        failing.repository->script("get", std::nullopt);
        failing.controller->start();
        failing.clock.advance(0);
        QCOMPARE(failing.controller->pageStatus(), PageStatus::error);
    }

    // Answers are taken in call order: start() gets the slow "old", refreshAgain() the immediate
    // "new". The first request therefore ends last, at 1000 ms, and its page must not overwrite
    // the newer list.
    void latePageAfterRefreshIsDropped()
    {
        SupportChatWorld world;
        world.repository->script("get", supportAnswer({"old"}), 1000);
        world.repository->script("get", supportAnswer({"new"}));
        world.controller->start();
        world.controller->refreshAgain();
        world.clock.advance(1000);
        QCOMPARE(world.ids(), QStringList{"new"});
    }

    // A failed copy stays at the newest end through a refresh that replaces
    // the list.
    void pendingLocalsSurviveReplacingRefresh()
    {
        SupportChatWorld world;
        world.open({"u1", "a2"});
        world.repository->script("send", std::nullopt);
        world.type("کمک");
        runTask(world.controller->sendMessageTask());
        // No older page has been loaded, so this poll replaces the list with the server's three
        // messages instead of merging into it.
        world.repository->script("get", supportAnswer({"u1", "a2", "g3"}));
        runTask(world.controller->_poll());
        QCOMPARE(world.locals(), QStringList{"کمک:failed"});
        // The failed copy is at index 0 under an id the test does not know, so it is checked by
        // its text above and skipped here.
        QCOMPARE(world.ids().mid(1), (QStringList{"g3", "a2", "u1"}));
        QCOMPARE(world.controller->pageCounter(), 0);
    }

    // A poll that brings the same ids only copies the flags; after older
    // pages were loaded it keeps them and adds only what is new.
    void pollMerging()
    {
        SupportChatWorld world;
        world.open({"u1", "a2"});
        // The spies are attached after open(), so they count only the signals of the poll.
        QSignalSpy message(world.controller.get(), &SupportPageController::messageChanged);
        QSignalSpy banner(world.controller.get(), &SupportPageController::bannerChanged);
        world.repository->script("get", supportAnswer({"u1", "a2"}, {{"escalate_suggested", true}}));
        runTask(world.controller->_poll());
        // Unchanged ids must not signal a message change, while the new escalate_suggested flag
        // still has to reach the banner.
        QCOMPARE(message.count(), 0);
        QCOMPARE(banner.count(), 1);
        QVERIFY(world.controller->escalateSuggested());

        SupportChatWorld paged;
        paged.open({"g3", "g4"});
        paged.repository->script("get", supportAnswer({"g1", "g2"}));
        paged.controller->loadOlder();
        paged.clock.advance(0);
        QCOMPARE(paged.ids(), (QStringList{"g4", "g3", "g2", "g1"}));
        // The older page is asked for with the oldest id held, g3, as its anchor.
        QCOMPARE(paged.repository->calls.last(), QStringLiteral("get 1 g3"));
        // The poll returns only the newest page. Replacing the list with it would lose g1 and g2,
        // which came from the older page.
        paged.repository->script("get", supportAnswer({"g3", "g4"}));
        runTask(paged.controller->_poll());
        QCOMPARE(paged.ids(), (QStringList{"g4", "g3", "g2", "g1"}));
        // g4 is already held and a5 is new, so just a5 is added; g3 stays although this answer no
        // longer contains it.
        paged.repository->script("get", supportAnswer({"g4", "a5"}));
        runTask(paged.controller->_poll());
        QCOMPARE(paged.ids(), (QStringList{"a5", "g4", "g3", "g2", "g1"}));
        QCOMPARE(paged.controller->pageCounter(), 1);
        // Unlike first-page messages, an AI message that a poll adds is typed out.
        QVERIFY(paged.controller->shouldAnimate("a5"));
    }

    // The echo of the user's own message replaces its copy while it is
    // sending; an echo of a message already there changes nothing.
    void realTimeEcho()
    {
        SupportChatWorld world;
        world.open({"u1"});
        // The clock is never advanced in this test, so the send stays in flight and its copy is
        // still "sending" when the echo arrives.
        world.repository->script("send", supportAnswer({"u1", "u2"}), 5000);
        world.type(" سلام ");
        world.controller->sendMessage();
        QCOMPARE(world.locals(), QStringList{"سلام:sending"});
        // The echo brings an id the list has not seen, but its text equals the trimmed text of the
        // copy, so it takes the copy's place instead of adding a second entry.
        world.controller->_handleSocketMessage(socketMessage("u2", "user", "سلام"));
        QCOMPARE(world.ids(), (QStringList{"u2", "u1"}));

        QSignalSpy message(world.controller.get(), &SupportPageController::messageChanged);
        world.controller->_handleSocketMessage(socketMessage("u2", "user", "سلام"));
        // A "message" that is a list instead of a map is ignored, without a change signal.
        world.controller->_handleSocketMessage(QVariantMap{{"message", QVariantList{1}}});
        QCOMPARE(world.ids(), (QStringList{"u2", "u1"}));
        QCOMPARE(message.count(), 0);

        world.controller->_handleSocketMessage(socketMessage("g9", "agent", "پاسخ کارشناس"));
        QCOMPARE(world.ids().first(), QStringLiteral("g9"));
        QVERIFY(world.controller->shouldAnimate("g9"));
        // The animation flag stays set until markAnimationDone is called for that id.
        world.controller->markAnimationDone("g9");
        QVERIFY(!world.controller->shouldAnimate("g9"));
    }

    // An agent taking the ticket ends the AI's turn.
    void ticketOpenEndsTyping()
    {
        SupportChatWorld world;
        world.open({"u1"});
        world.repository->script("send", supportAnswer({"u1", "u2"}));
        world.type("سؤال");
        runTask(world.controller->sendMessageTask());
        QVERIFY(world.controller->showTypingIndicator());
        // The status "open" counts as escalated, just as "escalated" does in the other tests.
        world.controller->_handleSocketTicket(QVariantMap{{"ticket", QVariantMap{{"status", "open"}}}});
        QVERIFY(world.controller->escalated());
        QVERIFY(!world.controller->showTypingIndicator());
        // The send had scheduled a reply request for this moment; passing it shows that the ticket
        // event cancelled it.
        world.clock.advance(SupportPageController::aiReplyDelayMs);
        QVERIFY(!world.repository->calls.contains("generate"));
    }

    // The copy shows at once and gives way to the server's; a failure keeps
    // it, marked, with its snack; a failed retry shows none.
    void sendingAndRetry()
    {
        SupportChatWorld world;
        world.open({"u1"});
        world.repository->script("send", supportAnswer({"u1", "u2"}), 100);
        world.type("پیام");
        world.controller->sendMessage();
        QCOMPARE(world.locals(), QStringList{"پیام:sending"});
        // The composer is emptied as soon as the copy is shown, before the server has answered.
        QVERIFY(world.controller->composerText().isEmpty());
        world.clock.advance(100);
        QCOMPARE(world.ids(), (QStringList{"u2", "u1"}));

        world.repository->script("send", std::nullopt);
        world.type("دوم");
        runTask(world.controller->sendMessageTask());
        QCOMPARE(world.locals(), QStringList{"دوم:failed"});
        QCOMPARE(world.snack(), QStringLiteral("خطا: ارسال پیام ناموفق بود."));
        QCOMPARE(locator().get<OverlayHost>().snackDurationMs(), 2000);

        // The first snack is removed so that an empty snack() after the retry proves the retry
        // raised none.
        locator().get<OverlayHost>().hideSnack();
        world.repository->script("send", std::nullopt);
        // The failed copy is the newest entry, so its local id is read from the head of the list.
        // The retry sends the same text and leaves one copy, not two.
        runTask(world.controller->retryMessageTask(*world.controller->items().first().id));
        QCOMPARE(world.locals(), QStringList{"دوم:failed"});
        QCOMPARE(world.snack(), QString());
        QCOMPARE(world.repository->calls.last(), QStringLiteral("send دوم"));
    }

    // Two sends fail and a third succeeds. The failed copies keep the newest end, the later one
    // first, and the server's u3 goes below them although it was sent last.
    void failedCopiesStayAheadOfAGoodSend()
    {
        SupportChatWorld world;
        world.open({"u1"});
        for (const char *text : {"یک", "دو"}) {
            world.repository->script("send", std::nullopt);
            world.type(QString::fromUtf8(text));
            runTask(world.controller->sendMessageTask());
        }
        world.repository->script("send", supportAnswer({"u1", "u3"}));
        world.type("سه");
        runTask(world.controller->sendMessageTask());
        QCOMPARE(world.locals(), (QStringList{"دو:failed", "یک:failed"}));
        QCOMPARE(world.ids().mid(2), (QStringList{"u3", "u1"}));
    }

    // Answers less than 2 s apart lead to one reply request, 2 s after the
    // second; a reply that falls due while one is generating is skipped.
    void aiReplyTiming()
    {
        // Times in ms from the first answer: its reply would be due at 2000, but the second answer
        // at 1500 moves it to 3500. Nothing is asked for at 3499, and the single request goes out
        // at 3500.
        SupportChatWorld world;
        world.open({"u1"});
        world.repository->script("send", supportAnswer({"u1", "u2"}));
        world.type("اول");
        runTask(world.controller->sendMessageTask());
        world.clock.advance(1500);
        world.repository->script("send", supportAnswer({"u1", "u2", "u3"}));
        world.type("دوم");
        runTask(world.controller->sendMessageTask());
        world.clock.advance(1999);
        QVERIFY(!world.repository->calls.contains("generate"));
        QVERIFY(world.controller->showTypingIndicator());
        // Scripted before the request falls due. The 3000 ms delay keeps the reply generating from
        // 3500 to 6500.
        world.repository->script("generate", supportAnswer({"u1", "u2", "u3", "a4"}), 3000);
        world.clock.advance(1);
        QCOMPARE(world.repository->calls.count("generate"), 1);
        QVERIFY(world.controller->generatingReply());

        world.repository->script("send", supportAnswer({"u1", "u2", "u3", "u5"}));
        world.type("سوم");
        runTask(world.controller->sendMessageTask());
        // The third answer came at 3500, so its reply falls due at 5500, while the first is still
        // generating. It is dropped, not queued, and the count stays at one.
        world.clock.advance(2000);
        QCOMPARE(world.repository->calls.count("generate"), 1);
        // This reaches 6500, when the generated reply arrives. Only a4 is typed out; u3 was in the
        // list before.
        world.clock.advance(1000);
        QVERIFY(!world.controller->generatingReply());
        QVERIFY(world.ids().contains("a4"));
        QVERIFY(world.controller->shouldAnimate("a4"));
        QVERIFY(!world.controller->shouldAnimate("u3"));
        QVERIFY(!world.controller->showTypingIndicator());
    }

    void noReplyAfterAnImageOrWhileEscalated()
    {
        SupportChatWorld world;
        world.open({"u1"});
        world.repository->script("send", supportAnswer({"u1", "u2"}));
        runTask(world.controller->_pickImage(true)); // the camera picks nothing
        QVERIFY(world.controller->pendingImagePath().isEmpty());

        SupportChatWorld escalated;
        // The first page already reports the ticket as escalated, and the answer to the send
        // repeats it, so neither the typing indicator nor a reply request may follow the text.
        escalated.open({"u1"}, {{"ticket", QVariantMap{{"status", "escalated"}}}});
        escalated.repository->script("send", supportAnswer({"u1", "u2"}, {{"ticket", QVariantMap{{"status", "escalated"}}}}));
        escalated.type("هنوز هست؟");
        runTask(escalated.controller->sendMessageTask());
        QVERIFY(!escalated.controller->showTypingIndicator());
        // 5000 ms is well past the 2 s after which a reply would have been asked for.
        escalated.clock.advance(5000);
        QVERIFY(!escalated.repository->calls.contains("generate"));
    }

    void escalateOnceAtATime()
    {
        SupportChatWorld world;
        world.open({"u1"}, {{"escalate_suggested", true}});
        // The 500 ms delay keeps the first hand-over open while the second call is made, which
        // must return without reaching the repository.
        world.repository->script("escalate", supportAnswer({"u1", "s2"}, {{"ticket", QVariantMap{{"status", "escalated"}}}}), 500);
        world.controller->escalateToHuman();
        world.controller->escalateToHuman();
        QCOMPARE(world.controller->escalateStatus(), PageStatus::loading);
        world.clock.advance(500);
        QCOMPARE(world.repository->calls.count("escalate"), 1);
        QVERIFY(world.controller->escalated());
        QVERIFY(!world.controller->escalateSuggested());
        QCOMPARE(world.controller->escalateStatus(), PageStatus::success);

        SupportChatWorld failing;
        failing.open({"u1"});
        failing.repository->script("escalate", std::nullopt);
        runTask(failing.controller->escalateTask());
        // A failed hand-over ends in the error state and tells the user with a snack.
        QCOMPARE(failing.controller->escalateStatus(), PageStatus::error);
        QCOMPARE(failing.snack(), QStringLiteral("خطا: اتصال به پشتیبان انسانی ناموفق بود."));
    }

    // A picture from a folder the app may not write to ends up as copies in
    // the app's cache (the fitted copy, then its compressed copy); a quick
    // reply sends it with the chip's text.
    void pickedPictureGoesWithAQuickReply()
    {
        QStandardPaths::setTestModeEnabled(true);
        // Copies left by an earlier run would upset the file count below.
        QDir(supportImageCacheFolder()).removeRecursively();
        QTemporaryDir pictures;
        const QString original = pictures.filePath("big.png");
        // The width of 2400 is over the 1920 limit checked below, so the picture has to be scaled
        // down.
        QImage(2400, 1200, QImage::Format_RGB32).save(original);
        // Without write permission on the folder, the picture can be read but nothing can be
        // created beside it.
        QVERIFY(QFile::setPermissions(pictures.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));

        SupportChatWorld world;
        Router::instance().push("SupportPage", "SupportPage");
        // The world's constructor installs the core services, so the fake presenter is put in
        // place after it.
        auto dialogs = putSeam<DialogPresenter>(std::make_shared<FakeDialogPresenter>());
        dialogs->answer = QUrl::fromLocalFile(original);
        world.open({"u1"});
        runTask(world.controller->_pickImage(false));
        // Write permission is given back so that QTemporaryDir can delete the folder's contents at
        // the end.
        QFile::setPermissions(pictures.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

        const QString pending = world.controller->pendingImagePath();
        QVERIFY2(pending.startsWith(supportImageCacheFolder()), qPrintable(pending));
        QCOMPARE(QDir(supportImageCacheFolder()).entryList(QDir::Files).size(), 2);
        QCOMPARE(QDir(pictures.path()).entryList(QDir::Files), QStringList{"big.png"});
        const QSize fitted = QImageReader(pending).size();
        QVERIFY2(fitted.width() <= 1920 && fitted.height() <= 1920, qPrintable(QString::number(fitted.width())));
        QVERIFY(world.controller->canSend());

        world.repository->script("send", supportAnswer({"u1", "u2"}));
        world.controller->sendQuickReply(QStringLiteral(" پخش نمی‌شود "));
        world.clock.advance(0);
        // The chip's text is sent trimmed, in one call together with the path of the cached copy.
        QCOMPARE(world.repository->calls.last(), "image پخش نمی‌شود " + pending);
        QVERIFY(world.controller->pendingImagePath().isEmpty());
        // A picture sent with text still counts as a question for the AI.
        QVERIFY(world.controller->showTypingIndicator());

        // An image alone asks for no AI reply.
        world.clock.advance(SupportPageController::aiReplyDelayMs);
        // No "generate" answer is scripted, so the request gets an empty success at once and the
        // indicator goes off. It has to be off here for the last check to mean anything.
        QVERIFY(!world.controller->showTypingIndicator());
        runTask(world.controller->_pickImage(false));
        QVERIFY(!world.controller->pendingImagePath().isEmpty());
        world.repository->script("send", supportAnswer({"u1", "u2", "u3"}));
        runTask(world.controller->sendMessageTask());
        // The repository logs "-" when no text was passed, so this is a picture alone.
        QVERIFY2(world.repository->calls.last().startsWith("image - "), qPrintable(world.repository->calls.join(" / ")));
        QVERIFY(!world.controller->showTypingIndicator());
        // The router is shared by the whole process, so the page pushed above is removed again.
        Router::instance().resetForTest();
    }

    // Legacy mode: no channel, no poll, no AI reply.
    void legacyMode()
    {
        SupportChatWorld world(false);
        world.open({"u1", "g2"});
        // Legacy answers already run newest first and are shown in the order they come, not
        // reversed as in v2.
        QCOMPARE(world.ids(), (QStringList{"u1", "g2"}));
        QVERIFY(!world.controller->isPolling());
        QVERIFY(!world.controller->socketClient());
        world.repository->script("send", supportAnswer({"u3", "u1", "g2"}));
        world.type("سلام");
        runTask(world.controller->sendMessageTask());
        QVERIFY(!world.controller->showTypingIndicator());
        // 20 s covers both the 2 s reply delay and a 15 s poll, so a timer left running would show
        // up as an extra call.
        world.clock.advance(20000);
        QCOMPARE(world.repository->calls, (QStringList{"get 0 -", "send سلام"}));
    }
};

QTEST_MAIN(TestSupportChatController)
#include "tst_support_chat_controller.moc"
