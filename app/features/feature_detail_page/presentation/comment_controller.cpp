#include "app/features/feature_detail_page/presentation/comment_controller.h"

#include "app/core/api/lunaveo_api_client.h"
#include "app/core/widgets/my_snack_bar.h"
#include "app/features/feature_detail_page/domain/video_detail_use_case.h"
#include "app/features/feature_detail_page/presentation/detail_page_controller.h"
#include "platform/debug_log.h"
#include "toolkit/async.h"

namespace {
// The answer's value as the comment keeps it; absent when the answer has no
// such value (the comment then keeps its own).
std::optional<QString> textOf(const std::optional<QString> &value) { return value; }
std::optional<QString> textOf(const std::optional<qint64> &value)
{
    return value ? std::optional<QString>(QString::number(*value)) : std::nullopt;
}
// A status with the fallback "0" when the answer has none.
QString statusOr0(const std::optional<qint64> &value) { return value ? QString::number(*value) : QStringLiteral("0"); }

void keepOrSet(std::optional<QString> &field, const std::optional<QString> &value)
{
    if (value)
        field = value;
}

// Writes a like or dislike answer into every comment with the id.
void applyLikes(QList<CommentDataModel> &comments, const QString &id, const CommentLikesData &answer, bool like)
{
    const std::optional<CommendDataLiker> d = answer.data;
    for (CommentDataModel &comment : comments) {
        if (comment.id != std::optional<QString>(id))
            continue;
        const std::optional<qint64> likeStatus = d ? d->user_like_status : std::nullopt;
        const std::optional<qint64> dislikeStatus = d ? d->user_desklik_status : std::nullopt;
        if (like) {
            keepOrSet(comment.user_liked, textOf(likeStatus));
            comment.user_desliked = statusOr0(dislikeStatus);
        } else {
            comment.user_liked = statusOr0(likeStatus);
            keepOrSet(comment.user_desliked, textOf(dislikeStatus));
        }
        keepOrSet(comment.total_likes, d ? textOf(d->likes) : std::nullopt);
        keepOrSet(comment.total_un_likes, d ? textOf(d->dislikes) : std::nullopt);
    }
}

void applyReplies(QList<CommentDataModel> &comments, const QString &id, const CommentReplies &answer)
{
    for (CommentDataModel &comment : comments) {
        if (comment.id == std::optional<QString>(id))
            comment.replies = answer.data.value_or(QList<CommentRepliesDataModel>());
    }
}
} // namespace

CommmentController::CommmentController(std::shared_ptr<VideoDetailUseCase> useCase, QObject *parent)
    : QObject(parent), _useCase(std::move(useCase))
{
}

QCoro::Task<> CommmentController::likeComment(QString commentId, QPointer<DetailPageController> detail, bool isReply)
{
    if (!_useCase)
        co_return;
    const DataState<CommentLikesData> answer = co_await _useCase->likeComment(commentId);
    if (const DataFailed *failed = answer.failure()) {
        MySnackBar::showTitled(QStringLiteral("خطا"), failed->error.isEmpty() ? QStringLiteral("خطا در لایک") : failed->error);
        co_return;
    }
    // Replies hold no counts: only the server learns of their likes.
    if (isReply || !detail)
        co_return;
    applyLikes(detail->commentsForUpdate(), commentId, answer.value(), true);
    detail->announceComments();
}

QCoro::Task<> CommmentController::dislikeComment(QString commentId, QPointer<DetailPageController> detail)
{
    if (!_useCase)
        co_return;
    const DataState<CommentLikesData> answer = co_await _useCase->dislikeComment(commentId);
    if (answer.isFailed() || !detail)
        co_return;
    applyLikes(detail->commentsForUpdate(), commentId, answer.value(), false);
    detail->announceComments();
}

QCoro::Task<bool> CommmentController::replyToComment(QString commentId, QString text,
                                                     QPointer<DetailPageController> detail)
{
    if (!_useCase)
        co_return false;
    const DataState<CommentReplies> answer = co_await _useCase->replyToComment(commentId, text);
    if (answer.isFailed())
        co_return false;
    if (detail) {
        applyReplies(detail->commentsForUpdate(), commentId, answer.value());
        detail->announceComments();
    }
    co_return true;
}

QCoro::Task<> CommmentController::loadReplies(QString commentId, QPointer<DetailPageController> detail)
{
    if (!_useCase)
        co_return;
    const DataState<CommentReplies> answer = co_await _useCase->getCommentReplies(commentId);
    if (const DataFailed *failed = answer.failure()) {
        debugLog(QStringLiteral("comment replies failed: ") + failed->error);
        co_return;
    }
    if (!detail)
        co_return;
    applyReplies(detail->commentsForUpdate(), commentId, answer.value());
    detail->announceComments();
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

void CommmentController::requestLike(const QString &commentId, DetailPageController *detail)
{
    if (commentId.isEmpty())
        return;
    startDetached(likeComment(commentId, QPointer<DetailPageController>(detail)), QStringLiteral("[Comments] like"));
}

void CommmentController::requestReplyLike(const QString &replyId, DetailPageController *detail)
{
    if (replyId.isEmpty())
        return;
    startDetached(likeComment(replyId, QPointer<DetailPageController>(detail), true),
                  QStringLiteral("[Comments] reply like"));
}

void CommmentController::requestDislike(const QString &commentId, DetailPageController *detail)
{
    if (commentId.isEmpty() || useV2Api())
        return;
    startDetached(dislikeComment(commentId, QPointer<DetailPageController>(detail)),
                  QStringLiteral("[Comments] dislike"));
}

void CommmentController::requestReply(const QString &commentId, const QString &text, DetailPageController *detail)
{
    if (commentId.isEmpty())
        return;
    QPointer<CommmentController> self(this);
    startDetached([](QPointer<CommmentController> me, QString id, QString reply,
                     QPointer<DetailPageController> page) -> QCoro::Task<> {
        if (!me)
            co_return;
        const bool accepted = co_await me->replyToComment(id, reply, page);
        if (me)
            Q_EMIT me->replyAnswered(id, accepted);
    }(self, commentId, text, QPointer<DetailPageController>(detail)),
                  QStringLiteral("[Comments] reply"));
}

void CommmentController::requestReplies(const QString &commentId, DetailPageController *detail)
{
    if (commentId.isEmpty())
        return;
    startDetached(loadReplies(commentId, QPointer<DetailPageController>(detail)), QStringLiteral("[Comments] replies"));
}

void CommmentController::requestSpoilerReport(const QString &commentId, const QString &reason)
{
    if (commentId.isEmpty())
        return;
    startDetached(reportSpoiler(commentId, reason), QStringLiteral("[Comments] spoiler"));
}
