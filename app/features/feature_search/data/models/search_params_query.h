#pragma once

#include <QString>
#include <optional>

// The request record of a text search.
struct SearchParamsQuery
{
    QString query;                   // as typed, not trimmed
    int page = 1;                    // first page 1
    std::optional<QString> type;     // "movie" or "series"
    std::optional<QString> zhanner;  // the genre
    std::optional<QString> imdb;     // the minimum IMDb rating
    std::optional<QString> year;
    bool advancedQuery = false;

    bool operator==(const SearchParamsQuery &) const = default;
};
