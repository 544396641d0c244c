/*
 * Holds the marks of the comments section in hashes and passes the user's taps on to the page's
 * comment controller. A tap changes the local mark first and sends the request afterwards, so the
 * view answers at once and does not wait for the server. Changes to marks go through changed(),
 * whose revision makes bindings read the hashes again. Requests need both an id and a live
 * controller; without them the local mark still changes.
 */
#include "app/features/feature_detail_page/presentation/detail_comments_state.h"

#include "app/features/feature_detail_page/presentation/comment_controller.h"
#include "app/features/feature_detail_page/presentation/detail_page_controller.h"
#include "app/features/feature_detail_page/presentation/detail_page_rules.h"
#include "platform/clock.h"
#include "platform/debug_log.h"
#include "toolkit/async.h"

namespace {
constexpr qint64 kAutoLoadDelayMs = 500;
}

DetailCommentsState::DetailCommentsState(QObject *parent) : QObject(parent)
{
    // Once per section: the comments held 500 ms after it appeared.
    QPointer<DetailCommentsState> self(this);
    // The pointer is passed as a parameter, not captured: captures live in the lambda object,
    // which is gone once this statement ends, while parameters are kept with the coroutine across
    // the delay.
    startDetached([](QPointer<DetailCommentsState> me) -> QCoro::Task<> {
        co_await Clock::instance().delay(kAutoLoadDelayMs);
        if (me)
            me->autoLoadReplies();
    }(self),
                  QStringLiteral("[Comments] replies auto-load"));
}

void DetailCommentsState::setController(DetailPageController *controller)
{
    if (m_controller == controller)
        return;
    m_controller = controller;
    Q_EMIT controllerChanged();
}

void DetailCommentsState::setVideoTag(const QString &tag)
{
    if (m_videoTag == tag)
        return;
    m_videoTag = tag;
    m_loadRequested = false;
    Q_EMIT controllerChanged();
    changed();
}

void DetailCommentsState::setReplyingTo(const QString &key)
{
    if (m_replyingTo == key)
        return;
    m_replyingTo = key;
    changed();
}

void DetailCommentsState::changed()
{
    ++m_revision;
    Q_EMIT marksChanged();
}

void DetailCommentsState::visibilityChanged(qreal fraction)
{
    // Zero and NaN both fail the two comparisons and are ignored.
    if (m_loadRequested || !(fraction > 0 || fraction < 0))
        return;
    m_loadRequested = true;
    changed();
    if (m_controller)
        m_controller->requestComments();
}

bool DetailCommentsState::isLiked(const QString &key, const QString &userLiked)
{
    // The test is contains(), not the value: a stored false also blocks the seed, so the server's
    // "1" cannot bring back a like the user has taken away.
    if (!m_liked.contains(key) && userLiked == QLatin1String("1"))
        m_liked.insert(key, true);
    return m_liked.value(key);
}

bool DetailCommentsState::isDisliked(const QString &key) const { return m_disliked.value(key); }

void DetailCommentsState::flipMarks(const QString &key, bool like)
{
    // A key without an entry stays unset here, which flipMark can tell apart from a stored false.
    DetailPageRules::Marks marks;
    if (m_liked.contains(key))
        marks.liked = m_liked.value(key);
    if (m_disliked.contains(key))
        marks.disliked = m_disliked.value(key);
    marks = DetailPageRules::flipMark(marks, like);
    if (marks.liked)
        m_liked.insert(key, *marks.liked);
    if (marks.disliked)
        m_disliked.insert(key, *marks.disliked);
    changed();
}

void DetailCommentsState::tapCommentMark(const QString &key, const QString &commentId, const QString &userLiked,
                                         bool like)
{
    // Seeds the like mark before the flip, since the view may not have asked for it yet; otherwise
    // a tap on a comment the server reports as liked would start from an unset mark.
    isLiked(key, userLiked);
    flipMarks(key, like);
    if (commentId.isEmpty() || !m_controller)
        return;
    CommmentController *comments = m_controller->commentController();
    if (!comments)
        return;
    if (like)
        comments->requestLike(commentId, m_controller);
    else
        comments->requestDislike(commentId, m_controller); // nothing in v2 mode
}

void DetailCommentsState::tapReplyMark(const QString &key, const QString &replyId, bool like)
{
    flipMarks(key, like);
    if (!like || replyId.isEmpty() || !m_controller)
        return;
    if (CommmentController *comments = m_controller->commentController())
        comments->requestReplyLike(replyId, m_controller);
}

void DetailCommentsState::reveal(const QString &key)
{
    m_revealed.insert(key, true);
    changed();
}

void DetailCommentsState::loadReplies(const QString &key, const QString &commentId)
{
    m_repliesRequested.insert(key, true);
    changed();
    if (commentId.isEmpty() || !m_controller)
        return;
    CommmentController *comments = m_controller->commentController();
    if (!comments) {
        debugLog(QStringLiteral("Error loading replies: no comment controller"));
        return;
    }
    comments->requestReplies(commentId, m_controller);
}

QList<QString> DetailCommentsState::autoLoadIds() const
{
    QList<QString> ids;
    if (!m_controller)
        return ids;
    for (const CommentDataModel &comment : m_controller->comments()) {
        const bool noReplies = !comment.replies || comment.replies->isEmpty();
        // A comment without an id adds an empty string, which autoLoadReplies() skips.
        if (DetailPageRules::repliedTotal(comment.total_replied) >= 1 && noReplies)
            ids.append(comment.id.value_or(QString()));
    }
    return ids;
}

void DetailCommentsState::autoLoadReplies()
{
    if (m_autoLoaded)
        return;
    m_autoLoaded = true;
    // The ids are collected before the first request, so a request that changes the comments
    // cannot disturb this loop.
    for (const QString &id : autoLoadIds()) {
        if (!id.isEmpty())
            loadReplies(id, id);
    }
}
