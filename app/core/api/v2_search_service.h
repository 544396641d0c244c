#pragma once

#include "app/core/models/search_model.h"

#include <QList>
#include <QString>
#include <QVariantMap>
#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class LunaveoApiClient;

// The search page's traffic: the text search with its filters (mapped to
// SearchModel), suggestions, explore, the page's bootstrap content and the
// popular films (handed over as JSON objects), and two search events. The
// client's failures and answers of the wrong shape reach the caller.
class V2SearchService
{
public:

    // GET "/search": hits from "items", else "hits", bare or wrapped in
    // "content"; the count is "total" when it is a number, else the hits
    // mapped. Empty filters are not sent, nor a year "0".
    QCoro::Task<SearchModel> search(QString q, QString genre, QString imdb, int page, QString type,
                                    std::optional<QString> year);
    QCoro::Task<QVariantMap> fetchSuggestions(QString q);
    // "type" and "sort" are always sent; "min_imdb" and "year_from" only above 0.
    QCoro::Task<QVariantMap> explore(int page, QString sort, QString type, int yearFrom, double minImdb);
    QCoro::Task<QVariantMap> fetchBootstrap();
    // The first 6 title objects of the film browse sections.
    QCoro::Task<QList<QVariantMap>> fetchPopularTitles();
    QCoro::Task<> trackSearchPerformed(QVariantMap filters, QString query, int resultCount);
    // Nothing is sent when both the query and the title are blank.
    QCoro::Task<> trackResultClicked(QString clickedTitle, std::optional<QString> contentSlug, QString contentType,
                                     QString query);

    static constexpr int pageSize = 30;
    static constexpr int explorePageSize = 24;
    static constexpr int popularTitles = 6;

};
