/*
 * Checks how a title page's comment list reacts to loading, posting, liking, replying and spoiler
 * reports. Each test gets a fresh DetailFixture and overlay from init(), and most then open title
 * "a" with a known list through openWithComments(). The test scripts the next repository answer,
 * runs the operation and compares the list, the snack message and the recorded calls. An answer
 * has to be scripted before its operation starts, because the fake repository picks it at the
 * call; a Gate only delays its delivery.
 */
#include "tests/features/feature_detail_page/fake_video_detail.h"

#include "app/features/feature_detail_page/presentation/comment_controller.h"
#include "toolkit/overlay_host.h"

#include <QRegularExpression>
#include <QTest>

namespace {
// The starting state is fixed: not liked, disliked, 5 likes and 2 dislikes. Since the same id
// gives an equal comment, a test can build it again to show that a list entry was left untouched.
CommentDataModel comment(const QString &id, const QString &text = QString())
{
    CommentDataModel c;
    c.id = id;
    c.comment = text.isEmpty() ? QStringLiteral("نظر ") + id : text;
    c.user_liked = QStringLiteral("0");
    c.user_desliked = QStringLiteral("1");
    c.total_likes = QStringLiteral("5");
    c.total_un_likes = QStringLiteral("2");
    return c;
}

// One comment for each id, in the given order.
QList<CommentDataModel> comments(const QStringList &ids)
{
    QList<CommentDataModel> out;
    for (const QString &id : ids)
        out << comment(id);
    return out;
}

// A missing id becomes an empty string, so the result keeps one entry for each comment and a lost
// id shows up in the comparison.
QStringList idsOf(const QList<CommentDataModel> &list)
{
    QStringList ids;
    for (const CommentDataModel &c : list)
        ids << c.id.value_or(QString());
    return ids;
}

DataState<QList<CommentDataModel>> page(const QStringList &ids)
{
    return DataSuccess<QList<CommentDataModel>>{comments(ids)};
}

// Passing std::nullopt gives a successful answer that carries no data.
CommentLikesData likes(std::optional<CommendDataLiker> data)
{
    CommentLikesData answer;
    answer.status = QStringLiteral("success");
    answer.data = std::move(data);
    return answer;
}
} // namespace

// The list operations on the page controller and the one-comment
// operations of CommmentController, over a scripted repository.
class TestCommentOperations : public QObject
{
    Q_OBJECT

    std::unique_ptr<DetailFixture> f;
    // Holds the registry, route and repository setup that the page works on, so it has to outlive
    // `detail`.
    std::shared_ptr<OverlayHost> overlay;
    std::unique_ptr<DetailPageController> detail;

    QString snackTitle() const { return overlay->snackProperties().value(QStringLiteral("title")).toString(); }
    QString snackMessage() const { return overlay->snackProperties().value(QStringLiteral("message")).toString(); }

    // The page of title "a" with the comments `ids` loaded.
    void openWithComments(const QStringList &ids)
    {
        // The title is scripted before the page opens, since opening loads it at once. Comments
        // are fetched only by loadCommentsOnce(), so their answer can follow later. A test may
        // replace it afterwards to script a reload.
        f->answerTitle(titleRecord(QStringLiteral("a")));
        detail = f->openPage(QStringLiteral("a"));
        f->repository->commentsAnswer.only(page(ids));
        runTask(detail->loadCommentsOnce());
    }

private Q_SLOTS:
    void init()
    {
        // The fixture comes first: its constructor clears the registry, which would drop an
        // overlay registered earlier.
        f = std::make_unique<DetailFixture>();
        overlay = std::make_shared<OverlayHost>();
        locator().put<OverlayHost>(overlay);
    }
    void cleanup()
    {
        // The page is destroyed before the fixture, whose destructor clears the registry and
        // resets the router.
        detail.reset();
        f.reset();
        overlay.reset();
    }

    // The second call finds the comments already requested and sends nothing. The count of 1 also
    // shows that opening the page does not fetch comments by itself.
    void loadCommentsOnceAsksOnce()
    {
        openWithComments({"1", "2"});
        runTask(detail->loadCommentsOnce());
        QCOMPARE(f->repository->count(QStringLiteral("getComments")), 1);
        QCOMPARE(idsOf(detail->comments()), QStringList({"1", "2"}));
        QVERIFY(detail->commentsRequested());
        QVERIFY(detail->commentsLoaded());
        QVERIFY(!detail->commentsLoading());
    }

    // Of two overlapping requests only the later one's answer is applied,
    // also when the earlier one lands last.
    void overlappingFetchesKeepTheNewest()
    {
        f->answerTitle(titleRecord(QStringLiteral("a")));
        detail = f->openPage(QStringLiteral("a"));
        Gate slow;
        // The first call takes "old" and waits at the gate; the second takes "new" and completes
        // at once. The script drops an answer before it waits, so the held call does not block the
        // next one.
        f->repository->commentsAnswer.only(page({"old"}), slow).then(page({"new"}));
        // Started without waiting for it: runTask() here would wait for an answer that is released
        // only further down.
        startDetached(detail->fetchComments(QStringLiteral("a")));
        runTask(detail->fetchComments(QStringLiteral("a")));
        QCOMPARE(idsOf(detail->comments()), QStringList{"new"});
        slow.release();
        QCOMPARE(idsOf(detail->comments()), QStringList{"new"});
        QVERIFY(!detail->commentsLoading());
    }

    // The answer for "a" is released when the page already shows "b", so it must not fill the list
    // of "b". The requested and loaded flags are cleared too; if they stayed set,
    // loadCommentsOnce() would skip the comments of "b".
    void answerAfterATitleSwitchIsDropped()
    {
        f->answerTitle(titleRecord(QStringLiteral("a")));
        f->answerTitle(titleRecord(QStringLiteral("b")));
        detail = f->openPage(QStringLiteral("a"));
        Gate slow;
        f->repository->commentsAnswer.only(page({"of-a"}), slow);
        startDetached(detail->loadCommentsOnce());
        runTask(detail->openInPlace(QStringLiteral("b"), QString()));
        slow.release();
        QVERIFY(detail->comments().isEmpty());
        QVERIFY(!detail->commentsLoaded());
        QVERIFY(!detail->commentsRequested());
        QVERIFY(!detail->commentsLoading());
    }

    // An empty text returns before the repository is called. While the first post is held at the
    // gate the status is loading, and a second post is dropped rather than queued, so only the
    // first text is recorded.
    void addCommentIgnoresEmptyTextAndASecondPost()
    {
        openWithComments({"1"});
        runTask(detail->addComment(QString()));
        Gate slow;
        f->repository->addCommentAnswer.only(DataSuccess<QString>{QStringLiteral("Comment Added Successfully")}, slow);
        startDetached(detail->addComment(QStringLiteral("اول")));
        QCOMPARE(detail->commentSendStatus(), PageStatus::loading);
        runTask(detail->addComment(QStringLiteral("دوم")));
        QCOMPARE(f->repository->calls.filter(QStringLiteral("addComment")), QStringList{"addComment a اول"});
        slow.release();
        // Read right after release() with no event loop turn between, so the waiting post has to
        // finish inside that call.
        QCOMPARE(detail->commentSendStatus(), PageStatus::empty);
    }

    // A post keeps the list on screen until the fresh first page replaces
    // it; a failed reload or a failed post leaves it.
    void addCommentOutcomes_data()
    {
        QTest::addColumn<bool>("posted");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<bool>("reloaded");
        QTest::addColumn<QStringList>("list");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        // The new comment "9" shows up only through the reload, not by being added locally.
        QTest::newRow("posted") << true << "" << true << QStringList{"9", "1"} << "موفق" << "نظر شما ثبت شد";
        // The post itself succeeded, so the success message stays although the old list is kept.
        QTest::newRow("posted, reload failed") << true << "" << false << QStringList{"1"} << "موفق" << "نظر شما ثبت شد";
        QTest::newRow("refused") << false << "Error on adding comment" << false << QStringList{"1"} << "خطا"
                                 << "Error on adding comment";
        // An empty failure text is replaced by a fixed message.
        QTest::newRow("refused silently") << false << "" << false << QStringList{"1"} << "خطا" << "ثبت نظر انجام نشد";
    }
    void addCommentOutcomes()
    {
        QFETCH(bool, posted);
        QFETCH(QString, failure);
        QFETCH(bool, reloaded);
        QFETCH(QStringList, list);
        QFETCH(QString, title);
        QFETCH(QString, message);
        openWithComments({"1"});
        if (posted)
            f->repository->addCommentAnswer.only(DataSuccess<QString>{QStringLiteral("Comment Added Successfully")});
        else
            f->repository->addCommentAnswer.only(DataFailed(failure));
        // Replaces the answer used by openWithComments(), so it applies to the reload after the
        // post.
        if (reloaded)
            f->repository->commentsAnswer.only(page({"9", "1"}));
        else
            f->repository->commentsAnswer.only(DataFailed(QStringLiteral("Error on Internet Connection")));
        runTask(detail->addComment(QStringLiteral("نظر تازه & #1 + x=y")));
        QCOMPARE(idsOf(detail->comments()), list);
        QCOMPARE(snackTitle(), title);
        QCOMPARE(snackMessage(), message);
        // The send status returns to empty after a failure as well; left at loading, it would
        // block the next post.
        QCOMPARE(detail->commentSendStatus(), PageStatus::empty);
        // One request comes from opening the page and a second only follows an accepted post.
        QCOMPARE(f->repository->count(QStringLiteral("getComments")), posted ? 2 : 1);
    }

    // What a like or dislike answer writes into the matching comment.
    void likeAnswers_data()
    {
        QTest::addColumn<bool>("like");
        QTest::addColumn<std::optional<CommendDataLiker>>("data");
        QTest::addColumn<QStringList>("expected"); // liked, disliked, likes, dislikes
        // A count missing from the answer keeps the comment's old count, while a missing status is
        // written as "0". Starting from "0", "1", "5", "2", an answer with only user_like_status 1
        // gives "1", "0", "5", "2".
        CommendDataLiker full;
        full.likes = QStringLiteral("6");
        full.dislikes = QStringLiteral("2");
        full.user_like_status = 1;
        full.user_desklik_status = 0;
        CommendDataLiker withoutCounts;
        withoutCounts.user_like_status = 1;
        CommendDataLiker dislike;
        dislike.likes = QStringLiteral("5");
        dislike.dislikes = QStringLiteral("3");
        dislike.user_desklik_status = 1;
        QTest::newRow("like") << true << std::optional(full) << QStringList{"1", "0", "6", "2"};
        QTest::newRow("like without counts keeps them") << true << std::optional(withoutCounts)
                                                        << QStringList{"1", "0", "5", "2"};
        // Without data both flags are cleared, also the dislike that was set, and the counts stay
        // 5 and 2.
        QTest::newRow("like without data") << true << std::optional<CommendDataLiker>()
                                           << QStringList{"0", "0", "5", "2"};
        // The missing like status counts as 0, the dislike is set and its count goes from 2 to 3.
        QTest::newRow("dislike without like status") << false << std::optional(dislike)
                                                     << QStringList{"0", "1", "5", "3"};
    }
    void likeAnswers()
    {
        QFETCH(bool, like);
        QFETCH(std::optional<CommendDataLiker>, data);
        QFETCH(QStringList, expected);
        openWithComments({"1", "2"});
        const DataState<CommentLikesData> answer = DataSuccess<CommentLikesData>{likes(data)};
        CommmentController *comments = detail->commentController();
        if (like) {
            f->repository->likeAnswer.only(answer);
            runTask(comments->likeComment(QStringLiteral("1"), detail.get()));
        } else {
            f->repository->dislikeAnswer.only(answer);
            runTask(comments->dislikeComment(QStringLiteral("1"), detail.get()));
        }
        const CommentDataModel &c = detail->comments().first();
        QCOMPARE(QStringList({*c.user_liked, *c.user_desliked, *c.total_likes, *c.total_un_likes}), expected);
        // The second comment has to equal a newly built one, which shows that the answer was
        // written only to the comment with the matching id.
        QCOMPARE(detail->comments().at(1), comment(QStringLiteral("2")));
    }

    // The last argument marks the id as that of a reply. The request is still sent, but its answer
    // must not reach the comment list: here the ids are equal, and without the mark the comment
    // would get 40 likes.
    void aReplysLikeChangesNoComment()
    {
        openWithComments({"1"});
        CommendDataLiker data;
        data.likes = QStringLiteral("40");
        data.user_like_status = 1;
        f->repository->likeAnswer.only(DataSuccess<CommentLikesData>{likes(data)});
        // The reply happens to have the id of a comment.
        runTask(detail->commentController()->likeComment(QStringLiteral("1"), detail.get(), true));
        QCOMPARE(f->repository->count(QStringLiteral("likeComment")), 1);
        QCOMPARE(detail->comments().first(), comment(QStringLiteral("1")));
    }

    // The empty failure text is replaced by a fixed message, and the comment keeps its flags and
    // counts because nothing is written before a successful answer.
    void likeFailureIsShown()
    {
        openWithComments({"1"});
        f->repository->likeAnswer.only(DataFailed(QString()));
        runTask(detail->commentController()->likeComment(QStringLiteral("1"), detail.get()));
        QCOMPARE(snackTitle(), QStringLiteral("خطا"));
        QCOMPARE(snackMessage(), QStringLiteral("خطا در لایک"));
        QCOMPARE(detail->comments().first(), comment(QStringLiteral("1")));
    }

    // The caller learns whether the reply was taken; the replies come from
    // the answer.
    void replies()
    {
        openWithComments({"1", "2"});
        CommentRepliesDataModel reply;
        reply.id = QStringLiteral("r1");
        reply.reply_text = QStringLiteral("پاسخ");
        CommentReplies answer;
        answer.data = QList<CommentRepliesDataModel>{reply};
        f->repository->replyAnswer.only(DataSuccess<CommentReplies>{answer});
        CommmentController *comments = detail->commentController();
        QVERIFY(runTask(comments->replyToComment(QStringLiteral("1"), QStringLiteral("پاسخ"), detail.get())));
        // The replies go to comment "1" only; on comment "2" the optional stays unset.
        QCOMPARE(detail->comments().first().replies->size(), 1);
        QVERIFY(!detail->comments().at(1).replies);

        // A refused reply gives false and leaves the replies of comment "2" unset instead of
        // making them an empty list.
        f->repository->replyAnswer.only(DataFailed(QStringLiteral("error on internet connection x")));
        QVERIFY(!runTask(comments->replyToComment(QStringLiteral("2"), QStringLiteral("دوم"), detail.get())));
        QVERIFY(!detail->comments().at(1).replies);

        // Replies without data: an empty list.
        f->repository->repliesAnswer.only(DataSuccess<CommentReplies>{CommentReplies()});
        runTask(comments->loadReplies(QStringLiteral("1"), detail.get()));
        // The reply stored earlier is gone, and the optional holds an empty list, which is not the
        // same as being unset.
        QCOMPARE(detail->comments().first().replies, std::optional(QList<CommentRepliesDataModel>()));
    }

    // The outcome of a report is visible only in the snack message; a refusal shows the
    // repository's failure text as it is.
    void spoilerReport_data()
    {
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::newRow("reported") << true << "گزارش شد" << "با موفقیت ثبت شد\nسپاس از شما";
        QTest::newRow("refused") << false << "خطا" << "unknown error";
    }
    void spoilerReport()
    {
        QFETCH(bool, accepted);
        QFETCH(QString, title);
        QFETCH(QString, message);
        openWithComments({"1"});
        if (accepted)
            f->repository->spoilerAnswer.only(DataSuccess<CommentSpoilReport>{CommentSpoilReport()});
        else
            f->repository->spoilerAnswer.only(DataFailed(QStringLiteral("unknown error")));
        runTask(detail->commentController()->reportSpoiler(QStringLiteral("1"), QStringLiteral("لو داد")));
        QCOMPARE(snackTitle(), title);
        QCOMPARE(snackMessage(), message);
    }

    // The handlers do nothing without an id, and a dislike in v2 mode
    // (which has none) asks nothing.
    void handlers()
    {
        openWithComments({"1"});
        CommmentController *comments = detail->commentController();
        comments->requestLike(QString(), detail.get());
        comments->requestReply(QString(), QStringLiteral("x"), detail.get());
        // Switched on after the page was opened and loaded in legacy mode. The next fixture sets
        // the mode back to legacy.
        f->useV2(true);
        comments->requestDislike(QStringLiteral("1"), detail.get());
        // Lets queued work run first, so a request that a handler started late would still be
        // recorded before the check.
        settle();
        // The pattern is anchored to the start of each recorded call, so it matches the operation
        // name and not the arguments.
        QCOMPARE(f->repository->calls.filter(QRegularExpression("^(like|dislike|reply)")), QStringList());
    }
};

// Runs on a QCoreApplication, as these tests need no window system.
QTEST_GUILESS_MAIN(TestCommentOperations)
#include "tst_comment_operations.moc"
