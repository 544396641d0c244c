/*
 * Builds the request paths of one script and sends them as GET requests through the domain
 * failover. Each of the two requests has a static path function, so the exact query can be had
 * without sending anything; the request method passes that path to the shared get(). There every
 * status is accepted, so a refused request comes back as a response and the repository decides
 * what it means.
 */
#include "app/features/feature_artist/data/artist_getter.h"

#include "app/core/services/local_store.h"
#include "app/core/services/secure_api_service.h"
#include "app/core/services/stored_keys.h"
#include "app/core/utils/url_text.h"
#include "app/core/utils/utils.h"

namespace {
const QString kArtistScript = QStringLiteral("artist.php");

// The six pairs both requests begin with. They are a list and not a map because the query must
// keep this order; each caller appends its own pairs after "page".
QList<QPair<QString, QString>> artistQueryHead(const char *type, const char *mtype, int limit, int page)
{
    return {{QStringLiteral("type"), QString::fromLatin1(type)},
            {QStringLiteral("version"), appBuildNumber()},
            {QStringLiteral("mtype"), QString::fromLatin1(mtype)},
            {QStringLiteral("user_tag"), localStoreAsText(StoredKeys::userTag)},
            {QStringLiteral("limit"), QString::number(limit)},
            {QStringLiteral("page"), QString::number(page)}};
}
} // namespace

QString ArtistGetter::artistsPath(int limit, int page, const std::optional<QString> &name)
{
    QList<QPair<QString, QString>> query = artistQueryHead("get", "suggestion", limit, page);
    if (name)
        query.append({QStringLiteral("name"), *name});
    const QString path = withOrderedQuery(kArtistScript, query);
    // Without a name the key is added bare, so the path ends in "&name" with no "=". A plain "&"
    // is enough because the six head pairs already stand before it.
    return name ? path : path + QStringLiteral("&name");
}

QString ArtistGetter::artistVideosPath(int limit, int page, const QString &artistName, const QString &artistTag)
{
    QList<QPair<QString, QString>> query = artistQueryHead("getArtistData", "artist", limit, page);
    query.append({QStringLiteral("artist_name"), artistName});
    query.append({QStringLiteral("artist_tag"), artistTag});
    return withOrderedQuery(kArtistScript, query);
}

QCoro::Task<HttpResponse> ArtistGetter::getArtists(int limit, int page, std::optional<QString> name)
{
    return get(artistsPath(limit, page, name));
}

QCoro::Task<HttpResponse> ArtistGetter::getArtistVideos(int limit, int page, QString artistName, QString artistTag)
{
    return get(artistVideosPath(limit, page, artistName, artistTag));
}

// The path is taken by value so that the coroutine owns it while the request is waited for. It
// also reads m_client, so the getter has to outlive the start of the request.
QCoro::Task<HttpResponse> ArtistGetter::get(QString path)
{
    RequestOptions options;
    options.validateStatus = [](int) { return true; };
    const HttpResponse response =
        co_await requestWithDomainFailover(QStringLiteral("GET"), path, m_client, RequestBody(), options);
    co_return response;
}
