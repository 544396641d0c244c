#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariantMap>
#include <optional>

// The filter set of the explore grid. A filter set is never changed in
// place: copyWith makes a copy with the given fields replaced.
struct ExploreFilters
{
    double minImdb = 7;             // 0 means no minimum
    int yearFrom = 0;               // 0 or less means all years
    QString sort = QStringLiteral("views");  // "views", "newest" or "rating"
    QString type = QStringLiteral("all");    // "all", "movie" or "series"

    // The defaults: minimum rating 7, from two years before the current
    // local calendar year (by the app clock), sorted by views, all types.
    static ExploreFilters defaults();

    ExploreFilters copyWith(std::optional<double> minImdb = std::nullopt,
                            std::optional<QString> sort = std::nullopt,
                            std::optional<QString> type = std::nullopt,
                            std::optional<int> yearFrom = std::nullopt) const;

    bool operator==(const ExploreFilters &) const = default;
};

// One item of the explore answer. Values are read by their text form;
// "imdb_rating" must be a number (else JsonTypeError).
struct ExploreItem
{
    QString id;
    QString title;
    QString slug;
    std::optional<QString> posterUrl;
    std::optional<QString> backdropUrl;
    QString contentType = QStringLiteral("movie");
    std::optional<double> imdbRating;

    static ExploreItem fromJson(const QVariantMap &json);

    bool operator==(const ExploreItem &) const = default;
};
