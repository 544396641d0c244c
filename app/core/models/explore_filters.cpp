/*
 * Builds the starting filter set, derives changed copies of it, and reads one item of the explore
 * answer from its JSON map.
 */
#include "app/core/models/explore_filters.h"

#include "platform/clock.h"
#include "app/core/utils/record_json.h"

using namespace RecordJson;

ExploreFilters ExploreFilters::defaults()
{
    ExploreFilters f;
    // Converting to local time before taking the year matters around New Year, when UTC may be in
    // another year. A local date in 2025 gives 2023; the other fields keep their member defaults.
    f.yearFrom = Clock::instance().now().toLocalTime().date().year() - 2;
    return f;
}

ExploreFilters ExploreFilters::copyWith(std::optional<double> minImdb, std::optional<QString> sort,
                                        std::optional<QString> type, std::optional<int> yearFrom) const
{
    ExploreFilters f = *this;
    if (minImdb)
        f.minImdb = *minImdb;
    if (sort)
        f.sort = *sort;
    if (type)
        f.type = *type;
    // The test is on the optional and not on the number, so passing 0 does replace the year and
    // selects all years.
    if (yearFrom)
        f.yearFrom = *yearFrom;
    return f;
}

ExploreItem ExploreItem::fromJson(const QVariantMap &json)
{
    ExploreItem item;
    item.id = textFormAt(json, QStringLiteral("id")).value_or(QString());
    item.title = textFormAt(json, QStringLiteral("title")).value_or(QString());
    item.slug = textFormAt(json, QStringLiteral("slug")).value_or(QString());
    item.posterUrl = textFormAt(json, QStringLiteral("poster_url"));
    item.backdropUrl = textFormAt(json, QStringLiteral("backdrop_url"));
    item.contentType = textFormAt(json, QStringLiteral("content_type")).value_or(QStringLiteral("movie"));
    item.imdbRating = optReal(json, QStringLiteral("imdb_rating"), QStringLiteral("ExploreItem"));
    return item;
}

