#pragma once

#include "platform/http_client.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QCoro/QCoroTask>

// The title page's requests to the older form-based interface: one script
// request per operation, answered unchanged (reading the answers is the
// repository's work). Every parameter travels in the query string, in the
// order given, also for POST, which carries no body; a parameter without a
// value is sent empty ("user_tag="). Failures are not caught here: a
// transport failure left after the base failover, or a status outside 200 to
// 299, reaches the caller as the client's HttpException.
class VideoDetailDataGetter
{
public:
    // Query parameters in the order they are sent.
    using Query = QList<QPair<QString, QString>>;

    explicit VideoDetailDataGetter(HttpClient client);

    QCoro::Task<HttpResponse> getVideoDetail(QString tag, QString userTag);
    QCoro::Task<HttpResponse> bookmarkVideo(QString tag, QString userTag, QString type);
    QCoro::Task<HttpResponse> favoriteVideo(QString tag, QString userTag, QString type);
    QCoro::Task<HttpResponse> getSuggestions(QString tagData, QString tag);
    QCoro::Task<HttpResponse> getGallery(QString galleryId);
    QCoro::Task<HttpResponse> getComments(QString tag);
    QCoro::Task<HttpResponse> getCommentReplies(qint64 commentId);
    QCoro::Task<HttpResponse> likeComment(qint64 commentId);
    QCoro::Task<HttpResponse> dislikeComment(qint64 commentId);
    QCoro::Task<HttpResponse> replyToComment(qint64 commentId, QString text);
    // The id goes out exactly as given.
    QCoro::Task<HttpResponse> reportSpoiler(QString commentId);
    QCoro::Task<HttpResponse> addComment(QString tag, QString userTag, QString message);
    QCoro::Task<HttpResponse> getIpLocation();

private:
    QCoro::Task<HttpResponse> send(QString method, QString script, Query query);

    HttpClient _client;
};
