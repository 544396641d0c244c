/*
 * Turns each title page operation into one request to a PHP script. The public methods only choose
 * the HTTP method, the script and the ordered parameters; the private send() writes them into the
 * path and awaits the request with domain failover. Many operations share the comment script and
 * are told apart by their "type" parameter. The user tag comes from the caller in some requests
 * and from the local store in others.
 */
#include "app/features/feature_detail_page/data/data_source/video_detail_data_getter.h"

#include "app/core/utils/url_text.h"
#include "app/core/services/local_store.h"
#include "app/core/services/secure_api_service.h"
#include "app/core/services/stored_keys.h"
#include "app/core/utils/utils.h"

#include <QUrl>

namespace {
const QString kGet = QStringLiteral("GET");
const QString kPost = QStringLiteral("POST");
const QString kComment = QStringLiteral("comment.php");

using Query = VideoDetailDataGetter::Query;

QPair<QString, QString> param(const QString &key, const QString &value) { return {key, value}; }
QPair<QString, QString> versionParam() { return {QStringLiteral("version"), appBuildNumber()}; }
// Reads the tag from the local store each time a query is built, so a request carries the user
// stored at that moment.
QPair<QString, QString> storedUserTagParam()
{
    return {QStringLiteral("user_tag"), localStoreAsText(StoredKeys::userTag)};
}
QString decimal(qint64 value) { return QString::number(value); }

// The query of the requests that address one comment; they carry no version.
Query oneCommentQuery(const QString &commentId, const QString &type)
{
    // For comment 42 and "getReply" the parameters are comment_id=42, the stored user_tag and
    // type=getReply, in that order.
    return {param(QStringLiteral("comment_id"), commentId), storedUserTagParam(), param(QStringLiteral("type"), type)};
}
} // namespace

VideoDetailDataGetter::VideoDetailDataGetter(HttpClient client) : _client(std::move(client)) {}

// The callers return this task and drop their local query at once, so the arguments are taken by
// value and live in the coroutine's own frame while the request runs.
QCoro::Task<HttpResponse> VideoDetailDataGetter::send(QString method, QString script, Query query)
{
    // The query is written into the path so that its order is kept; the
    // client's own query map would sort it.
    const QString path = withOrderedQuery(script, query);
    // The answer is asked for as text; parsing it is left to whoever receives the response.
    RequestOptions options;
    options.responseType = ResponseType::text;
    const HttpResponse response =
        co_await requestWithDomainFailover(method, path, _client, RequestBody(), options);
    co_return response;
}

QCoro::Task<HttpResponse> VideoDetailDataGetter::getVideoDetail(QString tag, QString userTag)
{
    // The user tag is the caller's here, not the stored one, and the limit is fixed at 1.
    const Query query{param(QStringLiteral("tag"), tag), param(QStringLiteral("user_tag"), userTag),
                      param(QStringLiteral("type"), QStringLiteral("get")), param(QStringLiteral("limit"), decimal(1)),
                      versionParam()};
    return send(kGet, QStringLiteral("video.php"), query);
}

QCoro::Task<HttpResponse> VideoDetailDataGetter::bookmarkVideo(QString tag, QString userTag, QString type)
{
    // The title goes under "vid_tag" here, not "tag" as in getVideoDetail, and `type` is passed on
    // unchecked.
    const Query query{param(QStringLiteral("vid_tag"), tag), param(QStringLiteral("user_tag"), userTag),
                      param(QStringLiteral("type"), type), versionParam()};
    return send(kPost, QStringLiteral("user_bookmark.php"), query);
}

QCoro::Task<HttpResponse> VideoDetailDataGetter::favoriteVideo(QString tag, QString userTag, QString type)
{
    const Query query{param(QStringLiteral("vid_tag"), tag), param(QStringLiteral("user_tag"), userTag),
                      param(QStringLiteral("type"), type), versionParam()};
    return send(kPost, QStringLiteral("user_favorite.php"), query);
}

QCoro::Task<HttpResponse> VideoDetailDataGetter::getSuggestions(QString tagData, QString tag)
{
    // Both title parameters come from the caller, while the user is the stored one.
    const Query query{param(QStringLiteral("video_tags"), tagData), param(QStringLiteral("video_select_tag"), tag),
                      storedUserTagParam(), versionParam()};
    return send(kPost, QStringLiteral("suggestion.php"), query);
}

QCoro::Task<HttpResponse> VideoDetailDataGetter::getGallery(QString galleryId)
{
    const Query query{param(QStringLiteral("gallery_id"), galleryId), versionParam()};
    return send(kPost, QStringLiteral("photogallery.php"), query);
}

QCoro::Task<HttpResponse> VideoDetailDataGetter::getComments(QString tag)
{
    // The page is fixed at 1, so later pages cannot be reached through this method. The single
    // title tag travels under "video_tags", the key that getSuggestions uses for its tag data.
    const Query query{param(QStringLiteral("video_tags"), tag), versionParam(), storedUserTagParam(),
                      param(QStringLiteral("type"), QStringLiteral("get")), param(QStringLiteral("page"), decimal(1))};
    return send(kPost, kComment, query);
}

QCoro::Task<HttpResponse> VideoDetailDataGetter::getCommentReplies(qint64 commentId)
{
    return send(kPost, kComment, oneCommentQuery(decimal(commentId), QStringLiteral("getReply")));
}

QCoro::Task<HttpResponse> VideoDetailDataGetter::likeComment(qint64 commentId)
{
    return send(kPost, kComment, oneCommentQuery(decimal(commentId), QStringLiteral("submitLike")));
}

QCoro::Task<HttpResponse> VideoDetailDataGetter::dislikeComment(qint64 commentId)
{
    return send(kPost, kComment, oneCommentQuery(decimal(commentId), QStringLiteral("submitDislike")));
}

QCoro::Task<HttpResponse> VideoDetailDataGetter::replyToComment(qint64 commentId, QString text)
{
    // Built by hand because of the extra reply text; like the other requests that address one
    // comment, it takes the stored user and carries no version.
    const Query query{param(QStringLiteral("comment_id"), decimal(commentId)), param(QStringLiteral("reply_text"), text),
                      storedUserTagParam(), param(QStringLiteral("type"), QStringLiteral("submitReply"))};
    return send(kPost, kComment, query);
}

QCoro::Task<HttpResponse> VideoDetailDataGetter::reportSpoiler(QString commentId)
{
    return send(kPost, kComment, oneCommentQuery(commentId, QStringLiteral("reportSpoiler")));
}

QCoro::Task<HttpResponse> VideoDetailDataGetter::addComment(QString tag, QString userTag, QString message)
{
    // Unlike a reply, a new comment names its user from the caller's argument, and its keys have a
    // "comment_" prefix of their own.
    const Query query{param(QStringLiteral("comment_vid_tag"), tag), param(QStringLiteral("comment_user_tag"), userTag),
                      param(QStringLiteral("comment_message"), message), param(QStringLiteral("type"), QStringLiteral("add")),
                      versionParam()};
    return send(kPost, kComment, query);
}

QCoro::Task<HttpResponse> VideoDetailDataGetter::getIpLocation()
{
    // The one request sent without parameters, not even the version.
    return send(kGet, QStringLiteral("ip.php"), Query());
}
