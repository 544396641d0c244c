/*
 * Tests what the assistant's screens decide to show and where they lead, by driving their
 * controllers without any QML. A fresh AiWorld before each run supplies quota, usage and chat
 * answers, which a test sets up before the controller that reads them. Navigation goes through the
 * shared Router, whose state outlives a test, so tests that navigate begin with offAll to reach a
 * known route. Effects are then read back from the current route's arguments, the last snack, the
 * message model and the number of chat requests sent.
 */
#include "app/core/routes/app_routes.h"
#include "app/features/feature_ai_assistant/presentation/ai_assistant_page_controller.h"
#include "app/features/feature_ai_assistant/presentation/ai_bubble_content.h"
#include "app/features/feature_ai_assistant/presentation/ai_chat_page_controller.h"
#include "tests/features/feature_ai_assistant/ai_world.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_dialog_presenter.h"

#include <QTest>

namespace {
// The parts a bubble draws, as "name" or "name:<rows>".
QStringList partsOf(const AiBubbleContent &b)
{
    // Parts are added in a fixed sequence that the expected lists must follow, since QStringList
    // comparison is sensitive to order.
    QStringList parts;
    if (b.waiting())
        parts << "waiting";
    if (!b.header().isEmpty())
        parts << "header:" + b.header();
    // A waiting bubble may report typing as well; the guard lists it as "waiting" alone.
    if (!b.waiting() && b.showTyping())
        parts << "typing";
    if (b.showFooterIcons())
        parts << "footerIcons";
    // Pairs each block's visibility flag with its row model. The count is listed for visible
    // blocks only, so a hidden block that still holds rows leaves no trace, while a visible empty
    // one reads "movieRows:0".
    const QList<QPair<QString, QPair<bool, MapListModel *>>> blocks = {
        {"images", {b.showImages(), b.images()}},
        {"selectedMovies", {b.showSelectedMovies(), b.selectedMovies()}},
        {"recommendations", {b.showRecommendations(), b.recommendations()}},
        {"nextAnswers", {b.showNextAnswers(), b.nextAnswers()}},
        {"movieRows", {b.showMovieRows(), b.movieRows()}},
    };
    for (const auto &block : blocks) {
        if (block.second.first)
            parts << QStringLiteral("%1:%2").arg(block.first).arg(block.second.second->count());
    }
    if (b.showBuyTokens())
        parts << "buyTokens";
    if (b.showUpgrade())
        parts << "upgrade";
    return parts;
}

// Reads the arguments of the route on top. With no route, or arguments of another type, it gives
// default arguments, so an empty initial message alone does not prove that the chat was opened.
AiChatPageArguments chatArguments()
{
    const RouteEntry *current = Router::instance().current();
    return current ? current->arguments.value<AiChatPageArguments>() : AiChatPageArguments();
}
} // namespace

// The assistant's screens as their controllers decide them: the message
// bubble's parts and times, the landing page's ways into the chat, and the
// chat page's regions.
class TestAiScreens : public QObject
{
    Q_OBJECT

    std::unique_ptr<AiWorld> world;

private Q_SLOTS:
    // Routes are registered once, since the Router is a singleton shared by the tests below.
    void initTestCase() { registerAppRoutes(Router::instance()); }
    // Runs before every data row too, so requests counted in one row cannot leak into the next.
    void init() { world = std::make_unique<AiWorld>(); }
    // Dropping the world here destroys it before init builds the next. Leaving that to the
    // assignment would construct the new world while the old one still existed.
    void cleanup() { world.reset(); }

    void formatTime_data()
    {
        QTest::addColumn<qint64>("ageSeconds");
        QTest::addColumn<QString>("label");
        QTest::newRow("30 s") << qint64(30) << "همین الان";
        // 3599 seconds, one short of an hour: minutes are rounded down, not to the nearest.
        QTest::newRow("59 min") << qint64(59 * 60 + 59) << "59 دقیقه پیش";
        QTest::newRow("3 h") << qint64(3 * 3600 + 10) << "3 ساعت پیش";
        // Beyond a day the label is the clock time of the stamp: 25 hours before 12:00 is 11:00 on
        // the previous day.
        QTest::newRow("25 h") << qint64(25 * 3600) << "11:00";
        // A negative age puts the stamp ten minutes ahead of now, which must read as "just now"
        // and not as a negative count.
        QTest::newRow("in the future") << qint64(-600) << "همین الان";
    }
    void formatTime()
    {
        QFETCH(qint64, ageSeconds);
        QFETCH(QString, label);
        // Noon is fixed because the 25-hour row depends on it. The bubble is given no time of its
        // own to compare with, so its label has to follow this clock as well.
        FakeClock clock(QDateTime(QDate(2025, 3, 21), QTime(12, 0)));
        const QDateTime stamp = clock.now().addSecs(-ageSeconds);
        QCOMPARE(AiBubbleContent::_formatTime(stamp, clock.now()), label);
        AiBubbleContent bubble;
        bubble.setTimestamp(stamp);
        QCOMPARE(bubble.timeLabel(), label);
    }

    // Each row describes one message as a bubble receives it, followed by the parts expected to be
    // visible.
    void bubbleParts_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("isUser");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QVariantMap>("metadata");
        QTest::addColumn<QStringList>("parts");
        // Three entries but two usable cards: the string in the middle is skipped, hence
        // "recommendations:2" further down.
        const QVariantList cards{QVariantMap{{"tag", "a"}, {"title", "الف"}}, "not a card", QVariantMap{{"slug", "b"}}};
        QTest::newRow("waiting, whatever it holds")
            << "loading" << false << "متن" << QVariantMap{{"data", cards}, {"action", "credit_purchase_required"}}
            << QStringList{"waiting"};
        // While the content is empty, cards and suggested answers are held back even though the
        // metadata already has them.
        QTest::newRow("empty answer: typing only")
            << "movieRecommendation" << false << "" << QVariantMap{{"data", cards}, {"next_answer", QVariantList{"x"}}}
            << QStringList{"header:دستیار هوشمند", "typing"};
        // The action decides the buttons: running out of credit offers both buying and upgrading,
        // a missing subscription only the upgrade, and an unknown action neither.
        QTest::newRow("credit notice") << "error" << false << "تمام شد" << QVariantMap{{"action", "credit_purchase_required"}}
                                       << QStringList{"header:خطا", "footerIcons", "buyTokens", "upgrade"};
        QTest::newRow("subscription notice") << "error" << false << "اشتراک" << QVariantMap{{"action", "subscription_required"}}
                                             << QStringList{"header:خطا", "footerIcons", "upgrade"};
        QTest::newRow("another action") << "error" << false << "x" << QVariantMap{{"action", "retry"}}
                                        << QStringList{"header:خطا", "footerIcons"};
        // The number 3 is dropped from the movies but the empty map stays, giving two rows. The
        // same titles feed both the selection and the movie rows, and a user's bubble has no
        // header or footer icons.
        QTest::newRow("user with titles and images")
            << "text" << true << "این‌ها" << QVariantMap{{"images", QVariantList{"/tmp/a.jpg"}}, {"movies", QVariantList{QVariantMap{{"title", "الف"}}, 3, QVariantMap{}}}}
            << QStringList{"images:1", "selectedMovies:2", "movieRows:2"};
        // Presence and emptiness differ for movies: an empty list still shows the movie rows block
        // with nothing in it, while the images and selection blocks disappear.
        QTest::newRow("empty lists: the divider alone")
            << "text" << true << "x" << QVariantMap{{"images", QVariantList()}, {"movies", QVariantList()}}
            << QStringList{"movieRows:0"};
        // Of three suggested answers the null is left out and the number 5 is kept, so two chips
        // remain.
        QTest::newRow("answer with cards and chips")
            << "movieRecommendation" << false << "پاسخ" << QVariantMap{{"data", cards}, {"next_answer", QVariantList{"بیشتر", 5, QVariant::fromValue(nullptr)}}}
            << QStringList{"header:دستیار هوشمند", "footerIcons", "recommendations:2", "nextAnswers:2"};
        QTest::newRow("answer with empty lists")
            << "movieRecommendation" << false << "پاسخ" << QVariantMap{{"data", QVariantList()}, {"next_answer", QVariantList()}}
            << QStringList{"header:دستیار هوشمند", "footerIcons"};
        // Values of the wrong type are treated as absent, so bad metadata costs a block but not
        // the bubble.
        QTest::newRow("entries that are not lists")
            << "text" << true << "x" << QVariantMap{{"images", "a.jpg"}, {"movies", "y"}, {"data", 3}} << QStringList{};
    }
    void bubbleParts()
    {
        QFETCH(QString, type);
        QFETCH(bool, isUser);
        QFETCH(QString, content);
        QFETCH(QVariantMap, metadata);
        QFETCH(QStringList, parts);
        AiBubbleContent bubble;
        bubble.setType(type);
        bubble.setIsUser(isUser);
        bubble.setContent(content);
        bubble.setMetadata(metadata);
        QCOMPARE(partsOf(bubble), parts);
    }

    // A card: poster by slug, else tag; rating with one decimal, shown only
    // for a number; a tap opens the title by its tag, and nothing without.
    void recommendationCards()
    {
        AiBubbleContent bubble;
        bubble.setContent(QStringLiteral("پاسخ"));
        // Three cards cover the fallbacks: a full one with a numeric rating, one with just a tag
        // and a rating in text, and one with a slug but no tag.
        bubble.setMetadata({{"data", QVariantList{
            QVariantMap{{"tag", "niloufar"}, {"slug", "niloufar"}, {"title", "نیلوفر"}, {"imdb", 7}, {"type", "video"},
                        {"hero", "نیلوفر"}, {"commonTag", "mv_101"}, {"thumbnail_1x", "https://img.test/n.jpg"}},
            QVariantMap{{"tag", "mv_105"}, {"imdb", "8.14"}},
            QVariantMap{{"slug", "no-tag"}, {"imdb", "بالا"}, {"desc", "چرا"}},
        }}});
        const QList<QVariantMap> rows = bubble.recommendations()->rows();
        // A supplied thumbnail wins over the address that could be built from the slug.
        QCOMPARE(rows.at(0).value("posterUrl").toString(), QStringLiteral("https://img.test/n.jpg"));
        QCOMPARE(rows.at(0).value("rating").toString(), QStringLiteral("7.0"));
        QVERIFY(rows.at(1).value("posterUrl").toString().endsWith("/files/image/videos/300/mv_105.jpg"));
        // The text "8.14" is read as a number and cut to one decimal, "8.1"; the integer 7 above
        // gains one, "7.0".
        QCOMPARE(rows.at(1).value("rating").toString(), QStringLiteral("8.1"));
        QCOMPARE(rows.at(1).value("title").toString(), QStringLiteral("نامشخص"));
        QVERIFY(rows.at(2).value("posterUrl").toString().endsWith("/files/image/videos/300/no-tag.jpg"));
        // A rating that is not a number yields an empty string, so no rating is drawn.
        QCOMPARE(rows.at(2).value("rating").toString(), QString());
        QCOMPARE(rows.at(2).value("desc").toString(), QStringLiteral("چرا"));

        Router::instance().offAll(AppRoutes::ai);
        // The card without a tag is tried first, while the route is still the assistant's; after a
        // successful tap an ignored one could not be told apart this way.
        bubble.openRecommendation(2);
        QCOMPARE(Router::instance().currentRoute(), AppRoutes::ai);
        bubble.openRecommendation(0);
        QCOMPARE(Router::instance().currentRoute(), QStringLiteral("/detail/niloufar"));
        // The detail page receives a plain map, in which the poster travels as "pic".
        const QVariantMap arguments = Router::instance().current()->arguments.toMap();
        QCOMPARE(arguments.value("commonTag").toString(), QStringLiteral("mv_101"));
        QCOMPARE(arguments.value("pic").toString(), QStringLiteral("https://img.test/n.jpg"));
    }

    // The landing page registers one controller, tied to its route, and
    // reuses it while it is there.
    void oneControllerPerRoute()
    {
        world->serveUsage(10, 100);
        Router::instance().offAll(AppRoutes::home);
        Router::instance().toNamed(AppRoutes::ai);
        // Both pages are created while the assistant's route is on top, so the second finds the
        // controller that the first registered.
        AiAssistantPageController first;
        AiAssistantPageController second;
        QVERIFY(first.assistant());
        QCOMPARE(second.assistant(), first.assistant());
        // A permanent registration would outlive the route, and the disposal checked below would
        // not happen.
        QVERIFY(!ControllerRegistry::instance().isPermanent<AiAssistantController>());
        // A QPointer turns null when its object is destroyed, so it can be tested after the route
        // is gone where a raw pointer would dangle.
        QPointer<AiAssistantController> assistant = first.assistant();
        Router::instance().back();
        // Events are processed while waiting, so a deletion that is deferred to the event loop
        // still counts.
        QTRY_VERIFY(!assistant);
    }

    // A feature tile opens the chat while the quota allows; otherwise a
    // snack and the packages (used up) or the plans (none in the plan).
    void openFeature_data()
    {
        // The limit is what tells the cases apart, as remaining is 0 in all three rows: -1 means
        // unlimited, 0 means no tokens in the plan, and 50 means an allowance that is used up.
        QTest::addColumn<int>("remaining");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("snack");
        QTest::newRow("unlimited") << 0 << -1 << "/AiChatPage" << "";
        QTest::newRow("used up") << 0 << 50 << "/credit-purchase"
                                 << "توکن تمام شد: سهمیه توکن دستیار تمام شده. برای ادامه توکن بخرید یا اشتراک را ارتقا دهید.";
        QTest::newRow("not in the plan") << 0 << 0 << "/plans"
                                         << "توکن تمام شد: پلن فعلی شامل توکن دستیار نیست. اشتراک را ارتقا دهید یا توکن بخرید.";
    }
    void openFeature()
    {
        QFETCH(int, remaining);
        QFETCH(int, limit);
        QFETCH(QString, route);
        QFETCH(QString, snack);
        // The quota is stored before the page exists, and openFeature navigates at once, so the
        // route can be compared without waiting.
        world->storeQuota(remaining, limit);
        Router::instance().offAll(AppRoutes::ai);
        AiAssistantPageController page;
        page.openFeature(AiFeatureType::similarMovies);
        QCOMPARE(Router::instance().currentRoute(), route);
        QCOMPARE(world->snack(), snack);
        // The other two destinations carry no chat arguments to check.
        if (route == QLatin1String("/AiChatPage")) {
            QCOMPARE(chatArguments().initialMessage, QStringLiteral("می‌خوام فیلم‌های مشابه به یه فیلم خاص پیدا کنم"));
            QCOMPARE(chatArguments().featureType, QStringLiteral("similarMovies"));
            QCOMPARE(Router::instance().current()->transition, RouteEntry::Transition::slide);
        }
    }

    // The prompt tiles and the start button open the chat whatever the
    // quota; the count line keeps the length the page was built with.
    void promptTilesAndHistory()
    {
        // The same quota that sends a feature tile to the plans; the tiles below must open the
        // chat regardless.
        world->storeQuota(0, 0);
        Router::instance().offAll(AppRoutes::ai);
        AiAssistantPageController page;
        QCOMPARE(page.timeEntries().size(), 10);
        QCOMPARE(page.timeEntries().first(), QStringLiteral("30 دقیقه"));
        // The index counts from zero, so 9 is the last of the ten entries, 300 minutes.
        page.openTimeEntry(9);
        QCOMPARE(chatArguments().initialMessage, QStringLiteral("بر اساس زمان 300 دقیقه فیلم پیشنهاد بده"));
        QVERIFY(!chatArguments().featureType);
        page.openTaste();
        QCOMPARE(chatArguments().initialMessage, AiAssistantPageController::tasteMessage);
        page.startChat();
        // Opening the chat again replaces the arguments on top: the taste message of the previous
        // step must not carry over.
        QVERIFY(!chatArguments().initialMessage);

        QCOMPARE(page.messageCountText(), QStringLiteral("1 پیام"));
        page.assistant()->clearChat();
        page.assistant()->clearChat();
        page.clearHistory();
        QCOMPARE(world->snack(), QStringLiteral("تاریخچه پاک شد: تمام پیام‌ها حذف شدند"));
        QCOMPARE(page.messageCountText(), QStringLiteral("1 پیام"));
    }

    // The chat page's first message: after the quota, once, with its
    // feature type; a blank one sends nothing.
    void firstMessage_data()
    {
        // The second column is the number of chat requests expected, even though the page is
        // started twice.
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("chats");
        QTest::newRow("with a feature") << "سلام" << 1;
        QTest::newRow("spaces only") << "   " << 0;
    }
    void firstMessage()
    {
        QFETCH(QString, message);
        QFETCH(int, chats);
        world->serveUsage(10, 100);
        world->streamEvents({doneEvent("پاسخ")});
        Router::instance().offAll(AppRoutes::ai);
        // Pushed directly so that the route carries a message and feature type chosen by the row.
        Router::instance().push("AiChatPage", "AiChatPage",
                                QVariant::fromValue(AiChatPageArguments{message, QStringLiteral("moodBasedSearch")}));
        AiChatPageController page;
        // The controller takes the first message from this entry, so it must be set before _start.
        page.setPage(Router::instance().currentEntry());
        runTask(page._start());
        // The second start must not repeat the message; the request count below would be 2 if it
        // did.
        runTask(page._start());
        QTRY_VERIFY(!page.assistant()->isSending());
        QCOMPARE(world->count("/api/ai/chat/stream"), chats);
        // The guard keeps first() from being called on an empty list in the row that sends
        // nothing.
        if (chats)
            QCOMPARE(world->chats().first().value("feature_type").toString(), QStringLiteral("moodBasedSearch"));
    }

    // The prompts show while only the welcome is there; a blocked send's
    // notice is a second message too.
    void promptsAndBottomArea()
    {
        world->serveUsage(0, 0);
        Router::instance().offAll(AppRoutes::ai);
        AiChatPageController page;
        // The served figures reach the controller through a refresh, so each change of usage below
        // is followed by one before anything is checked.
        runTask(page.assistant()->refreshQuota());
        QVERIFY(page.showPrompts());
        QCOMPARE(page.prompts()->count(), 4);
        QVERIFY(!page.showComposer());
        // Buying tokens is not offered in the panel when the plan has none; the explanatory text
        // stands in its place.
        QVERIFY(!page.panelShowsBuyTokens());
        QCOMPARE(page.panelMessage(), AiChatPageController::notInPlanPanelText);
        // With no quota the suggestion is refused before any request, but its notice joins the
        // welcome, which hides the prompts. The pending index must return to -1 on this path too.
        runTask(page._sendSuggestion(0));
        QVERIFY(!page.showPrompts());
        QCOMPARE(page.pendingSuggestionIndex(), -1);
        page.assistant()->clearChat();
        QVERIFY(page.showPrompts());

        // A used-up allowance reverses the panel: the buy button shows and the text is empty.
        world->serveUsage(0, 50);
        runTask(page.assistant()->refreshQuota());
        QVERIFY(page.panelShowsBuyTokens());
        QCOMPARE(page.panelMessage(), QString());
        // Unlimited is recognised by the limit of -1, so the remaining 0 neither hides the
        // composer nor raises the low banner.
        world->serveUsage(0, -1);
        runTask(page.assistant()->refreshQuota());
        QVERIFY(page.showComposer());
        QVERIFY(!page.showLowBanner());
        // 4 left of 100 is low but not exhausted, which is the case the banner is for.
        world->serveUsage(4, 100);
        runTask(page.assistant()->refreshQuota());
        QVERIFY(page.showLowBanner());
        // Covers the whole test, including the blocked suggestion: nothing was sent to the chat
        // service.
        QCOMPARE(world->count("/api/ai/chat/stream"), 0);
    }

    // The clear dialog: cancelling or dismissing changes nothing; confirming
    // leaves the welcome alone, with the prompts back and the strip gone.
    void clearDialog_data()
    {
        QTest::addColumn<QVariant>("answer");
        QTest::addColumn<bool>("cleared");
        QTest::newRow("cancel") << QVariant(false) << false;
        // Closing the dialog without choosing returns an invalid variant, which must count as a
        // refusal.
        QTest::newRow("dismissed") << QVariant() << false;
        QTest::newRow("confirm") << QVariant(true) << true;
    }
    void clearDialog()
    {
        QFETCH(QVariant, answer);
        QFETCH(bool, cleared);
        // The fake presenter has to be in place before the dialog is requested; it records what
        // was shown and replies with the row's answer.
        auto dialogs = putSeam<DialogPresenter>(std::make_shared<FakeDialogPresenter>());
        dialogs->answer = answer;
        world->serveUsage(10, 100);
        world->streamEvents({doneEvent("پاسخ")});
        Router::instance().offAll(AppRoutes::ai);
        AiChatPageController page;
        // Running the send to its end leaves three messages: the welcome, the question and the
        // answer. That is the 3 expected when nothing is cleared.
        runTask(page.assistant()->sendMessage(QStringLiteral("سلام")));
        page.assistant()->setSelectedMovies({{{"id", "mv_101"}}});
        QVERIFY(page.showSelection() && !page.showPrompts());
        runTask(page._confirmClearChat());
        QCOMPARE(dialogs->shown.size(), 1);
        QCOMPARE(dialogs->shown.first().dialog, QStringLiteral("AiClearChatDialog"));
        QCOMPARE(page.assistant()->messages()->count(), cleared ? 1 : 3);
        QCOMPARE(page.showPrompts(), cleared);
        QCOMPARE(page.showSelection(), !cleared);
    }

    // The composer: blank sends nothing; while an answer comes the text is
    // taken (and the field emptied) but nothing more is sent.
    void composer()
    {
        // The answer below is held back by 100 on this clock, so the test decides when it arrives
        // and can act while it is pending.
        FakeClock clock;
        world->serveUsage(10, 100);
        world->transport->on("POST", "/api/ai/chat/stream", FakeAnswer::chunked({AiWorld::sse({doneEvent("پاسخ")})}, 100));
        Router::instance().offAll(AppRoutes::ai);
        AiChatPageController page;
        QVERIFY(!page._sendMessage(QStringLiteral("  ")));
        // The result says whether the text was taken from the field, not whether it was sent; the
        // second message below also returns true.
        QVERIFY(page._sendMessage(QStringLiteral(" اول ")));
        QTRY_COMPARE(page.statusText(), AiChatPageController::typingText);
        // Waits until the first request has gone out, so the next send is certain to meet an
        // answer in progress.
        QTRY_COMPARE(world->count("/api/ai/chat/stream"), 1);
        QVERIFY(page._sendMessage(QStringLiteral("دوم")));
        clock.advance(100);
        QTRY_COMPARE(page.statusText(), AiChatPageController::onlineText);
        // Checked after the answer has ended, so it also shows that the second message was not
        // queued for later.
        QCOMPARE(world->count("/api/ai/chat/stream"), 1);
        // The surrounding spaces of " اول " are trimmed before sending.
        QCOMPARE(world->chats().first().value("message").toString(), QStringLiteral("اول"));
    }
};

QTEST_GUILESS_MAIN(TestAiScreens)
#include "tst_ai_screens.moc"
