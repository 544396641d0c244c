/*
 * Runs a title page controller, its comment controller and the feedback form against a local
 * sandbox server and checks what the user would see and what the server receives. Before each test
 * the stage starts a session, and a playback recorder and an overlay host go into the service
 * locator, where the code under test finds them. Tests open a page by tag, wait until it has
 * loaded, then run coroutine operations to completion or wait for a signal. Results are read from
 * the page's state, the last snack, the recorded tags and the sandbox's request log. The page runs
 * on the legacy server unless a test switches to v2 before opening it.
 */
#include "app/core/services/seams_player.h"
#include "app/features/feature_critism/criticism_page_controller.h"
#include "app/features/feature_detail_page/presentation/comment_controller.h"
#include "app/features/feature_detail_page/presentation/detail_page_actions.h"
#include "app/features/feature_detail_page/presentation/detail_page_controller.h"
#include "tests/support/test_services.h"
#include "tests/support/title_page_stage.h"
#include "toolkit/overlay_host.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

namespace {
const QString kViewedFilm = QStringLiteral("golnar-ink-letters");
const QString kSimilar = QStringLiteral("garden-of-paper-fish");
const QString kV2Film = QStringLiteral("niloufar-glass-clocks");
// Upper limit for the waits, not a delay: the QTRY macros return as soon as their condition holds.
constexpr int kViewWaitMs = 15000;

// Takes the launcher's place in the locator, noting each video's tag and finishing at once, so no
// player is opened.
class TagRecordingPlayback : public TitlePlayback
{
public:
    QStringList tags;
    QCoro::Task<> launch(Video video, std::optional<int>, std::optional<QList<EpisoidsData>>,
                         std::optional<QList<Eposiod>>) override
    {
        // A video without a tag is noted as an empty string, so the launch still counts as one
        // entry.
        tags << video.tag.value_or(QString());
        co_return;
    }
};

// Returns a pointer to the element rather than a copy, so the tests look the comment up again
// after an operation that may change the list. A comment with no id matches nothing, and an
// unknown id gives null.
const CommentDataModel *findComment(const DetailPageController &page, const QString &id)
{
    for (const CommentDataModel &c : page.comments()) {
        if (c.id == id)
            return &c;
    }
    return nullptr;
}
} // namespace

// The title page's views' operations against the sandbox: play reaches the
// launcher, a similar title opens in place and the way back restores the
// first, the comments load, post, like, reply and report in both server
// generations, and the feedback form's request.
class TestItTitleViews : public QObject
{
    Q_OBJECT

    TitlePageStage stage;
    // Bound to the stage's own member, so it has to be declared after stage: members are
    // initialised in declaration order.
    SandboxApi &api = stage.api();
    // Held here as well as in the locator, so a test can read the tags after the launch.
    std::shared_ptr<TagRecordingPlayback> playback;
    std::shared_ptr<OverlayHost> overlay;

    // A missing property reads as an empty string, so a comparison with an expected text fails
    // cleanly when no snack was shown.
    QString snackTitle() const { return overlay->snackProperties().value(QStringLiteral("title")).toString(); }
    QString snackMessage() const { return overlay->snackProperties().value(QStringLiteral("message")).toString(); }

private Q_SLOTS:
    // A failed check here makes Qt Test skip all the test functions, so a sandbox that did not
    // start is reported once with its own error.
    void initTestCase() { QVERIFY2(api.sandbox().isRunning(), qPrintable(api.sandbox().error())); }
    // Runs before each test function and each data row, which therefore starts with no recorded
    // tags and a fresh overlay.
    void init()
    {
        stage.start(QStringLiteral("ut_demo"));
        playback = putSeam<TitlePlayback>(std::make_shared<TagRecordingPlayback>());
        overlay = std::make_shared<OverlayHost>();
        locator().put<OverlayHost>(overlay);
    }
    void cleanup()
    {
        stage.stop();
        playback.reset();
        overlay.reset();
    }

    void playReachesTheLauncher()
    {
        auto page = stage.open(kViewedFilm);
        // Loading is asynchronous. Waiting for its end and then checking the status separately
        // tells a slow page from one that ended in an error.
        QTRY_VERIFY_WITH_TIMEOUT(TitlePageStage::loaded(*page), kViewWaitMs);
        QCOMPARE(page->status(), PageStatus::success);
        DetailPageActions actions;
        actions.setController(page.get());
        runTask(actions.play());
        // Comparing the whole list also proves that play launched exactly once.
        QCOMPARE(playback->tags, QStringList{kViewedFilm});
    }

    void similarTitleOpensInPlace()
    {
        auto page = stage.open(kViewedFilm);
        QTRY_VERIFY_WITH_TIMEOUT(TitlePageStage::loaded(*page), kViewWaitMs);
        QVERIFY(!page->canGoBack());
        page->openTitleInPlace(kSimilar, QStringLiteral("posters/garden-of-paper-fish.jpg"));
        // Wait for the tag first: the status is still success from the first title, so waiting on
        // it alone could pass before the switch has begun.
        QTRY_COMPARE_WITH_TIMEOUT(page->tagText(), kSimilar, kViewWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(page->status() == PageStatus::success, kViewWaitMs);
        QVERIFY(page->canGoBack());
        // Going back needs no wait, as the first title's tag is expected to be back as soon as the
        // call returns.
        QVERIFY(page->showPreviousTitle());
        QCOMPARE(page->tagText(), kViewedFilm);
        QCOMPARE(snackMessage(), DetailPageController::previousTitleMessage());
        // The first title of the page: no step further back.
        QVERIFY(!page->canGoBack());
    }

    // The steps build on one another in one sandbox session: the final count of 7 is the 6
    // comments loaded first plus the one posted at the end.
    void legacyComments()
    {
        auto page = stage.open(kViewedFilm);
        QTRY_VERIFY_WITH_TIMEOUT(TitlePageStage::loaded(*page), kViewWaitMs);
        runTask(page->loadCommentsOnce());
        QCOMPARE(page->comments().size(), 6);

        // A like updates the count from the answer.
        CommmentController *comments = page->commentController();
        runTask(comments->likeComment(QStringLiteral("702"), page.get()));
        // The like count is optional text, hence the comparison with "5" and not with a number.
        QCOMPARE(findComment(*page, QStringLiteral("702"))->total_likes, std::optional<QString>(QStringLiteral("5")));

        // A reply appears and is reported once the server accepted it.
        QSignalSpy answered(comments, &CommmentController::replyAnswered);
        // This call gives no task to wait on, so its end is seen through replyAnswered, whose
        // second argument tells whether the server accepted the reply.
        comments->requestReply(QStringLiteral("702"), QStringLiteral("موافقم"), page.get());
        QTRY_COMPARE_WITH_TIMEOUT(answered.size(), 1, kViewWaitMs);
        QVERIFY(answered.first().at(1).toBool());
        QCOMPARE(snackMessage(), CommmentController::replySuccessMessage());
        const CommentDataModel *replied = findComment(*page, QStringLiteral("702"));
        // The null and presence checks come first because && stops at the first false one, before
        // the reply list is read.
        QVERIFY(replied && replied->replies && replied->replies->size() == 1);

        // A report.
        runTask(comments->reportSpoiler(QStringLiteral("703"), QStringLiteral("other")));
        QCOMPARE(snackTitle(), QStringLiteral("گزارش شد"));

        // A new comment posts and the list is fetched again.
        QSignalSpy posted(page.get(), &DetailPageController::commentPosted);
        runTask(page->addComment(QStringLiteral("نظر تازه")));
        QCOMPARE(posted.size(), 1);
        // The earlier reply sits inside comment 702 and adds nothing here: 6 + 1 = 7.
        QCOMPARE(page->comments().size(), 7);
    }

    // In v2 a reply without a chosen profile is refused and said so.
    void v2CommentsAndRefusedReply()
    {
        // The generation and the session are set before the page opens, so its first load already
        // uses them.
        stage.useLegacy(false);
        api.signIn(std::nullopt);
        auto page = stage.open(kV2Film);
        QTRY_VERIFY_WITH_TIMEOUT(TitlePageStage::loaded(*page), kViewWaitMs);
        runTask(page->loadCommentsOnce());
        // Must hold before first() is called below, which is not allowed on an empty list.
        QVERIFY(!page->comments().isEmpty());
        const QString id = page->comments().first().id.value_or(QString());
        CommmentController *comments = page->commentController();
        QSignalSpy answered(comments, &CommmentController::replyAnswered);
        comments->requestReply(id, QStringLiteral("پاسخ"), page.get());
        QTRY_COMPARE_WITH_TIMEOUT(answered.size(), 1, kViewWaitMs);
        // A refusal emits the same signal as an acceptance, with false as its second argument, so
        // a listener is not left waiting.
        QVERIFY(!answered.first().at(1).toBool());
        QCOMPARE(snackTitle(), QStringLiteral("خطا"));
    }

    void v2CommentsWithProfile()
    {
        stage.useLegacy(false);
        api.signIn("pf_1001");
        auto page = stage.open(kV2Film);
        QTRY_VERIFY_WITH_TIMEOUT(TitlePageStage::loaded(*page), kViewWaitMs);
        runTask(page->loadCommentsOnce());
        // Counted before the reply, which must not change the number of top-level comments; only
        // the comment added at the end may, giving before + 1.
        const int before = int(page->comments().size());
        QVERIFY(before > 0);
        const QString id = page->comments().first().id.value_or(QString());
        CommmentController *comments = page->commentController();
        QSignalSpy answered(comments, &CommmentController::replyAnswered);
        comments->requestReply(id, QStringLiteral("پاسخ تازه"), page.get());
        QTRY_COMPARE_WITH_TIMEOUT(answered.size(), 1, kViewWaitMs);
        QVERIFY(answered.first().at(1).toBool());
        runTask(comments->reportSpoiler(id, QStringLiteral("spoiler")));
        QCOMPARE(snackTitle(), QStringLiteral("گزارش شد"));
        runTask(page->addComment(QStringLiteral("نظر تازه در نسخه دو")));
        QCOMPARE(int(page->comments().size()), before + 1);
    }

    // The feedback form's request: POST with the query in order and no
    // body; only an answer beginning with "success" closes the form.
    void feedback_data()
    {
        // The third row holds the word but does not begin with it, which separates a prefix test
        // from a plain search.
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("success") << "success" << true;
        QTest::newRow("success and more") << "success: saved" << true;
        QTest::newRow("success later") << "ok success" << false;
    }
    void feedback()
    {
        QFETCH(QString, answer);
        QFETCH(bool, accepted);
        // Sets the text the sandbox's feedback script will answer with for this row.
        stage.sandbox().control(QStringLiteral("POST"), QStringLiteral("legacy-title/criticism"),
                          QJsonObject{{QStringLiteral("answer"), answer}});
        CriticismPageController form;
        QSignalSpy closing(&form, &CriticismPageController::accepted);
        // The text has outer blanks, an ampersand and a plus. Sent raw, the ampersand would start
        // a new parameter and the plus could be read as a blank.
        QCOMPARE(runTask(form.submit(QStringLiteral("  خوب & بد + "))), accepted);
        QCOMPARE(closing.size(), accepted ? 1 : 0);
        const QJsonObject request = api.onlyRequest(QStringLiteral("/v10/orvanta/criticism_reciver.php"));
        QCOMPARE(request.value(QStringLiteral("method")).toString(), QStringLiteral("POST"));
        const QString target = request.value(QStringLiteral("target")).toString();
        // Each [^&]+ stops at the next separator, so an unescaped ampersand in the text would
        // break the match. The final $ makes market the last parameter.
        QVERIFY2(QRegularExpression(QStringLiteral("criticism_reciver\\.php\\?critcism_type=0&critcism_text=[^&]+&version=[^&]+&market=desktop$"))
                     .match(target).hasMatch(), qPrintable(target));
        // The decoded value equals the typed text, outer blanks included, so the form does not
        // trim it.
        QCOMPARE(request.value(QStringLiteral("query")).toObject().value(QStringLiteral("critcism_text")).toString(),
                 QStringLiteral("  خوب & بد + "));
    }

    // Empty text is turned down before any request is made, and the user is told through the
    // overlay found in the locator.
    void emptyFeedbackSendsNothing()
    {
        CriticismPageController form;
        QVERIFY(!runTask(form.submit(QString())));
        QCOMPARE(snackMessage(), QStringLiteral("لطفا چیزی بنویسید"));
        QCOMPARE(api.requests(QStringLiteral("/v10/orvanta/criticism_reciver.php")).size(), 0);
    }
};

// The .moc include below is needed because a Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestItTitleViews)
#include "tst_it_title_views.moc"
