/*
 * Turns the v2 API's list and comment answers into the app's own records and sends the matching
 * writes. The watch list and the favourites share one fetch and one removal helper and differ in
 * their path, in the slug fallback and in the body of an add. The comment methods share the path,
 * profile and "items" helpers, and their converters work on an answer alone, without a request. No
 * state is kept here between calls: each request reads the stored profile id again, so a change of
 * profile takes effect with the next call.
 */
#include "app/core/api/v2_lists_service.h"

#include "app/core/api/api_path.h"
#include "app/core/api/lunaveo_api_client.h"
#include "app/core/api/v2_service_support.h"
#include "app/core/media/poster_image_tier.h"

#include <QJsonObject>

using namespace RecordJson;
using namespace V2Services;

namespace {
// Serves as the last segment of a title's comments path and as the first segment of the paths that
// name a single comment.
const QString kComments = QStringLiteral("comments");
const QString kCommentRecord = QStringLiteral("V2CommentsService");

// One entry of a watch-list or favourites answer.
SearchVideo titleOfEntry(const QVariantMap &entry, bool favourites)
{
    // When "content" is not an object the entry stands in for it, so a flat entry such as {"id":
    // "5", "title": "X"} is read by the same lines as a nested one.
    const QVariant inner = entry.value(QStringLiteral("content"));
    const QVariantMap content = kindOf(inner) == Kind::Map ? inner.toMap() : entry;
    SearchVideo video;
    // The entry's own type wins over the one inside its content.
    std::optional<QString> contentType = textFormAt(entry, QStringLiteral("content_type"));
    if (!contentType)
        contentType = textFormAt(content, QStringLiteral("content_type"));
    std::optional<QString> slug = textFormAt(content, QStringLiteral("slug"));
    if (!slug && favourites)
        slug = textFormAt(entry, QStringLiteral("legacy_tag"));
    // The title's own id comes first; "content_id" is read when that is missing. In a flat entry
    // both lookups go to the same object, so an "id" there hides the "content_id".
    video.id = textFormAt(content, QStringLiteral("id"));
    if (!video.id)
        video.id = textFormAt(entry, QStringLiteral("content_id"));
    video.title = textFormAt(content, QStringLiteral("title"));
    video.tag = slug;
    // The slug goes into the poster's address too, and may be the legacy tag by now, so this has
    // to stay below the fallback above.
    video.thumbnail1x = posterUrlOf(textForm(firstPresent(content, {"posterUrl", "image"})), slug, PosterImageTier::card);
    // Just the exact text "series" becomes "session"; "movie", "episode" or a missing type all
    // become "video".
    video.type = contentType.value_or(QStringLiteral("movie")) == QLatin1String("series") ? QStringLiteral("session")
                                                                                         : QStringLiteral("video");
    return video;
}

// The titles of a list answer; an answer that is not a list gives none.
QList<SearchVideo> titlesOf(const QVariant &answer, const QString &path, bool favourites)
{
    QList<SearchVideo> titles;
    if (kindOf(answer) != Kind::List)
        return titles;
    for (const QVariant &entry : answer.toList())
        titles.append(titleOfEntry(requireMapElement(entry, path, QStringLiteral("V2ListService")), favourites));
    return titles;
}

// The path is taken by value because it is used again after the co_await, when a reference to the
// caller's temporary text would no longer be valid.
QCoro::Task<QList<SearchVideo>> fetchList(QString path, bool favourites)
{
    const QString profileId = storedProfileId();
    QList<SearchVideo> titles;
    if (profileId.isEmpty())
        co_return titles;
    const QVariantMap query{{profileIdField, profileId}};
    const HttpResponse response = co_await apiClient().get(path, query);
    const QVariant answer = response.data;
    co_return titlesOf(answer, path, favourites);
}

// Shared by both lists, with the list's name as first path segment: "favorites", "session" and
// "42" give the segments favorites, series and 42. The profile travels in the query, as the
// request has no body.
QCoro::Task<> removeFrom(QString list, QString contentId,
                         QString contentType)
{
    const QString profileId = storedProfileId();
    if (profileId.isEmpty())
        co_return;
    const QString path = apiPath({list, wireContentType(contentType), contentId});
    const QVariantMap query{{profileIdField, profileId}};
    // Undefined means no value at all, unlike JSON null, which is a value of its own. It fills the
    // body parameter so that the query can follow it.
    const QJsonValue noBody(QJsonValue::Undefined);
    co_await apiClient().del(path, noBody, query);
}

// The author's display name: the "author" object's "name", else
// "author_label", else "کاربر".
QString authorOf(const QVariantMap &json)
{
    const QVariant author = json.value(QStringLiteral("author"));
    if (kindOf(author) == Kind::Map) {
        // A name of blanks trims to nothing and so falls through to "author_label", as does an
        // "author" that is not an object.
        const QString name = textFormAt(author.toMap(), QStringLiteral("name")).value_or(QString()).trimmed();
        if (!name.isEmpty())
            return name;
    }
    const QString label = textFormAt(json, QStringLiteral("author_label")).value_or(QString()).trimmed();
    return label.isEmpty() ? QStringLiteral("کاربر") : label;
}

// Comments are addressed by the title's slug, not by its id: a series with the slug "abc" gives
// the segments series, abc and comments.
QString commentsPathOf(bool isSeries, const QString &slug)
{
    return apiPath({isSeries ? QStringLiteral("series") : QStringLiteral("movies"), slug, kComments});
}

// The callers are coroutines, so the exception waits in their task and surfaces when that task is
// awaited, not at the call itself.
QString requireCommentsProfile()
{
    const QString profileId = storedProfileId();
    if (profileId.isEmpty())
        throw ServiceStateError(V2CommentsService::profileRequiredMessage());
    return profileId;
}

// Comments and replies can be read without a profile; the field is then left out rather than sent
// empty.
QVariantMap profileQuery()
{
    const QString profileId = storedProfileId();
    return profileId.isEmpty() ? QVariantMap() : QVariantMap{{profileIdField, profileId}};
}

// The list under "items" of an object answer; empty for any other shape.
QVariantList itemsOf(const QVariant &answer)
{
    if (kindOf(answer) != Kind::Map)
        return {};
    const QVariant items = answer.toMap().value(QStringLiteral("items"));
    return kindOf(items) == Kind::List ? items.toList() : QVariantList();
}
} // namespace


// Not a coroutine itself: it hands on the task of the shared fetch, which takes care of the
// missing profile.
QCoro::Task<QList<SearchVideo>> V2WatchlistService::fetchWatchlist()
{
    return fetchList(QStringLiteral("/watchlist"), false);
}

QCoro::Task<> V2WatchlistService::add(QString contentId, QString contentType)
{
    const QString profileId = storedProfileId();
    if (profileId.isEmpty())
        co_return;
    // The id goes out even when it is empty, whereas the favourites' add leaves an empty one out.
    const QJsonObject body{{profileIdField, profileId},
                           {QStringLiteral("content_type"), wireContentType(contentType)},
                           {QStringLiteral("content_id"), contentId}};
    co_await apiClient().post(QStringLiteral("/watchlist"), body);
}

QCoro::Task<> V2WatchlistService::remove(QString contentId, QString contentType)
{
    return removeFrom(QStringLiteral("watchlist"), contentId, contentType);
}


QCoro::Task<QList<SearchVideo>> V2FavoritesService::fetchFavorites()
{
    return fetchList(QStringLiteral("/favorites"), true);
}

QCoro::Task<> V2FavoritesService::add(QString contentId, QString contentType, QString vidTag)
{
    const QString profileId = storedProfileId();
    if (profileId.isEmpty())
        co_return;
    // Built in steps because a favourite can be named by its id, its tag or both. With both empty,
    // the profile and the type are still sent.
    QJsonObject body{{profileIdField, profileId}, {QStringLiteral("content_type"), wireContentType(contentType)}};
    if (!contentId.isEmpty())
        body.insert(QStringLiteral("content_id"), contentId);
    if (!vidTag.isEmpty())
        body.insert(QStringLiteral("vid_tag"), vidTag);
    co_await apiClient().post(QStringLiteral("/favorites"), body);
}

QCoro::Task<> V2FavoritesService::remove(QString contentId, QString contentType)
{
    return removeFrom(QStringLiteral("favorites"), contentId, contentType);
}


// Keeps the order of the answer. An answer of another shape gives the loop nothing to run over, so
// it ends as an empty list and not as an error.
QList<CommentDataModel> V2CommentsService::commentsOf(const QVariant &answer)
{
    QList<CommentDataModel> comments;
    for (const QVariant &item : itemsOf(answer))
        comments.append(commentFromJson(requireMapElement(item, QStringLiteral("items"), kCommentRecord)));
    return comments;
}

QList<CommentRepliesDataModel> V2CommentsService::repliesOf(const QVariant &answer)
{
    QList<CommentRepliesDataModel> replies;
    for (const QVariant &item : itemsOf(answer))
        replies.append(replyFromJson(requireMapElement(item, QStringLiteral("items"), kCommentRecord)));
    return replies;
}

// The record holds counts and switches as texts, so a missing count becomes "0" and a flag becomes
// "1" or "0".
CommentDataModel V2CommentsService::commentFromJson(const QVariantMap &json)
{
    CommentDataModel comment;
    comment.id = textFormAt(json, QStringLiteral("id"));
    // The tag holds the display name, and is not empty because the author lookup ends in a fixed
    // word.
    comment.user_tag = authorOf(json);
    comment.comment = textFormAt(json, QStringLiteral("body"));
    comment.time = textFormAt(json, QStringLiteral("created_at"));
    comment.total_likes = textFormAt(json, QStringLiteral("like_count"), QStringLiteral("0"));
    // Dislikes are not read from the answer: this count and the viewer's own dislike below are
    // fixed at "0".
    comment.total_un_likes = QStringLiteral("0");
    comment.total_replied = textFormAt(json, QStringLiteral("reply_count"), QStringLiteral("0"));
    comment.user_liked = flag(json, QStringLiteral("viewer_has_liked")) ? QStringLiteral("1") : QStringLiteral("0");
    comment.user_desliked = QStringLiteral("0");
    comment.spoil_status = flag(json, QStringLiteral("is_spoiler")) ? SpoileStatus::spoiled : SpoileStatus::notSpoiled;
    return comment;
}

// The id and the text stay unset when the answer lacks them, while the name is filled in any case
// by the author lookup.
CommentRepliesDataModel V2CommentsService::replyFromJson(const QVariantMap &json)
{
    CommentRepliesDataModel reply;
    reply.id = textFormAt(json, QStringLiteral("id"));
    reply.reply_text = textFormAt(json, QStringLiteral("body"));
    reply.full_name = authorOf(json);
    return reply;
}

QCoro::Task<QList<CommentDataModel>> V2CommentsService::fetchComments(bool isSeries, QString slug)
{
    const QString path = commentsPathOf(isSeries, slug);
    QVariantMap query = profileQuery();
    // Added to whatever the profile query gave, so a reader without a profile still sends the page
    // number.
    query.insert(QStringLiteral("page"), 1);
    const HttpResponse response = co_await apiClient().get(path, query);
    const QVariant answer = response.data;
    co_return commentsOf(answer);
}

QCoro::Task<QList<CommentRepliesDataModel>> V2CommentsService::fetchReplies(QString commentId)
{
    const QString path = apiPath({kComments, commentId, QStringLiteral("replies")});
    const QVariantMap query = profileQuery();
    const HttpResponse response = co_await apiClient().get(path, query);
    const QVariant answer = response.data;
    co_return repliesOf(answer);
}

// The profile is checked before the path is built, so a missing one ends the call with nothing
// sent. The text goes out as given, without trimming or a check for emptiness.
QCoro::Task<> V2CommentsService::postComment(QString text, bool isSeries, QString slug)
{
    const QString profileId = requireCommentsProfile();
    const QString path = commentsPathOf(isSeries, slug);
    const QJsonObject body{{profileIdField, profileId}, {QStringLiteral("body"), text}};
    co_await apiClient().post(path, body);
}

QCoro::Task<QList<CommentRepliesDataModel>> V2CommentsService::postReply(QString text, QString commentId)
{
    const QString profileId = requireCommentsProfile();
    const QString path = apiPath({kComments, commentId, QStringLiteral("replies")});
    const QJsonObject body{{profileIdField, profileId}, {QStringLiteral("body"), text}};
    co_await apiClient().post(path, body);
    // This is a second request. If it fails, the caller gets the exception although the reply
    // itself has already been posted, so repeating the whole call would post the text again.
    co_return co_await fetchReplies(commentId);
}

QCoro::Task<CommentLikesData> V2CommentsService::likeComment(QString commentId)
{
    const QString profileId = requireCommentsProfile();
    const QString path = apiPath({kComments, commentId, QStringLiteral("like")});
    const QJsonObject body{{profileIdField, profileId}};
    const HttpResponse response = co_await apiClient().post(path, body);
    // Unlike the other comment writes, this one needs the answer's content, because the new count
    // and the liked state are read from it.
    const QVariantMap answer = requireObject(response.data, kCommentRecord, path);
    CommendDataLiker liker;
    liker.likes = textFormAt(answer, QStringLiteral("like_count"));
    liker.dislikes = QStringLiteral("0");
    liker.user_desklik_status = 0;
    liker.user_like_status = flag(answer, QStringLiteral("liked")) ? 1 : 0;
    liker.comment_id = textFormAt(answer, QStringLiteral("comment_id"));
    CommentLikesData likes;
    // Both texts are fixed; whether the viewer likes the comment now is told by user_like_status,
    // which follows the answer's "liked".
    likes.status = QStringLiteral("success");
    likes.message = QStringLiteral("liked");
    likes.data = liker;
    co_return likes;
}

QCoro::Task<CommentSpoilReport> V2CommentsService::reportSpoiler(QString commentId, QString reason)
{
    const QString profileId = requireCommentsProfile();
    const QString path = apiPath({kComments, commentId, QStringLiteral("report-spoiler")});
    const QJsonObject body{{profileIdField, profileId}, {QStringLiteral("reason"), reason}};
    co_await apiClient().post(path, body);
    // The answer is not read. A failed request leaves as an exception, so getting here is what
    // "success" stands for.
    CommentSpoilReport report;
    report.status = QStringLiteral("success");
    report.message = QStringLiteral("Reported");
    co_return report;
}
