#pragma once

#include "app/core/models/comment_data_model.h"
#include "app/core/models/search_video.h"

#include <QList>
#include <QString>
#include <QCoro/QCoroTask>

#include <memory>

class LunaveoApiClient;

// The selected profile's watch list. Without a stored profile every
// operation does nothing (an empty list, no request): callers check the
// profile first. The content type "session" goes out as "series".
class V2WatchlistService
{
public:

    // GET "/watchlist"; an answer that is not a list gives an empty list.
    QCoro::Task<QList<SearchVideo>> fetchWatchlist();
    QCoro::Task<> add(QString contentId, QString contentType);
    // DELETE "/watchlist/<type>/<id>".
    QCoro::Task<> remove(QString contentId, QString contentType);
};

// The selected profile's favourites; as the watch list, and an entry whose
// title has no slug takes its "legacy_tag".
class V2FavoritesService
{
public:

    QCoro::Task<QList<SearchVideo>> fetchFavorites();
    // "content_id" and "vid_tag" are sent only when not empty.
    QCoro::Task<> add(QString contentId, QString contentType, QString vidTag);
    QCoro::Task<> remove(QString contentId, QString contentType);
};

// A title's comments and their replies, likes and spoiler reports, in the
// title page's comment records. Writes without a stored profile throw
// ServiceStateError("profile required") before any request.
class V2CommentsService
{
public:

    // The first page; an answer without an "items" list gives an empty list.
    QCoro::Task<QList<CommentDataModel>> fetchComments(bool isSeries, QString slug);
    QCoro::Task<QList<CommentRepliesDataModel>> fetchReplies(QString commentId);
    QCoro::Task<> postComment(QString text, bool isSeries, QString slug);
    // Posts, then answers the comment's replies fetched again.
    QCoro::Task<QList<CommentRepliesDataModel>> postReply(QString text, QString commentId);
    QCoro::Task<CommentLikesData> likeComment(QString commentId);
    QCoro::Task<CommentSpoilReport> reportSpoiler(QString commentId, QString reason);

    static QString profileRequiredMessage() { return QStringLiteral("profile required"); }
    // One comment or reply object of an answer.
    static CommentDataModel commentFromJson(const QVariantMap &json);
    static CommentRepliesDataModel replyFromJson(const QVariantMap &json);
    // The "items" of a comments or replies answer; empty for any other shape.
    static QList<CommentDataModel> commentsOf(const QVariant &answer);
    static QList<CommentRepliesDataModel> repliesOf(const QVariant &answer);
};
