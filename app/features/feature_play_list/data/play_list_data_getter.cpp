/*
 * Sends the play list request as a GET with domain failover and hands back the raw response,
 * leaving status and body to the caller.
 */
#include "app/features/feature_play_list/data/play_list_data_getter.h"

#include "app/core/services/secure_api_service.h"
#include "platform/debug_log.h"

#include <QJsonDocument>
#include <QJsonObject>

QVariantMap PlayListDataGetter::playListQuery(const PlayListParams &params)
{
    return QVariantMap{{QStringLiteral("version"), params.version},
                       {QStringLiteral("playlist_id"), params.playlistId},
                       {QStringLiteral("playlist_type"), params.playlistType},
                       {QStringLiteral("keyWord"), params.keyWord},
                       {QStringLiteral("video_ids"), params.videoIds},
                       {QStringLiteral("vtype"), videoTypeTypeWireValue(params.videoType)}};
}

// The params are taken by value so the coroutine owns them while it is suspended.
QCoro::Task<HttpResponse> PlayListDataGetter::fetchPlayList(PlayListParams params)
{
    const QVariantMap query = playListQuery(params);
    debugLog(QStringLiteral("📋 [Playlist] query: ")
             + QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(query)).toJson(QJsonDocument::Compact)));
    RequestOptions options;
    // Accepting every status makes an error such as 404 arrive as a response; the repository then
    // compares statusCode with 200 itself.
    options.validateStatus = [](int) { return true; };
    const HttpResponse response = co_await requestWithDomainFailover(QStringLiteral("GET"), QStringLiteral("play_list.php"),
                                                                     m_client, RequestBody(), options, query);
    co_return response;
}
