#pragma once

#include "app/core/models/home_catagory.h"
#include "app/core/models/type_show.h"
#include "app/core/models/genre_browse_result.h"
#include "app/core/models/genre_nav_args.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class LunaveoApiClient;

// The browsable catalogue of the v2 API in the home model tree: genre chips,
// the film and series pages, the home page's "load more" rows and the
// genre-filtered browse pages. Every request carries the viewer's
// "mature_allowed". The client's failures and answers of the wrong shape
// (JsonTypeError) reach the caller.
class V2BrowseService
{
public:

    // GET "/genres": the chips in the server's order.
    QCoro::Task<QList<TypeShow>> fetchGenres();
    // GET "/genres" for "series" or "movie": the "all" chip, then the chips.
    QCoro::Task<QList<TypeShow>> fetchGenresForType(bool isSeries);
    // One grid row "فیلم‌ها" (films) or "سریال‌ها" (series) of page `page`
    // (1 when below 1).
    QCoro::Task<HomeCatagory> listMovies(int page, int limit = 30);
    QCoro::Task<HomeCatagory> listSeries(int page, int limit = 30);
    // GET `path` with "page" and "limit": at most one row of `title`, its
    // cards of `cardType` ("video" or "session"); the rating is read from
    // "imdbRating" only.
    QCoro::Task<HomeCatagory> fetchCatalogPage(QString cardType, int limit, int page, QString path, QString title);
    // GET "/movies/browse" and "/series/browse": one row per section that has
    // cards. The genre is sent trimmed, and only when it is not empty or
    // "all".
    QCoro::Task<HomeCatagory> browseMovies(QString genre);
    QCoro::Task<HomeCatagory> browseSeries(QString genre);
    // The sections of `path` as rows; the rating is "imdbRating", else
    // "rating".
    QCoro::Task<HomeCatagory> fetchBrowseSections(QString genre, QString cardType, QString pageName, QString path);

    // The chips of a genre answer (a list, or an object's "items"): elements
    // without a slug or a title are dropped, an empty icon is absent; with
    // `withAllChip` the "all" chip comes first. JsonTypeError for an answer
    // that is neither a list nor an object.
    static QList<TypeShow> parseGenres(const QVariant &answer, bool withAllChip);

};

// One genre's page of titles, and the genre's own record.
class V2GenreService
{
public:

    // GET "/genres/<slug>/browse" with the tab, the sort, "dubbed" only when
    // on, the page and 20 titles a page.
    QCoro::Task<GenreBrowseResult> browseGenre(GenreContentTab tab, bool dubbed, int page, QString slug,
                                               GenreSortOption sort);
    // GET "/genres/<slug>" without a query; nothing on any failure.
    QCoro::Task<std::optional<GenreInfo>> fetchGenreInfo(QString slug);
    // The arguments completed from the genre record (its slug, title, icon
    // and description where they are not empty); unchanged without one.
    QCoro::Task<GenreNavArgs> resolveNavArgs(GenreNavArgs args);

    static constexpr int pageSize = 20;

};
