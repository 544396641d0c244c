#pragma once

#include "platform/http_client.h"
#include "platform/http_response.h"

#include <QString>
#include <QCoro/QCoroTask>

#include <optional>

// The legacy artist script: GET "artist.php" through the domain failover,
// the query in the script's order. Every status is an answer for the
// repository to judge.
class ArtistGetter
{
public:
    explicit ArtistGetter(HttpClient client = HttpClient()) : m_client(std::move(client)) {}
    virtual ~ArtistGetter() = default;

    HttpClient client() const { return m_client; }

    // "type" get, "version", "mtype" suggestion, "user_tag", "limit", "page",
    // then "name": without a value while there is no search text.
    virtual QCoro::Task<HttpResponse> getArtists(int limit, int page, std::optional<QString> name);
    // "type" getArtistData, "version", "mtype" artist, "user_tag", "limit",
    // "page", "artist_name", "artist_tag".
    virtual QCoro::Task<HttpResponse> getArtistVideos(int limit, int page, QString artistName, QString artistTag);

    static QString artistsPath(int limit, int page, const std::optional<QString> &name);
    static QString artistVideosPath(int limit, int page, const QString &artistName, const QString &artistTag);

private:
    QCoro::Task<HttpResponse> get(QString path);
    HttpClient m_client;
};
