#pragma once

#include "app/core/models/explore_filters.h"
#include "app/core/models/search_video.h"
#include "app/core/resources/page_status.h"

#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// The search screen's rules, apart from the state that drives them: what a
// search request carries, the history as stored and as shown, the
// suggestions shown, which form the page takes, the results' columns, the
// filter chips and menus, and where the explore grid puts its tiles. Text
// typed, stored or sent by the server is compared without its zero-width
// non-joiners.
namespace SearchRules {

// --- Request ---------------------------------------------------------------

// The type sent for a type tab: "movie" and "series" as they are, "فیلم"
// → "movie", "سریال" → "series", the documentary and animation words →
// "movie"; nothing for "", "0" or any other text.
std::optional<QString> requestType(const QString &searchType);
// The genre sent for a genre word: nothing for a blank word; a word of
// Latin letters, digits and "-" in small letters; a known Persian word as
// its slug; any other word unchanged.
std::optional<QString> genreSlug(const QString &word);

// The results' genre menu: 26 words, the thriller one with its non-joiner
// (the same word the slug table knows).
QStringList genreWords();
// The results' rating menu: "9.0" down to "1.0".
QStringList imdbOptions();

// --- History ---------------------------------------------------------------

// The row at the top of a shown history that stands for clearing it; never
// stored.
QString reservedHistoryEntry();
inline constexpr int maxStoredHistory = 12;
inline constexpr int maxHistoryChips = 6;

// The stored history (oldest first) as texts, without blank entries and the
// reserved one; an absent or unreadable value is an empty history.
QStringList storedHistory(const QVariant &stored);
// The stored history after `entry` was searched: the trimmed entry moved to
// (or added at) the newest place, at most 12 kept. Nothing for a blank or
// reserved entry.
std::optional<QStringList> historyWith(const QVariant &stored, const QString &entry);
// The history as shown: the reserved row, the stored entries newest first,
// then the server's recent searches not shown yet; empty when there is
// nothing to show.
QStringList shownHistory(const QStringList &storedOldestFirst, const QStringList &serverRecentSearches);
// The recent-search chips: the first 6 shown entries that are neither blank
// nor the reserved row.
QStringList historyChips(const QStringList &history);

// --- Suggestions -------------------------------------------------------------

// The top result, then the suggestions, without untitled items and items
// whose trimmed title was taken already.
QList<QVariantMap> mergedSuggestions(const std::optional<QVariantMap> &topResult,
                                     const QList<QVariantMap> &suggestions);
// The suggestion tiles: the merged items but the top result, which shows as
// its card.
QList<QVariantMap> suggestionTiles(const std::optional<QVariantMap> &topResult,
                                   const QList<QVariantMap> &suggestions);
// The card poster of a suggestion item (its "content" map first).
QString contentPosterUrl(const QVariantMap &item);
// The rating a suggestion tile shows: "rating", else "imdbRating"; empty
// when it has neither (the tile then reads "فیلم سینمایی").
QString suggestionRating(const QVariantMap &item);

// What opening a suggestion or the top result reports and opens.
struct OpenedSuggestion
{
    QString title;
    QString slug;
    QString contentType;   // "movie" when the item has none
    QString detailType;    // "session" for a series, else "video"
    QString poster;
};
OpenedSuggestion openedSuggestion(const QVariantMap &item);

// --- The page ----------------------------------------------------------------

enum class SearchPageForm { loading, results, suggestions, explore, recent };
// The first that holds: a typed text waiting for its first results; the
// results; the suggestions; the explore grid (nothing typed, field not
// focused); the recent searches (nothing typed, field focused).
SearchPageForm pageForm(const QString &text, bool showSuggestions, PageStatus status, bool hasResults, bool focused);
QString formName(SearchPageForm form);

// The results grid's columns for the list's width: floor((w − 34) / 150)
// within 2 ... 6.
int resultColumns(double width);
// The line under the searched text: the total in Persian digits and
// " نتیجه پیدا شد".
QString resultCountLine(int totalCount);
// The results a type tab shows: series for "series", films for any other
// non-empty tab, everything for none.
QList<SearchVideo> shownResults(const QList<SearchVideo> &results, const QString &searchType);

// One entry of a filter menu; `current` marks the value in force.
struct MenuEntry
{
    QVariant value;
    QString text;
    bool current = false;
};

// The results' filter chips: type, year, rating, genre.
QString resultTypeLabel(const QString &searchType);
QString resultYearLabel(const QString &year);
QString resultImdbLabel(const QString &imdb);
QString resultGenreLabel(const QString &genre);
QList<MenuEntry> resultTypeMenu(const QString &searchType);
// "همه سال‌ها", then `currentYear` down to 1960.
QList<MenuEntry> resultYearMenu(const QString &year, int currentYear);
QList<MenuEntry> resultImdbMenu(const QString &imdb, const QStringList &imdbOptions);
QList<MenuEntry> resultGenreMenu(const QString &genre, const QStringList &genres);

// The explore filter chips: rating, year, sort, type, and the locked adult
// chip.
QString exploreRatingLabel(double minImdb);
QString exploreYearLabel(int yearFrom);
QString exploreSortLabel(const QString &sort);
QString exploreTypeLabel(const QString &type);
QString exploreAdultLabel();
QList<MenuEntry> exploreRatingMenu(double minImdb);
// "همه سال‌ها", then from one to three years before `currentYear`.
QList<MenuEntry> exploreYearMenu(int yearFrom, int currentYear);
QList<MenuEntry> exploreSortMenu(const QString &sort);
QList<MenuEntry> exploreTypeMenu(const QString &type);
// The filters with the chip's value, or nothing when the value is the one
// in force (choosing it changes nothing). Chips: "rating", "year", "sort",
// "type".
std::optional<ExploreFilters> exploreFiltersWith(const ExploreFilters &filters, const QString &chip,
                                                 const QVariant &value);

// --- The explore grid --------------------------------------------------------

inline constexpr double exploreGap = 10;
// How far beyond the visible area tiles are laid out, and how near the end
// the next page is asked for.
inline constexpr double exploreExtent = 900;

int exploreColumns(double width);
// The width-to-height ratio of the tile at `position` of the fixed sequence.
double exploreRatio(int position);

// One rectangle of the grid, in the grid's own coordinates, right to left
// (column 0 at the right edge). `index` is the item's, -1 for a placeholder.
struct ExploreTile
{
    int index = -1;
    int column = 0;
    QRectF rect;
    double ratio = 0;
    bool wide() const { return ratio >= 1; }
};

struct ExploreLayout
{
    int columns = 0;
    double columnWidth = 0;
    QList<ExploreTile> tiles;
    // One per column while a page loads.
    QList<ExploreTile> placeholders;
    double height = 0;
};

// The staggered grid of `itemCount` tiles: each in turn into the shortest
// column (the first one on ties), with a placeholder under every column
// while loading.
ExploreLayout exploreLayout(double width, int itemCount, bool loading);
// The skeleton of an empty grid that loads: three placeholders a column.
ExploreLayout exploreSkeleton(double width);
// The scroll position has come within 900 of the end.
bool nearExploreEnd(double offset, double maxExtent);

} // namespace SearchRules
