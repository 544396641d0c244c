#pragma once

#include "app/core/models/comment_data_model.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class VideoDetailUseCase;

// The one-comment operations of a title page: like, dislike, reply, load the
// replies, report a spoiler. It keeps no comment state: an operation that
// changes a comment changes the matching entries (same id) of the page's
// comments (`detail`, the page controller as a TitleCommentList) and
// announces them there. Outcomes the user should see are titled snack
// messages.
class CommmentController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the title page's controller")

public:
    explicit CommmentController(std::shared_ptr<VideoDetailUseCase> useCase, QObject *parent = nullptr);

    // `isReply`: the id is a reply's; replies hold no counts, so only the
    // server learns of the like and no comment changes.
    QCoro::Task<> likeComment(QString commentId, QPointer<QObject> detail, bool isReply = false);
    QCoro::Task<> dislikeComment(QString commentId, QPointer<QObject> detail);
    // True when the server accepted the reply.
    QCoro::Task<bool> replyToComment(QString commentId, QString text, QPointer<QObject> detail);
    // Nothing when the server accepted the reply, else the failure text.
    QCoro::Task<std::optional<QString>> submitReply(QString commentId, QString text,
                                                    QPointer<QObject> detail);
    QCoro::Task<> loadReplies(QString commentId, QPointer<QObject> detail);
    QCoro::Task<> reportSpoiler(QString commentId, QString reason);

    // --- View handlers: started, not awaited; nothing happens without an id.
    Q_INVOKABLE void requestLike(const QString &commentId, QObject *detail);
    // A like of a reply (the comment it belongs to is left alone).
    Q_INVOKABLE void requestReplyLike(const QString &replyId, QObject *detail);
    // Nothing in v2 mode, which has no dislike.
    Q_INVOKABLE void requestDislike(const QString &commentId, QObject *detail);
    // Tells the user the outcome once the server answered ("پاسخ شما با
    // موفقیت ثبت شد", or "خطا" with the failure text) and answers through
    // replyAnswered.
    Q_INVOKABLE void requestReply(const QString &commentId, const QString &text, QObject *detail);
    Q_INVOKABLE void requestReplies(const QString &commentId, QObject *detail);
    Q_INVOKABLE void requestSpoilerReport(const QString &commentId, const QString &reason);

    static QString replySuccessMessage() { return QStringLiteral("پاسخ شما با موفقیت ثبت شد"); }

Q_SIGNALS:
    void replyAnswered(const QString &commentId, bool accepted);

private:
    std::shared_ptr<VideoDetailUseCase> _useCase;
};
