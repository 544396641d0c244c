/*
 * Carries likes, dislikes, replies and spoiler reports to the use case and writes the answers back
 * into the page's comment list. The request functions drop an empty id and start a coroutine
 * detached. The coroutine awaits the use case, finds the page again through its QPointer, edits
 * the matching comments in place and then announces the change. If the page has gone by then, the
 * server has still been asked and just the edit is skipped. Failed likes, replies and reports are
 * shown to the user, while failed dislikes and reply loads are not.
 */
#include "app/features/feature_detail_page/presentation/comment_controller.h"

#include "app/core/api/lunaveo_api_client.h"
#include "app/core/widgets/my_snack_bar.h"
#include "app/features/feature_detail_page/domain/video_detail_use_case.h"
#include "app/features/feature_detail_page/presentation/title_comment_list.h"
#include "platform/debug_log.h"
#include "toolkit/async.h"

namespace {
// A status of the answer as text; absent when the answer has none.
std::optional<QString> statusOf(const std::optional<CommendDataLiker> &d, std::optional<qint64> CommendDataLiker::*field)
{
    // The field is passed as a pointer to member, so one helper reads either status. The answer
    // holds it as a number and the comment as text, so 1 becomes "1".
    if (!d || !((*d).*field).has_value())
        return std::nullopt;
    return QString::number(*((*d).*field));
}

// A count of the answer; absent when the answer has none.
std::optional<QString> countOf(const std::optional<CommendDataLiker> &d, std::optional<QString> CommendDataLiker::*field)
{
    if (!d)
        return std::nullopt;
    return (*d).*field;
}

// An absent value leaves the comment's own.
void keepOrSet(std::optional<QString> &field, const std::optional<QString> &value)
{
    if (value)
        field = value;
}

// Writes a like or dislike answer into every comment with the id. A status
// the answer does not give counts as "0"; a count it does not give keeps the
// comment's.
void applyLikes(QList<CommentDataModel> &comments, const QString &id, const CommentLikesData &answer, bool like)
{
    const std::optional<QString> liked = statusOf(answer.data, &CommendDataLiker::user_like_status);
    const std::optional<QString> disliked = statusOf(answer.data, &CommendDataLiker::user_desklik_status);
    const std::optional<QString> likes = countOf(answer.data, &CommendDataLiker::likes);
    const std::optional<QString> dislikes = countOf(answer.data, &CommendDataLiker::dislikes);
    for (CommentDataModel &comment : comments) {
        // The id is wrapped in an optional so that a comment without an id never matches. The loop
        // does not stop at the first match, so duplicates of a comment stay in step.
        if (comment.id != std::optional<QString>(id))
            continue;
        // The side just pressed keeps its old status when the answer gives none, while the
        // opposite side falls back to "0", as the two exclude each other here. A like answered
        // with like status 1, no dislike status and likes "5" leaves user_liked "1", user_desliked
        // "0", total_likes "5" and total_un_likes as it was.
        if (like) {
            keepOrSet(comment.user_liked, liked);
            comment.user_desliked = disliked.value_or(QStringLiteral("0"));
        } else {
            comment.user_liked = liked.value_or(QStringLiteral("0"));
            keepOrSet(comment.user_desliked, disliked);
        }
        keepOrSet(comment.total_likes, likes);
        keepOrSet(comment.total_un_likes, dislikes);
    }
}

void applyReplies(QList<CommentDataModel> &comments, const QString &id, const CommentReplies &answer)
{
    for (CommentDataModel &comment : comments) {
        // The replies are replaced, not appended to, so the answer has to carry the full list; an
        // answer without data leaves the comment with an empty one.
        if (comment.id == std::optional<QString>(id))
            comment.replies = answer.data.value_or(QList<CommentRepliesDataModel>());
    }
}

// The page's comments while the page lives; nothing for another object.
TitleCommentList *commentListOf(const QPointer<QObject> &page)
{
    // A null or destroyed page gives null as well. The raw pointer is good until the next
    // suspension, so callers fetch it after their co_await and do not keep it across one.
    return dynamic_cast<TitleCommentList *>(page.data());
}
} // namespace

CommmentController::CommmentController(std::shared_ptr<VideoDetailUseCase> useCase, QObject *parent)
    : QObject(parent), _useCase(std::move(useCase))
{
}

QCoro::Task<> CommmentController::likeComment(QString commentId, QPointer<QObject> detail, bool isReply)
{
    if (!_useCase)
        co_return;
    // The code after this wait uses no member of the controller, which may be destroyed before the
    // answer arrives; the id is a by-value parameter and lives in the coroutine frame.
    const DataState<CommentLikesData> answer = co_await _useCase->likeComment(commentId);
    if (const DataFailed *failed = answer.failure()) {
        MySnackBar::showTitled(QStringLiteral("خطا"), failed->error.isEmpty() ? QStringLiteral("خطا در لایک") : failed->error);
        co_return;
    }
    // Replies hold no counts: only the server learns of their likes.
    TitleCommentList *list = commentListOf(detail);
    if (isReply || !list)
        co_return;
    // Edit first, announce second: the list is changed through a reference, and whoever reacts to
    // the announcement should read the new values.
    applyLikes(list->commentsForUpdate(), commentId, answer.value(), true);
    list->announceComments();
}

QCoro::Task<> CommmentController::dislikeComment(QString commentId, QPointer<QObject> detail)
{
    if (!_useCase)
        co_return;
    const DataState<CommentLikesData> answer = co_await _useCase->dislikeComment(commentId);
    TitleCommentList *list = commentListOf(detail);
    // A failure ends here without a message and leaves the comment's status and counts untouched.
    if (answer.isFailed() || !list)
        co_return;
    applyLikes(list->commentsForUpdate(), commentId, answer.value(), false);
    list->announceComments();
}

QCoro::Task<bool> CommmentController::replyToComment(QString commentId, QString text,
                                                     QPointer<QObject> detail)
{
    // Any text from submitReply means failure, so the result is true exactly when it returns
    // nullopt.
    const std::optional<QString> failure = co_await submitReply(std::move(commentId), std::move(text), detail);
    co_return !failure.has_value();
}

// Sends the reply and returns nullopt on success or the error text on failure. Test has_value(),
// not the text: a failure may carry an empty message and is still a failure.
QCoro::Task<std::optional<QString>> CommmentController::submitReply(QString commentId, QString text,
                                                                    QPointer<QObject> detail)
{
    if (!_useCase)
        co_return QString();
    const DataState<CommentReplies> answer = co_await _useCase->replyToComment(commentId, text);
    if (const DataFailed *failed = answer.failure()) {
        const QString error = failed->error;
        co_return error;
    }
    // A missing page does not turn the result into a failure, because the server has already
    // accepted the reply.
    if (TitleCommentList *list = commentListOf(detail)) {
        applyReplies(list->commentsForUpdate(), commentId, answer.value());
        list->announceComments();
    }
    co_return std::nullopt;
}

QCoro::Task<> CommmentController::loadReplies(QString commentId, QPointer<QObject> detail)
{
    if (!_useCase)
        co_return;
    const DataState<CommentReplies> answer = co_await _useCase->getCommentReplies(commentId);
    if (const DataFailed *failed = answer.failure()) {
        // The replies already held by the comment stay in place when loading fails.
        debugLog(QStringLiteral("comment replies failed: ") + failed->error);
        co_return;
    }
    TitleCommentList *list = commentListOf(detail);
    if (!list)
        co_return;
    applyReplies(list->commentsForUpdate(), commentId, answer.value());
    list->announceComments();
}

QCoro::Task<> CommmentController::reportSpoiler(QString commentId, QString reason)
{
    if (!_useCase)
        co_return;
    const DataState<CommentSpoilReport> answer = co_await _useCase->reportSpoiler(commentId, reason);
    if (const DataFailed *failed = answer.failure()) {
        MySnackBar::showTitled(QStringLiteral("خطا"), failed->error);
        co_return;
    }
    MySnackBar::showTitled(QStringLiteral("گزارش شد"), QStringLiteral("با موفقیت ثبت شد\nسپاس از شما"));
}

void CommmentController::requestLike(const QString &commentId, QObject *detail)
{
    if (commentId.isEmpty())
        return;
    // The raw page pointer is wrapped before the coroutine starts, because the page can be
    // destroyed while the request is under way and QPointer then reads as null.
    startDetached(likeComment(commentId, QPointer<QObject>(detail)), QStringLiteral("[Comments] like"));
}

void CommmentController::requestReplyLike(const QString &replyId, QObject *detail)
{
    if (replyId.isEmpty())
        return;
    // The true flag marks a reply, so a successful answer is not written into the page's comments.
    startDetached(likeComment(replyId, QPointer<QObject>(detail), true),
                  QStringLiteral("[Comments] reply like"));
}

void CommmentController::requestDislike(const QString &commentId, QObject *detail)
{
    // With the v2 interface on, the dislike is dropped here before any request. dislikeComment has
    // no such check, so a direct call to it still goes out.
    if (commentId.isEmpty() || useV2Api())
        return;
    startDetached(dislikeComment(commentId, QPointer<QObject>(detail)),
                  QStringLiteral("[Comments] dislike"));
}

namespace {
MySnackBar::Options successOptions()
{
    MySnackBar::Options options;
    options.mode = AlertMode::success;
    return options;
}
} // namespace

void CommmentController::requestReply(const QString &commentId, const QString &text, QObject *detail)
{
    if (commentId.isEmpty())
        return;
    QPointer<CommmentController> self(this);
    // The lambda captures nothing and takes its values as parameters: parameters are copied into
    // the coroutine frame, whereas captures would die with the temporary closure while the
    // coroutine is still suspended.
    startDetached([](QPointer<CommmentController> me, QString id, QString reply,
                     QPointer<QObject> page) -> QCoro::Task<> {
        if (!me)
            co_return;
        // The id is passed as a copy, not moved, since replyAnswered needs it after the wait.
        const std::optional<QString> failure = co_await me->submitReply(id, reply, page);
        // The user hears of the reply once the server has answered: a refused
        // reply (no profile, a network error) is not a success.
        if (failure)
            MySnackBar::showTitled(QStringLiteral("خطا"), *failure);
        else
            MySnackBar::show(replySuccessMessage(), successOptions());
        // Checked again because the controller may have been destroyed during the wait. The
        // message above is shown either way, but the signal needs a living sender.
        if (me)
            Q_EMIT me->replyAnswered(id, !failure.has_value());
    }(self, commentId, text, QPointer<QObject>(detail)),
                  QStringLiteral("[Comments] reply"));
}

void CommmentController::requestReplies(const QString &commentId, QObject *detail)
{
    if (commentId.isEmpty())
        return;
    startDetached(loadReplies(commentId, QPointer<QObject>(detail)), QStringLiteral("[Comments] replies"));
}

void CommmentController::requestSpoilerReport(const QString &commentId, const QString &reason)
{
    if (commentId.isEmpty())
        return;
    startDetached(reportSpoiler(commentId, reason), QStringLiteral("[Comments] spoiler"));
}
