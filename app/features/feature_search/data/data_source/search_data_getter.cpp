/*
 * Sends the legacy text search. searchQuery turns the request record into ordered pairs, and
 * search writes them into the script's path, posts it through the domain failover and returns the
 * response unjudged.
 */
#include "app/features/feature_search/data/data_source/search_data_getter.h"

#include "app/core/services/secure_api_service.h"
#include "app/core/utils/url_text.h"
#include "app/core/utils/utils.h"
#include "platform/debug_log.h"
#include "platform/http_client.h"

namespace {
QString flag(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }
} // namespace

QList<QPair<QString, QString>> SearchDataGetter::searchQuery(const SearchParamsQuery &params, const QString &version)
{
    // Query "dune", page 2 and year "2021" give page=2, query=dune, year=2021, then the version,
    // advancedQuery=false and support_area=true.
    QList<QPair<QString, QString>> query{{QStringLiteral("page"), QString::number(params.page)},
                                         {QStringLiteral("query"), params.query}};
    const auto optional = [&query](const char *key, const std::optional<QString> &value) {
        // Only an unset value is left out; a set but empty string is still sent.
        if (value)
            query.append({QString::fromLatin1(key), *value});
    };
    optional("type", params.type);
    optional("zhanner", params.zhanner);
    optional("imdb", params.imdb);
    optional("year", params.year);
    query.append({QStringLiteral("version"), version});
    query.append({QStringLiteral("advancedQuery"), flag(params.advancedQuery)});
    query.append({QStringLiteral("support_area"), flag(true)});
    return query;
}

QCoro::Task<HttpResponse> SearchDataGetter::search(SearchParamsQuery params)
{
    const HttpClient client;
    // The query is written into the path so that its order is kept.
    const QString path = withOrderedQuery(scriptPath, searchQuery(params, appBuildNumber()));
    RequestOptions options;
    // The body stays undecoded text, because the script may answer with plain words instead of
    // JSON.
    options.responseType = ResponseType::text;
    // The repository tells 200, 503 and the rest apart itself, so no status may become an
    // exception here.
    options.validateStatus = [](int) { return true; };
    const HttpResponse response =
        co_await requestWithDomainFailover(QStringLiteral("POST"), path, client, RequestBody(), options);
    debugLog(QStringLiteral("🔍 [Search API] Search completed for query: '%1'").arg(params.query));
    co_return response;
}
