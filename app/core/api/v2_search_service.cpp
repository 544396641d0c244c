/*
 * Queries the search, suggestion, explore, bootstrap and browse endpoints and posts the user's
 * search events. Optional filters are left out of a query when they hold their neutral value, and
 * the mature-content setting is merged in last, except for bootstrap, which takes no query. Search
 * hits and popular titles are converted here; the other reads return the checked answer map as it
 * came. Both event calls post to one path and differ by "event_type".
 */
#include "app/core/api/v2_search_service.h"

#include "app/core/api/lunaveo_api_client.h"
#include "app/core/api/v2_layout_service.h"
#include "app/core/api/v2_service_support.h"

#include <QJsonObject>

using namespace RecordJson;
using namespace V2Services;

namespace {
const QString kSearchRecord = QStringLiteral("V2SearchService");
const QString kEvents = QStringLiteral("/search/events");

// Without a selected profile the key is omitted, so an event never carries an empty profile id.
void addProfile(QJsonObject &body)
{
    const QString profileId = storedProfileId();
    if (!profileId.isEmpty())
        body.insert(QStringLiteral("profile_id"), profileId);
}
// Reads the hits from "items" when present and from "hits" otherwise. The status is fixed to
// "success" because a failed request has already thrown before this point.
SearchModel searchModelOf(const QVariantMap &answer)
{
    const QString key = isPresent(answer, QStringLiteral("items")) ? QStringLiteral("items") : QStringLiteral("hits");
    QList<SearchVideo> hits;
    for (const QVariant &hit : listAt(answer, key, kSearchRecord))
        hits.append(SearchVideo::fromV2SearchHit(requireMapElement(hit, key, kSearchRecord)));

    SearchModel model;
    // The count is the server's total, which may exceed the hits on this page: a total of 57 with
    // 20 hits gives 57. Without a numeric total it falls back to the 20 received.
    const QVariant total = answer.value(QStringLiteral("total"));
    if (kindOf(total) == Kind::Integer)
        model.count = total.toLongLong();
    else if (kindOf(total) == Kind::Real)
        model.count = truncate(total.toDouble());
    else
        model.count = hits.size();
    model.data = hits;
    model.status = QStringLiteral("success");
    model.message = QString();
    return model;
}

// The first title objects of the sections, at most popularTitles.
QList<QVariantMap> popularTitlesOf(const QVariantMap &answer)
{
    QList<QVariantMap> titles;
    for (const QVariant &section : listAt(answer, QStringLiteral("sections"), kSearchRecord)) {
        // Entries of the wrong kind are skipped here, whereas searchModelOf passes its hits
        // through requireMapElement.
        if (kindOf(section) != Kind::Map)
            continue;
        for (const QVariant &item : listAt(section.toMap(), QStringLiteral("items"), kSearchRecord)) {
            if (kindOf(item) != Kind::Map)
                continue;
            titles.append(item.toMap());
            // Checked right after the append, so the list stops exactly at the limit and both
            // loops end. A title found in two sections is kept twice and uses up two places.
            if (titles.size() == V2SearchService::popularTitles)
                return titles;
        }
    }
    return titles;
}
} // namespace


// The text, page and limit are sent even when the text is empty, so a search by filters alone is
// possible.
QCoro::Task<SearchModel> V2SearchService::search(QString q, QString genre, QString imdb, int page, QString type,
                                                 std::optional<QString> year)
{
    QVariantMap query{{QStringLiteral("q"), q}, {QStringLiteral("page"), page}, {QStringLiteral("limit"), pageSize}};
    if (!type.isEmpty())
        query.insert(QStringLiteral("type"), type);
    if (!genre.isEmpty())
        query.insert(QStringLiteral("genre"), genre);
    // The text "0" stands for no year, just like an absent or empty one.
    if (year && !year->isEmpty() && *year != QLatin1String("0"))
        query.insert(QStringLiteral("year"), *year);
    if (!imdb.isEmpty())
        query.insert(QStringLiteral("imdb"), imdb);
    // Inserting a whole map replaces keys that already exist, so this setting wins over the values
    // above. Keep it last.
    query.insert(matureAllowedQuery());

    const QString path = QStringLiteral("/search");
    const HttpResponse response = co_await apiClient().get(path, query);
    const QVariant answer = response.data;
    co_return searchModelOf(requireObject(answer, kSearchRecord, path));
}

QCoro::Task<QVariantMap> V2SearchService::fetchSuggestions(QString q)
{
    QVariantMap query{{QStringLiteral("q"), q}};
    query.insert(matureAllowedQuery());
    const QString path = QStringLiteral("/search/suggestions");
    const HttpResponse response = co_await apiClient().get(path, query);
    const QVariant answer = response.data;
    co_return requireObject(answer, kSearchRecord, path);
}

// Type and sort are sent as given, even when empty. The two numeric filters apply only above zero:
// a minimum of 6.5 is sent, while 0 means no limit.
QCoro::Task<QVariantMap> V2SearchService::explore(int page, QString sort, QString type, int yearFrom, double minImdb)
{
    QVariantMap query{{QStringLiteral("page"), page},
                      {QStringLiteral("limit"), explorePageSize},
                      {QStringLiteral("type"), type},
                      {QStringLiteral("sort"), sort}};
    if (minImdb > 0)
        query.insert(QStringLiteral("min_imdb"), minImdb);
    if (yearFrom > 0)
        query.insert(QStringLiteral("year_from"), yearFrom);
    query.insert(matureAllowedQuery());
    const QString path = QStringLiteral("/search/explore");
    const HttpResponse response = co_await apiClient().get(path, query);
    co_return requireObject(response.data, kSearchRecord, path);
}

QCoro::Task<QVariantMap> V2SearchService::fetchBootstrap()
{
    const QString path = QStringLiteral("/search/bootstrap");
    const HttpResponse response = co_await apiClient().get(path);
    co_return requireObject(response.data, kSearchRecord, path);
}

QCoro::Task<QList<QVariantMap>> V2SearchService::fetchPopularTitles()
{
    // Asks for two sections that could each fill the list, so the second can top up a short first
    // one; popularTitlesOf cuts the surplus.
    QVariantMap query{{QStringLiteral("sectionsLimit"), 2}, {QStringLiteral("itemsPerSection"), popularTitles}};
    query.insert(matureAllowedQuery());
    const QString path = QStringLiteral("/movies/browse");
    const HttpResponse response = co_await apiClient().get(path, query);
    const QVariant answer = response.data;
    co_return popularTitlesOf(requireObject(answer, kSearchRecord, path));
}

// Sends the filters even when the map is empty, and a failure of the request reaches the caller.
QCoro::Task<> V2SearchService::trackSearchPerformed(QVariantMap filters, QString query, int resultCount)
{
    QJsonObject body{{QStringLiteral("query"), query},
                     {QStringLiteral("event_type"), QStringLiteral("search_performed")},
                     {QStringLiteral("result_count"), resultCount}};
    addProfile(body);
    body.insert(QStringLiteral("filters"), QJsonObject::fromVariantMap(filters));
    co_await apiClient().post(kEvents, body);
}

QCoro::Task<> V2SearchService::trackResultClicked(QString clickedTitle, std::optional<QString> contentSlug,
                                                  QString contentType, QString query)
{
    const QString title = clickedTitle.trimmed();
    const QString text = query.trimmed();
    // With neither a title nor a query after trimming there is nothing to record, and the call
    // ends without a request.
    if (title.isEmpty() && text.isEmpty())
        co_return;
    QJsonObject filters;
    if (!title.isEmpty())
        filters.insert(QStringLiteral("clicked_title"), title);
    if (contentSlug && !contentSlug->isEmpty())
        filters.insert(QStringLiteral("content_slug"), *contentSlug);
    if (!contentType.isEmpty())
        filters.insert(QStringLiteral("content_type"), contentType);
    // The title stands in for a blank query: a click on " Dune " without text sends "Dune" both as
    // the query and as "clicked_title".
    QJsonObject body{{QStringLiteral("query"), text.isEmpty() ? title : text},
                     {QStringLiteral("event_type"), QStringLiteral("result_clicked")}};
    addProfile(body);
    // Inserting copies the object's present content, so the filters must be complete by now.
    body.insert(QStringLiteral("filters"), filters);
    co_await apiClient().post(kEvents, body);
}
