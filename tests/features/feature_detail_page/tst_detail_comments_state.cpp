#include "tests/features/feature_detail_page/fake_video_detail.h"

#include "app/features/feature_detail_page/presentation/detail_comments_state.h"
#include "tests/support/fake_clock.h"

#include <QTest>

namespace {
CommentDataModel commentWith(const QString &id, const QString &totalReplied, const QString &userLiked = QStringLiteral("0"))
{
    CommentDataModel c;
    c.id = id;
    c.comment = QStringLiteral("نظر ") + id;
    c.total_replied = totalReplied;
    c.user_liked = userLiked;
    return c;
}
} // namespace

// The comments section's own state: the first-visibility load, the replies
// auto-load, the like marks and the replies control.
class TestDetailCommentsState : public QObject
{
    Q_OBJECT

    std::unique_ptr<DetailFixture> f;
    std::unique_ptr<FakeClock> clock;
    std::unique_ptr<DetailPageController> detail;

    void open(const QList<CommentDataModel> &comments)
    {
        f->answerTitle(titleRecord(QStringLiteral("a")));
        f->repository->commentsAnswer.only(DataSuccess<QList<CommentDataModel>>{comments});
        detail = f->openPage(QStringLiteral("a"));
    }

private Q_SLOTS:
    void init()
    {
        clock = std::make_unique<FakeClock>();
        f = std::make_unique<DetailFixture>();
    }
    void cleanup()
    {
        detail.reset();
        f.reset();
        clock.reset();
    }

    // The first visible report loads once; a hidden one does nothing; an
    // undefined fraction counts as visible; a new title re-arms the load.
    void firstVisibilityLoadsOnce()
    {
        open({commentWith(QStringLiteral("1"), QStringLiteral("0"))});
        DetailCommentsState state;
        state.setController(detail.get());
        state.setVideoTag(QStringLiteral("a"));
        state.visibilityChanged(0);
        settle();
        QCOMPARE(f->repository->count(QStringLiteral("getComments")), 0);
        state.visibilityChanged(0.3);
        state.visibilityChanged(1);
        settle();
        QCOMPARE(f->repository->count(QStringLiteral("getComments")), 1);
        QVERIFY(state.loadRequested());
        state.setVideoTag(QStringLiteral("b"));
        QVERIFY(!state.loadRequested());
        state.visibilityChanged(-1);
        QVERIFY(state.loadRequested());
    }

    // 500 ms after the section appears, replies of the comments then held
    // are loaded, once; comments without a reply total are left alone.
    void repliesAutoLoadOnceAt500ms()
    {
        open({commentWith(QStringLiteral("1"), QStringLiteral("2")), commentWith(QStringLiteral("2"), QStringLiteral("0")),
              commentWith(QStringLiteral("3"), QStringLiteral("x")), commentWith(QStringLiteral("4"), QStringLiteral("1"))});
        runTask(detail->loadCommentsOnce());
        DetailCommentsState state;
        state.setController(detail.get());
        clock->advance(499);
        QCOMPARE(f->repository->count(QStringLiteral("getCommentReplies")), 0);
        clock->advance(1);
        settle();
        QCOMPARE(f->repository->count(QStringLiteral("getCommentReplies")), 2);
        QVERIFY(f->repository->calls.contains(QStringLiteral("getCommentReplies 1")));
        QVERIFY(f->repository->calls.contains(QStringLiteral("getCommentReplies 4")));
        QVERIFY(state.repliesRequested(QStringLiteral("1")));
        clock->advance(5000);
        settle();
        QCOMPARE(f->repository->count(QStringLiteral("getCommentReplies")), 2);
    }

    // A section made before the comments arrived finds nothing to load.
    void autoLoadOverAnEmptyList()
    {
        open({commentWith(QStringLiteral("1"), QStringLiteral("2"))});
        DetailCommentsState state;
        state.setController(detail.get());
        clock->advance(500);
        runTask(detail->loadCommentsOnce());
        clock->advance(1000);
        settle();
        QCOMPARE(f->repository->count(QStringLiteral("getCommentReplies")), 0);
    }

    // "user_liked" seeds the like mark once; a tap on an active like clears
    // it and still calls the like; a dislike clears the like.
    void likeMarks()
    {
        open({commentWith(QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("1"))});
        DetailCommentsState state;
        state.setController(detail.get());
        QVERIFY(state.isLiked(QStringLiteral("1"), QStringLiteral("1")));
        state.tapCommentMark(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"), true);
        QVERIFY(!state.isLiked(QStringLiteral("1"), QStringLiteral("1")));
        settle();
        QCOMPARE(f->repository->count(QStringLiteral("likeComment")), 1);
        state.tapCommentMark(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"), true);
        state.tapCommentMark(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"), false);
        QVERIFY(!state.isLiked(QStringLiteral("1"), QStringLiteral("1")));
        QVERIFY(state.isDisliked(QStringLiteral("1")));
        settle();
        QCOMPARE(f->repository->count(QStringLiteral("dislikeComment")), 1);
    }

    // In v2 mode a comment's dislike only marks; a reply's dislike never
    // reaches the server, its like does.
    void v2Dislikes()
    {
        f->useV2(true);
        open({});
        DetailCommentsState state;
        state.setController(detail.get());
        state.tapCommentMark(QStringLiteral("1"), QStringLiteral("1"), QString(), false);
        state.tapReplyMark(QStringLiteral("1/r0"), QStringLiteral("91"), false);
        state.tapReplyMark(QStringLiteral("1/r0"), QStringLiteral("91"), true);
        settle();
        QVERIFY(state.isDisliked(QStringLiteral("1")));
        QVERIFY(state.isLiked(QStringLiteral("1/r0"), QString()));
        QVERIFY(!state.isDisliked(QStringLiteral("1/r0")));
        QCOMPARE(f->repository->count(QStringLiteral("dislikeComment")), 0);
    }

    // The replies control is marked at the tap, also for a comment without
    // an id, which loads nothing.
    void repliesControlMarkedAtTheTap()
    {
        open({});
        DetailCommentsState state;
        state.setController(detail.get());
        state.loadReplies(QStringLiteral("row-3"), QString());
        QVERIFY(state.repliesRequested(QStringLiteral("row-3")));
        settle();
        QCOMPARE(f->repository->count(QStringLiteral("getCommentReplies")), 0);
    }
};

QTEST_GUILESS_MAIN(TestDetailCommentsState)
#include "tst_detail_comments_state.moc"
