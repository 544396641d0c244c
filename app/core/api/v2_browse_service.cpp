/*
 * Fetches the movie, series and genre listings and turns the answers into the row, card and chip
 * models. Each listing call builds its query, merges in the mature-content parameters, sends it
 * through the shared client and hands the checked answer to a builder that makes no requests
 * itself. Errors in the listing calls reach the caller. The single genre record is treated as
 * optional: its lookup logs a failure and yields nothing, and navigation goes on with the
 * arguments it already had.
 */
#include "app/core/api/v2_browse_service.h"

#include "app/core/api/api_path.h"
#include "app/core/api/lunaveo_api_client.h"
#include "app/core/api/v2_layout_service.h"
#include "app/core/api/v2_service_support.h"
#include "app/core/media/poster_image_tier.h"
#include "platform/debug_log.h"
#include "toolkit/async.h"

using namespace RecordJson;
using namespace V2Services;

namespace {
const QString kBrowseRecord = QStringLiteral("V2BrowseService");
const QString kGenreRecord = QStringLiteral("V2GenreService");

// A card of the grid rows. `ratingFallback`: the browse sections also read
// "rating" when "imdbRating" is missing.
HomeItemData cardOf(const QVariantMap &item, const QString &cardType, bool ratingFallback)
{
    HomeItemData card;
    const std::optional<QString> slug = textFormAt(item, QStringLiteral("slug"));
    card.id = textFormAt(item, QStringLiteral("id"));
    card.title = textFormAt(item, QStringLiteral("title"));
    card.imdb = ratingFallback ? textForm(firstPresent(item, {"imdbRating", "rating"}))
                               : textFormAt(item, QStringLiteral("imdbRating"));
    card.tag = slug;
    const std::optional<QString> poster = firstNonEmptyText(item, {"posterUrl", "image"});
    card.thumbnail_1x = ratingFallback ? resolvePosterUrl(poster, slug, PosterImageTier::card)
                                       : posterUrlOf(poster, slug, PosterImageTier::card);
    // Without a wide picture the poster stands in, so `thumbnail_2x` is then built from the same
    // source as `thumbnail_1x`, but at the hero tier. With neither, only the slug is left for the
    // resolver to work with.
    std::optional<QString> wide = firstNonEmptyText(item, {"backdropUrl", "landscape_image"});
    if (!wide)
        wide = poster;
    card.thumbnail_2x = resolvePosterUrl(wide, slug, PosterImageTier::hero);
    card.type = cardType;
    return card;
}

// The size and colour values are fixed here and held as text. The cards are taken by value and
// moved on, so the caller's own list stays intact.
HomeCatagoryItemModel gridRow(QList<HomeItemData> cards, const std::optional<QString> &title)
{
    HomeCatagoryItemModel row(std::move(cards), title, QStringLiteral("grid"));
    row.valueType = QStringLiteral("video");
    row.viewWidth = QStringLiteral("140");
    row.viewHeight = QStringLiteral("220");
    row.viewColor = QStringLiteral("#1A1A2E");
    row.colorAlpha = QStringLiteral("255");
    return row;
}

// "success" and "200" are set here and not read from the server: a failed request or parse has
// thrown before this point. A page with no rows is still a success.
HomeCatagory pageOf(const QString &page, QList<HomeCatagoryItemModel> rows)
{
    HomeCatagoryData data;
    data.page = page;
    data.rows = std::move(rows);
    HomeCatagory envelope;
    envelope.status = QStringLiteral("success");
    envelope.code = QStringLiteral("200");
    envelope.data = std::move(data);
    return envelope;
}

// One grid row of the catalogue page's items; none without items.
HomeCatagory catalogPageOf(const QVariantMap &answer, const QString &cardType, const QString &path, const QString &title)
{
    QList<HomeItemData> cards;
    // Elements must be objects here, while `parseGenres` skips those that are not.
    for (const QVariant &item : listAt(answer, QStringLiteral("items"), kBrowseRecord))
        cards.append(cardOf(requireMapElement(item, QStringLiteral("items"), kBrowseRecord), cardType, false));
    QList<HomeCatagoryItemModel> rows;
    if (!cards.isEmpty())
        rows.append(gridRow(cards, title));
    // The page field holds the request path, for example "/movies", whereas the browse pages carry
    // a plain name such as "movies".
    return pageOf(path, rows);
}

// A grid row per section that has cards.
HomeCatagory sectionsPageOf(const QVariantMap &answer, const QString &cardType, const QString &pageName)
{
    QList<HomeCatagoryItemModel> rows;
    for (const QVariant &element : listAt(answer, QStringLiteral("sections"), kBrowseRecord)) {
        const QVariantMap section = requireMapElement(element, QStringLiteral("sections"), kBrowseRecord);
        QList<HomeItemData> cards;
        for (const QVariant &item : listAt(section, QStringLiteral("items"), kBrowseRecord))
            cards.append(cardOf(requireMapElement(item, QStringLiteral("items"), kBrowseRecord), cardType, true));
        // Empty sections leave no row behind: sections with 20, 0 and 5 items give two rows.
        if (cards.isEmpty())
            continue;
        HomeCatagoryItemModel row = gridRow(cards, textFormAt(section, QStringLiteral("title")));
        // The section's slug serves as both id and slug of the row. Rows of the catalogue pages
        // get neither.
        row.id = textFormAt(section, QStringLiteral("slug"));
        row.slug = row.id;
        rows.append(row);
    }
    return pageOf(pageName, rows);
}

// A page of zero or below becomes 1, so `pageQuery(0, 30)` asks for page 1 with limit 30. The
// limit goes through unchanged.
QVariantMap pageQuery(int page, int limit)
{
    return {{QStringLiteral("page"), page > 0 ? page : 1}, {QStringLiteral("limit"), limit}};
}
} // namespace


// Accepts a bare list or an object with "items". A null answer counts as no genres, which leaves
// an empty list or just the "all" chip; another kind of value throws.
QList<TypeShow> V2BrowseService::parseGenres(const QVariant &answer, bool withAllChip)
{
    QVariantList elements;
    if (kindOf(answer) == Kind::List)
        elements = answer.toList();
    else if (kindOf(answer) == Kind::Map)
        elements = listAt(answer.toMap(), QStringLiteral("items"), kBrowseRecord);
    else if (!isNull(answer))
        throw typeError(kBrowseRecord, QStringLiteral("/genres"), QStringLiteral("a list or an object"), answer);

    QList<TypeShow> chips;
    if (withAllChip) {
        // "all" is the value `fetchBrowseSections` reads as no genre filter, so the two must stay
        // the same.
        TypeShow all;
        all.typeShow = QStringLiteral("all");
        all.typeShowTitle = QStringLiteral("همه");
        chips.append(all);
    }
    for (const QVariant &element : elements) {
        if (kindOf(element) != Kind::Map)
            continue;
        const QVariantMap genre = element.toMap();
        const QString slug = textFormAt(genre, QStringLiteral("slug")).value_or(QString());
        const QString title = textFormAt(genre, QStringLiteral("title")).value_or(QString());
        // A chip needs both a slug to request by and a title to show; an entry lacking either is
        // dropped without failing the rest.
        if (slug.isEmpty() || title.isEmpty())
            continue;
        TypeShow chip;
        chip.id = textFormAt(genre, QStringLiteral("id"));
        chip.typeShow = slug;
        chip.typeShowTitle = title;
        // An icon named by a path lies under the file base.
        const QString icon = imageUrlOf(textFormAt(genre, QStringLiteral("icon")));
        // `iconUrl` is left unset when there is no icon, and not set to an empty text.
        if (!icon.isEmpty())
            chip.iconUrl = icon;
        chips.append(chip);
    }
    return chips;
}

QCoro::Task<QList<TypeShow>> V2BrowseService::fetchGenres()
{
    const HttpResponse response = co_await apiClient().get(QStringLiteral("/genres"), matureAllowedQuery());
    co_return parseGenres(response.data, false);
}

// Unlike `fetchGenres`, this narrows the genres to one content type and puts the "all" chip first.
QCoro::Task<QList<TypeShow>> V2BrowseService::fetchGenresForType(bool isSeries)
{
    QVariantMap query = matureAllowedQuery();
    query.insert(QStringLiteral("content_type"), isSeries ? QStringLiteral("series") : QStringLiteral("movie"));
    const HttpResponse response = co_await apiClient().get(QStringLiteral("/genres"), query);
    co_return parseGenres(response.data, true);
}

// Passes on the task of `fetchCatalogPage` without being a coroutine itself. That method takes the
// limit before the page, the reverse of this one, and both are integers, so a mix-up would compile
// unnoticed.
QCoro::Task<HomeCatagory> V2BrowseService::listMovies(int page, int limit)
{
    return fetchCatalogPage(QStringLiteral("video"), limit, page, QStringLiteral("/movies"), QStringLiteral("فیلم‌ها"));
}

// Series cards get the type "session", where movie cards get "video".
QCoro::Task<HomeCatagory> V2BrowseService::listSeries(int page, int limit)
{
    return fetchCatalogPage(QStringLiteral("session"), limit, page, QStringLiteral("/series"), QStringLiteral("سریال‌ها"));
}

// The strings are taken by value so that they live in the coroutine's frame; the path and title
// are used again after the request has been awaited.
QCoro::Task<HomeCatagory> V2BrowseService::fetchCatalogPage(QString cardType, int limit, int page, QString path,
                                                            QString title)
{
    QVariantMap query = pageQuery(page, limit);
    // Inserting a whole map overwrites equal keys, so the mature-content parameters win over those
    // already set.
    query.insert(matureAllowedQuery());
    const HttpResponse response = co_await apiClient().get(path, query);
    const QVariant answer = response.data;
    co_return catalogPageOf(requireObject(answer, kBrowseRecord, path), cardType, path, title);
}

QCoro::Task<HomeCatagory> V2BrowseService::browseMovies(QString genre)
{
    return fetchBrowseSections(genre, QStringLiteral("video"), QStringLiteral("movies"), QStringLiteral("/movies/browse"));
}

QCoro::Task<HomeCatagory> V2BrowseService::browseSeries(QString genre)
{
    return fetchBrowseSections(genre, QStringLiteral("session"), QStringLiteral("series"),
                               QStringLiteral("/series/browse"));
}

QCoro::Task<HomeCatagory> V2BrowseService::fetchBrowseSections(QString genre, QString cardType, QString pageName,
                                                               QString path)
{
    // Asks for at most 15 sections of 20 items, which is up to 300 cards in one answer.
    QVariantMap query{{QStringLiteral("sectionsLimit"), 15}, {QStringLiteral("itemsPerSection"), 20}};
    const QString wanted = genre.trimmed();
    // The genre is compared after trimming and with case: " all " and an empty text send no
    // filter, while "All" would be sent as a genre.
    if (!wanted.isEmpty() && wanted != QLatin1String("all"))
        query.insert(QStringLiteral("genre"), wanted);
    query.insert(matureAllowedQuery());
    const HttpResponse response = co_await apiClient().get(path, query);
    const QVariant answer = response.data;
    co_return sectionsPageOf(requireObject(answer, kBrowseRecord, path), cardType, pageName);
}


QCoro::Task<GenreBrowseResult> V2GenreService::browseGenre(GenreContentTab tab, bool dubbed, int page, QString slug,
                                                           GenreSortOption sort)
{
    const QString path = apiPath({QStringLiteral("genres"), slug, QStringLiteral("browse")});
    QVariantMap query{{QStringLiteral("content_type"), genreContentTabRequestValue(tab)},
                      {QStringLiteral("sort"), genreSortOptionName(sort)},
                      {QStringLiteral("page"), page},
                      {QStringLiteral("limit"), pageSize}};
    // The parameter is present only when dubbed titles are wanted; otherwise it is left out, not
    // sent as false.
    if (dubbed)
        query.insert(QStringLiteral("dubbed"), true);
    query.insert(matureAllowedQuery());
    const HttpResponse response = co_await apiClient().get(path, query);
    const QVariant answer = response.data;
    co_return GenreBrowseResult::fromJson(requireObject(answer, kGenreRecord, path));
}

// Yields nothing when no path can be made from the slug, when the request or the parsing throws,
// or when the answer is not an object. Callers need to handle only the empty result, not a failed
// request.
QCoro::Task<std::optional<GenreInfo>> V2GenreService::fetchGenreInfo(QString slug)
{
    const std::optional<QString> path = tryApiPath({QStringLiteral("genres"), slug});
    if (!path)
        co_return std::nullopt;
    try {
        const HttpResponse response = co_await apiClient().get(*path);
        const QVariant answer = response.data;
        if (kindOf(answer) == Kind::Map)
            co_return GenreInfo::fromJson(answer.toMap());
    } catch (...) {
        logWarning(QStringLiteral("[Genre] genre record unavailable: ") + describeException(std::current_exception()));
    }
    co_return std::nullopt;
}

// Lays the record's non-empty fields over the given arguments. A record with the title "Drama" and
// nothing else changes only the title; without a record the arguments come back unchanged.
QCoro::Task<GenreNavArgs> V2GenreService::resolveNavArgs(GenreNavArgs args)
{
    const std::optional<GenreInfo> info = co_await fetchGenreInfo(args.slug);
    if (!info)
        co_return args;
    GenreNavArgs resolved = args;
    // A record without a slug keeps the one the page was opened with, which
    // still names the genre.
    if (!info->slug.isEmpty())
        resolved.slug = info->slug;
    if (!info->title.isEmpty())
        resolved.title = info->title;
    if (const QString icon = imageUrlOf(info->icon); !icon.isEmpty())
        resolved.image = icon;
    // A description that is absent and one that is empty are treated alike: the one in the
    // arguments stays.
    if (info->description && !info->description->isEmpty())
        resolved.description = info->description;
    co_return resolved;
}
