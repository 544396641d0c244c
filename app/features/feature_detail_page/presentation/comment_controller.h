#pragma once

#include "app/core/models/comment_data_model.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class DetailPageController;
class VideoDetailUseCase;

// The one-comment operations of a title page: like, dislike, reply, load the
// replies, report a spoiler. It keeps no comment state: an operation that
// changes a comment changes the matching entries (same id) of the page
// controller's comments and announces "comments" there. Outcomes the user
// should see are titled snack messages.
class CommmentController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the title page's controller")
    Q_MOC_INCLUDE("app/features/feature_detail_page/presentation/detail_page_controller.h")

public:
    explicit CommmentController(std::shared_ptr<VideoDetailUseCase> useCase, QObject *parent = nullptr);

    // `isReply`: the id is a reply's; replies hold no counts, so only the
    // server learns of the like and no comment changes.
    QCoro::Task<> likeComment(QString commentId, QPointer<DetailPageController> detail, bool isReply = false);
    QCoro::Task<> dislikeComment(QString commentId, QPointer<DetailPageController> detail);
    // True when the server accepted the reply.
    QCoro::Task<bool> replyToComment(QString commentId, QString text, QPointer<DetailPageController> detail);
    // Nothing when the server accepted the reply, else the failure text.
    QCoro::Task<std::optional<QString>> submitReply(QString commentId, QString text,
                                                    QPointer<DetailPageController> detail);
    QCoro::Task<> loadReplies(QString commentId, QPointer<DetailPageController> detail);
    QCoro::Task<> reportSpoiler(QString commentId, QString reason);

    // --- View handlers: started, not awaited; nothing happens without an id.
    Q_INVOKABLE void requestLike(const QString &commentId, DetailPageController *detail);
    // A like of a reply (the comment it belongs to is left alone).
    Q_INVOKABLE void requestReplyLike(const QString &replyId, DetailPageController *detail);
    // Nothing in v2 mode, which has no dislike.
    Q_INVOKABLE void requestDislike(const QString &commentId, DetailPageController *detail);
    // Tells the user the outcome once the server answered ("پاسخ شما با
    // موفقیت ثبت شد", or "خطا" with the failure text) and answers through
    // replyAnswered.
    Q_INVOKABLE void requestReply(const QString &commentId, const QString &text, DetailPageController *detail);
    Q_INVOKABLE void requestReplies(const QString &commentId, DetailPageController *detail);
    Q_INVOKABLE void requestSpoilerReport(const QString &commentId, const QString &reason);

    static QString replySuccessMessage() { return QStringLiteral("پاسخ شما با موفقیت ثبت شد"); }

Q_SIGNALS:
    void replyAnswered(const QString &commentId, bool accepted);

private:
    std::shared_ptr<VideoDetailUseCase> _useCase;
};
