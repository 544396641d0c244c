/*
 * Sends the catalogue requests as POSTs whose parameters all travel in the query, beside an empty
 * RequestBody. The two page fetches share pageQuery() and differ in its "typePage"; they and the
 * show-type fetch go out through post(), which uses the one m_client.
 */
#include "app/features/feature_movies_series/data/movies_serias_data_source.h"

#include "app/core/services/local_store.h"
#include "app/core/services/secure_api_service.h"
#include "app/core/services/stored_keys.h"
#include "platform/debug_log.h"

QVariantMap MoviesSeriasDataSource::pageQuery(const QString &typePage, int page)
{
    return QVariantMap{{QStringLiteral("typePage"), typePage},
                       {QStringLiteral("page"), page},
                       {QStringLiteral("showType"), QString()},
                       {QStringLiteral("q"), QString()},
                       {QStringLiteral("user_tag"), localStoreAsText(StoredKeys::userTag)},
                       {QStringLiteral("support_area"), true}};
}

QCoro::Task<HttpResponse> MoviesSeriasDataSource::post(QString script, QVariantMap query)
{
    RequestOptions options;
    // Accepting every code lets a 404 come back as a response, so the repository's check of
    // statusCode can see it.
    options.validateStatus = [](int) { return true; };
    const HttpResponse response =
        co_await requestWithDomainFailover(QStringLiteral("POST"), script, m_client, RequestBody(), options, query);
    co_return response;
}

QCoro::Task<HttpResponse> MoviesSeriasDataSource::fetchMoviesPage(int page)
{
    debugLog(QStringLiteral("🎬 [Movies API] Fetching movies - Page: %1, Type: , Query: ").arg(page));
    const QVariantMap query = pageQuery(QStringLiteral("video"), page);
    const HttpResponse response = co_await post(QStringLiteral("home.php"), query);
    debugLog(QStringLiteral("✅ [Movies API] Response received successfully"));
    co_return response;
}

QCoro::Task<HttpResponse> MoviesSeriasDataSource::fetchSeriesPage(int page)
{
    // Returns post()'s task without awaiting it. This relies on post() taking its arguments by
    // value: the temporaries built here are gone while the request is still running.
    return post(QStringLiteral("home.php"), pageQuery(QStringLiteral("session"), page));
}

QCoro::Task<HttpResponse> MoviesSeriasDataSource::fetchShowTypes()
{
    return post(QStringLiteral("movies_serias.php"), QVariantMap{{QStringLiteral("type"), QStringLiteral("getShowType")}});
}
