#pragma once

#include "app/core/params/play_list_params.h"
#include "platform/http_client.h"
#include "platform/http_response.h"

#include <QVariantMap>
#include <QCoro/QCoroTask>

// The play-list script, through the domain failover. Every status is an
// answer for the repository to judge.
class PlayListDataGetter
{
public:
    explicit PlayListDataGetter(HttpClient client = HttpClient()) : m_client(std::move(client)) {}
    virtual ~PlayListDataGetter() = default;

    // GET "play_list.php" with "version", "playlist_id", "playlist_type",
    // "keyWord", "video_ids" and "vtype"; no page size or offset.
    virtual QCoro::Task<HttpResponse> fetchPlayList(PlayListParams params);

    static QVariantMap playListQuery(const PlayListParams &params);

private:
    HttpClient m_client;
};
