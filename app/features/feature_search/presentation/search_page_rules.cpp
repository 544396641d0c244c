/*
 * Turns the search screen's raw state into what its views show and its requests carry, in free
 * functions that keep no state between calls. Cleaned history comes from storedHistory, which
 * historyWith extends oldest first; shownHistory turns it newest first and puts the reserved entry
 * on top, and historyChips takes that entry out again. Suggestions are merged by title first, and
 * the tiles are that merged list without the top result. Each filter has a label and a menu that
 * must agree on the value meaning "no filter". The explore grid and its skeleton start from one
 * column calculation, then stack tiles whose heights come from a fixed cycle of ratios.
 */
#include "app/features/feature_search/presentation/search_page_rules.h"

#include "app/core/media/poster_image_tier.h"
#include "app/core/utils/persian_digits.h"
#include "app/core/utils/record_json.h"
#include "app/core/utils/zwnj_text.h"
#include "platform/json_value.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cmath>

namespace SearchRules {

namespace {
// A value with no text form gives an empty string, the same as a blank one, so callers need a
// single isEmpty() test.
QString trimmedText(const QVariantMap &map, const QString &key)
{
    return JsonValue::textForm(map.value(key)).value_or(QString()).trimmed();
}

// Keeps "no text" apart as nullopt, which lets callers chain fallbacks with value_or. The text is
// not trimmed here, unlike in trimmedText.
std::optional<QString> presentText(const QVariantMap &map, const QString &key)
{
    return RecordJson::textFormAt(map, key);
}

// Does no trimming of its own: mergedSuggestions passes trimmed titles, shownHistory passes the
// entries as they are.
bool containsIgnoringZwnj(const QStringList &list, const QString &text)
{
    return std::any_of(list.begin(), list.end(), [&text](const QString &entry) { return sameIgnoringZwnj(entry, text); });
}

// The trimming makes the reserved text match with spaces around it too. Reading, saving and chip
// building all ask this one test, so the reserved entry is treated alike in each.
bool isReserved(const QString &entry) { return sameIgnoringZwnj(entry.trimmed(), reservedHistoryEntry()); }

MenuEntry entry(const QVariant &value, const QString &text, bool current) { return MenuEntry{value, text, current}; }

// Shared by the result year menu and the explore year label and menu, so the chip and the menu
// entry it stands for read the same.
const QString kAllYears = QStringLiteral("همه سال\u200Cها");

// The thriller word as the genre menu shows it and the slug table knows it.
constexpr const char16_t *kThrillerWord = u"هیجان\u200Cانگیز";

// Plain character pointers keep the table constexpr. The word is UTF-16 and the slug Latin-1, and
// genreSlug converts each with the matching QString function.
struct GenreSlug
{
    const char16_t *word;
    const char *slug;
};
// Persian genre words and the slug the server knows them by. The thriller
// and Korean words are written with their non-joiners; a word typed without
// them finds the same slug.
constexpr std::array<GenreSlug, 28> kGenreSlugs{{
    {u"اکشن", "action"},
    {u"مرموز", "mystery"},
    {u"کمدی", "comedy"},
    {u"ترسناک", "horror"},
    {u"ماجراجویی", "adventure"},
    {u"درام", "drama"},
    {u"عاشقانه", "romance"},
    {u"رمانتیک", "romance"},
    {u"علمی تخیلی", "sci-fi"},
    {u"مستند", "documentary"},
    {u"موزیکال", "musical"},
    {u"وسترن", "western"},
    {u"ماهیتی", "biography"},
    {u"انیمیشن", "animation"},
    {kThrillerWord, "thriller"},
    {u"هیجان انگیز", "thriller"},
    {u"فانتزی", "fantasy"},
    {u"خانوادگی", "family"},
    {u"تاریخی", "history"},
    {u"جنایی", "crime"},
    {u"معمایی", "mystery"},
    {u"خشن", "action"},
    {u"ورزشی", "sport"},
    {u"کره ایی", "korean"},
    {u"کره\u200Cای", "korean"},
    {u"جنگی", "war"},
    {u"رازآلود", "mystery"},
    {u"مذهبی", "religious"},
}};

// Width divided by height, so a small number is a tall tile: at 0.6 a tile 300 wide is 500 high.
// exploreRatio wraps at 10, so the length of this table and that modulus must change together.
constexpr std::array<double, 10> kRatios{0.6, 1.35, 0.72, 1.1, 0.56, 1.3, 0.66, 0.85, 1.2, 0.62};
} // namespace

// --- Request -------------------------------------------------------------------

std::optional<QString> requestType(const QString &searchType)
{
    // Non-joiners are removed before comparing, so the words below must be written without them to
    // match.
    const QString type = withoutZwnj(searchType.trimmed());
    if (type == QLatin1String("movie") || type == QLatin1String("series"))
        return type;
    if (type == QStringLiteral("سریال"))
        return QStringLiteral("series");
    // Documentaries and animations are requested as movies; only "movie" and "series" leave this
    // function as types.
    if (type == QStringLiteral("فیلم") || type == QLatin1String("documentary") || type == QStringLiteral("مستند")
        || type == QLatin1String("animation") || type == QStringLiteral("انیمیشن"))
        return QStringLiteral("movie");
    // Blank or unknown text means no type at all, which the caller can tell apart from a real one.
    return std::nullopt;
}

// Tries the cheapest reading first: blank gives nullopt, a Latin slug is only lowercased ("Sci-Fi"
// becomes "sci-fi"), a known Persian word is looked up, and the rest passes through trimmed.
std::optional<QString> genreSlug(const QString &word)
{
    const QString genre = word.trimmed();
    if (genre.isEmpty())
        return std::nullopt;
    // Static, so the pattern is built on the first call and reused. A space is not in the set, so
    // "Sci Fi" does not count as a slug and goes on to the table.
    static const QRegularExpression latin(QStringLiteral("^[a-z0-9-]+$"), QRegularExpression::CaseInsensitiveOption);
    if (latin.match(genre).hasMatch())
        return genre.toLower();
    for (const GenreSlug &known : kGenreSlugs) {
        if (sameIgnoringZwnj(QString::fromUtf16(known.word), genre))
            return QString::fromLatin1(known.slug);
    }
    // An unknown word is passed on rather than dropped, so the caller still has a genre to work
    // with.
    return genre;
}

// The order here is the order of the list. The thriller word comes from the constant that the slug
// table uses, so both spell it with the same non-joiner.
QStringList genreWords()
{
    return {QStringLiteral("اکشن"),       QStringLiteral("مرموز"),     QStringLiteral("کمدی"),
            QStringLiteral("ترسناک"),     QStringLiteral("ماجراجویی"), QStringLiteral("درام"),
            QStringLiteral("عاشقانه"),    QStringLiteral("رمانتیک"),   QStringLiteral("علمی تخیلی"),
            QStringLiteral("مستند"),      QStringLiteral("موزیکال"),   QStringLiteral("وسترن"),
            QStringLiteral("ماهیتی"),     QStringLiteral("انیمیشن"),   QString::fromUtf16(kThrillerWord),
            QStringLiteral("فانتزی"),     QStringLiteral("خانواده"),   QStringLiteral("تاریخی"),
            QStringLiteral("جنایی"),      QStringLiteral("معمایی"),    QStringLiteral("خشن"),
            QStringLiteral("ورزشی"),      QStringLiteral("کره ایی"),   QStringLiteral("جنگی"),
            QStringLiteral("رازآلود"),    QStringLiteral("مذهبی")};
}

// Gives "9.0" down to "1.0". resultImdbMenu compares these as text, so a chosen value must keep
// the ".0" to be marked current: "7" would match no entry.
QStringList imdbOptions()
{
    QStringList options;
    for (int rating = 9; rating >= 1; --rating)
        options << QString::number(rating) + QStringLiteral(".0");
    return options;
}

// --- History -------------------------------------------------------------------

QString reservedHistoryEntry() { return QStringLiteral("حذف تاریخچه"); }

// Order is kept and the texts stay untrimmed; blank and reserved entries are left out.
QStringList storedHistory(const QVariant &stored)
{
    QStringList entries;
    // Either list form is accepted. A stored value of another type, or none, reads as an empty
    // history instead of an error.
    if (stored.typeId() != QMetaType::QStringList && stored.typeId() != QMetaType::QVariantList)
        return entries;
    for (const QVariant &value : stored.toList()) {
        const QString text = JsonValue::textForm(value).value_or(QString());
        if (text.trimmed().isEmpty() || isReserved(text))
            continue;
        entries << text;
    }
    return entries;
}

// Gives the whole list to store, or nullopt when the entry is blank or reserved and there is
// nothing to save. With "a", "b", "c" stored, adding " a " gives "b", "c", "a".
std::optional<QStringList> historyWith(const QVariant &stored, const QString &entry)
{
    const QString text = entry.trimmed();
    if (text.isEmpty() || isReserved(text))
        return std::nullopt;
    QStringList entries = storedHistory(stored);
    // The old copy goes before the new one is appended, so a repeated search moves to the newest
    // place instead of appearing twice.
    entries.removeIf([&text](const QString &old) { return sameIgnoringZwnj(old.trimmed(), text); });
    entries << text;
    // The oldest entries stand at the front, so keeping the tail drops those: one entry over the
    // limit means mid(1).
    if (entries.size() > maxStoredHistory)
        entries = entries.mid(entries.size() - maxStoredHistory);
    return entries;
}

// Stored "a", "b" with server searches "b", "c" gives the reserved entry, then "b", "a", "c".
QStringList shownHistory(const QStringList &storedOldestFirst, const QStringList &serverRecentSearches)
{
    // Storage is oldest first and the screen newest first, hence the reverse iterators.
    QStringList shown(storedOldestFirst.rbegin(), storedOldestFirst.rend());
    for (const QString &recent : serverRecentSearches) {
        // The check runs against the growing list, so a text the server sends twice is also added
        // once. Local entries come first and keep their own spelling.
        if (!containsIgnoringZwnj(shown, recent))
            shown << recent;
    }
    // Added last and only to a list with content, so an empty history stays empty and the reserved
    // entry does not stand alone.
    if (!shown.isEmpty())
        shown.prepend(reservedHistoryEntry());
    return shown;
}

QStringList historyChips(const QStringList &history)
{
    QStringList chips;
    for (const QString &entry : history) {
        if (entry.trimmed().isEmpty() || isReserved(entry))
            continue;
        chips << entry;
        // Checked after adding, so skipped blank and reserved entries do not use up places.
        if (chips.size() == maxHistoryChips)
            break;
    }
    return chips;
}

// --- Suggestions ---------------------------------------------------------------

QList<QVariantMap> mergedSuggestions(const std::optional<QVariantMap> &topResult, const QList<QVariantMap> &suggestions)
{
    // The titles list holds the trimmed titles for comparing, while the merged items are kept
    // unchanged. An item without a title is dropped.
    QList<QVariantMap> merged;
    QStringList titles;
    const auto take = [&](const QVariantMap &item) {
        const QString title = trimmedText(item, QStringLiteral("title"));
        if (title.isEmpty() || containsIgnoringZwnj(titles, title))
            return;
        titles << title;
        merged << item;
    };
    // Taken first, so when a suggestion has the same title the top result's data wins.
    if (topResult)
        take(*topResult);
    for (const QVariantMap &item : suggestions)
        take(item);
    return merged;
}

QList<QVariantMap> suggestionTiles(const std::optional<QVariantMap> &topResult, const QList<QVariantMap> &suggestions)
{
    QList<QVariantMap> tiles = mergedSuggestions(topResult, suggestions);
    if (!topResult)
        return tiles;
    const QString topTitle = trimmedText(*topResult, QStringLiteral("title"));
    // Removed by title, not by position: a top result without a title was already left out of the
    // merge, and removing the first tile would then lose a real suggestion. Its empty title
    // matches no blank-titled tile, as none was kept.
    tiles.removeIf([&topTitle](const QVariantMap &item) {
        return sameIgnoringZwnj(trimmedText(item, QStringLiteral("title")), topTitle);
    });
    return tiles;
}

QString contentPosterUrl(const QVariantMap &item)
{
    const QVariant content = item.value(QStringLiteral("content"));
    // An item may wrap its data in a "content" map; otherwise the item itself serves as both inner
    // and outer. It is const so that its pointer has the same type as the item's in the braced
    // list below, which the loop needs.
    const QVariantMap inner = JsonValue::kindOf(content) == JsonValue::Kind::Map ? content.toMap() : item;
    QString key;
    // The first non-empty text wins, with the inner map before the outer and "slug" before "tag".
    // If all are blank the key stays empty and the poster is resolved with that.
    for (const auto &[map, name] : {std::pair{&inner, "slug"}, std::pair{&inner, "tag"}, std::pair{&item, "slug"},
                                    std::pair{&item, "tag"}}) {
        key = trimmedText(*map, QString::fromLatin1(name));
        if (!key.isEmpty())
            break;
    }
    return resolvePosterUrl(pickPosterUrl(inner, item), key, PosterImageTier::card);
}

// "rating" wins over "imdbRating"; with neither, the result is an empty string.
QString suggestionRating(const QVariantMap &item)
{
    if (const auto rating = presentText(item, QStringLiteral("rating")))
        return *rating;
    return presentText(item, QStringLiteral("imdbRating")).value_or(QString());
}

// Fills each field with a fallback, so the caller gets no optional to handle. An item with only a
// title and the tag "x" opens with slug "x", content type "movie" and detail type "video".
OpenedSuggestion openedSuggestion(const QVariantMap &item)
{
    OpenedSuggestion opened;
    opened.title = presentText(item, QStringLiteral("title")).value_or(QString());
    opened.slug = presentText(item, QStringLiteral("slug"))
                      .value_or(presentText(item, QStringLiteral("tag")).value_or(QString()));
    opened.contentType = presentText(item, QStringLiteral("contentType"))
                             .value_or(presentText(item, QStringLiteral("content_type")).value_or(QStringLiteral("movie")));
    // Only the exact text "series" leads to "session"; other content types open as "video".
    opened.detailType = opened.contentType == QLatin1String("series") ? QStringLiteral("session") : QStringLiteral("video");
    opened.poster = contentPosterUrl(item);
    return opened;
}

// --- The page --------------------------------------------------------------------

SearchPageForm pageForm(const QString &text, bool showSuggestions, PageStatus status, bool hasResults, bool focused)
{
    // Text of spaces alone counts as not typed, so it shows the recent or explore form.
    const bool typed = !text.trimmed().isEmpty();
    // Must come before the results test, which is also true here. Requiring no results keeps those
    // already on screen in place while another request is loading.
    if (typed && !showSuggestions && status == PageStatus::loading && !hasResults)
        return SearchPageForm::loading;
    if (typed && !showSuggestions)
        return SearchPageForm::results;
    if (typed)
        return SearchPageForm::suggestions;
    // Without text the status and the suggestion flag do not matter; focus alone decides.
    return focused ? SearchPageForm::recent : SearchPageForm::explore;
}

QString formName(SearchPageForm form)
{
    switch (form) {
    case SearchPageForm::loading:
        return QStringLiteral("loading");
    case SearchPageForm::results:
        return QStringLiteral("results");
    case SearchPageForm::suggestions:
        return QStringLiteral("suggestions");
    case SearchPageForm::explore:
        return QStringLiteral("explore");
    // Leaves the switch for the return below, which also gives every path a value. There is no
    // default label, so a compiler can warn about a new form that was not added.
    case SearchPageForm::recent:
        break;
    }
    return QStringLiteral("recent");
}

int resultColumns(double width)
{
    if (width <= 44)
        return 2;
    // Each further 150 of width adds a column. Width 483 gives 449 / 150, so 2; width 484 gives
    // 450 / 150, so 3; from 934 on the upper limit of 6 holds.
    return std::clamp(int(std::floor((width - 44 + 10) / 150)), 2, 6);
}

QString resultCountLine(int totalCount)
{
    return toPersianDigits(QString::number(totalCount)) + QStringLiteral(" نتیجه پیدا شد");
}

QList<SearchVideo> shownResults(const QList<SearchVideo> &results, const QString &searchType)
{
    if (searchType.isEmpty())
        return results;
    // The tab and the items use different words: "series" matches items of type "session", any
    // other non-empty tab matches "video". Order is kept.
    const QString wanted = searchType == QLatin1String("series") ? QStringLiteral("session") : QStringLiteral("video");
    QList<SearchVideo> shown;
    for (const SearchVideo &item : results) {
        if (item.type == wanted)
            shown << item;
    }
    return shown;
}

QString resultTypeLabel(const QString &searchType)
{
    if (searchType == QLatin1String("movie"))
        return QStringLiteral("فیلم");
    if (searchType == QLatin1String("series"))
        return QStringLiteral("سریال");
    return QStringLiteral("نوع");
}

QString resultYearLabel(const QString &year)
{
    // The year filter uses "0" for "no filter", while the rating and genre filters use an empty
    // string. The labels and menus must keep to that difference.
    return year == QLatin1String("0") ? QStringLiteral("سال") : year;
}

QString resultImdbLabel(const QString &imdb)
{
    return imdb.isEmpty() ? QStringLiteral("امتیاز") : QStringLiteral("+") + imdb;
}

QString resultGenreLabel(const QString &genre) { return genre.isEmpty() ? QStringLiteral("ژانر") : genre; }

QList<MenuEntry> resultTypeMenu(const QString &searchType)
{
    return {entry(QString(), QStringLiteral("همه"), searchType.isEmpty()),
            entry(QStringLiteral("movie"), QStringLiteral("فیلم"), searchType == QLatin1String("movie")),
            entry(QStringLiteral("series"), QStringLiteral("سریال"), searchType == QLatin1String("series"))};
}

// Runs from the current year down to 1960 after the "0" entry: for 2024 that is 65 years and 66
// entries. The values are text, as the filter compares them as text.
QList<MenuEntry> resultYearMenu(const QString &year, int currentYear)
{
    QList<MenuEntry> entries{entry(QStringLiteral("0"), kAllYears, year == QLatin1String("0"))};
    for (int y = currentYear; y >= 1960; --y)
        entries << entry(QString::number(y), QString::number(y), year == QString::number(y));
    return entries;
}

QList<MenuEntry> resultImdbMenu(const QString &imdb, const QStringList &imdbOptions)
{
    QList<MenuEntry> entries{entry(QString(), QStringLiteral("همه امتیازها"), imdb.isEmpty())};
    // The plus sign is only in the shown text; the value stays bare, so it can be compared with
    // the filter and gets its plus again in resultImdbLabel.
    for (const QString &option : imdbOptions)
        entries << entry(option, QStringLiteral("+") + option, imdb == option);
    return entries;
}

QList<MenuEntry> resultGenreMenu(const QString &genre, const QStringList &genres)
{
    QList<MenuEntry> entries{entry(QString(), QStringLiteral("همه ژانرها"), genre.isEmpty())};
    // Compared without non-joiners, so a genre spelled without them still marks its entry as
    // current.
    for (const QString &word : genres)
        entries << entry(word, word, sameIgnoringZwnj(genre, word));
    return entries;
}

QString exploreRatingLabel(double minImdb)
{
    // QString::number drops trailing zeros, so 7.0 shows as "7" and 7.5 as "7.5". Zero or less
    // reads as no limit.
    return minImdb > 0 ? QStringLiteral("IMDb +") + QString::number(minImdb) : QStringLiteral("IMDb همه");
}

QString exploreYearLabel(int yearFrom)
{
    return yearFrom >= 1 ? QStringLiteral("از ") + QString::number(yearFrom) : kAllYears;
}

QString exploreSortLabel(const QString &sort)
{
    if (sort == QLatin1String("newest"))
        return QStringLiteral("جدیدترین");
    if (sort == QLatin1String("rating"))
        return QStringLiteral("بالاترین امتیاز");
    // Reached for "views" and also for an unknown sort, so the chip has a label in either case.
    return QStringLiteral("پربازدیدترین");
}

QString exploreTypeLabel(const QString &type)
{
    if (type == QLatin1String("movie"))
        return QStringLiteral("فیلم");
    if (type == QLatin1String("series"))
        return QStringLiteral("سریال");
    return QStringLiteral("همه");
}

QString exploreAdultLabel() { return QStringLiteral("بدون +۱۸"); }

QList<MenuEntry> exploreRatingMenu(double minImdb)
{
    return {entry(0.0, QStringLiteral("همه"), minImdb == 0), entry(5.0, QStringLiteral("۵ و بالاتر"), minImdb == 5),
            entry(6.0, QStringLiteral("۶ و بالاتر"), minImdb == 6), entry(7.0, QStringLiteral("۷ و بالاتر"), minImdb == 7),
            entry(8.0, QStringLiteral("۸ و بالاتر"), minImdb == 8)};
}

QList<MenuEntry> exploreYearMenu(int yearFrom, int currentYear)
{
    QList<MenuEntry> entries{entry(0, kAllYears, yearFrom == 0)};
    // Offers the three years before the current one: in 2025 these are 2024, 2023 and 2022.
    for (int back = 1; back <= 3; ++back) {
        const int year = currentYear - back;
        entries << entry(year, QStringLiteral("از ") + QString::number(year), yearFrom == year);
    }
    return entries;
}

QList<MenuEntry> exploreSortMenu(const QString &sort)
{
    // Unlike the label, the menu has no fallback: an unknown sort marks no entry.
    return {entry(QStringLiteral("views"), QStringLiteral("پربازدیدترین"), sort == QLatin1String("views")),
            entry(QStringLiteral("newest"), QStringLiteral("جدیدترین"), sort == QLatin1String("newest")),
            entry(QStringLiteral("rating"), QStringLiteral("بالاترین امتیاز"), sort == QLatin1String("rating"))};
}

QList<MenuEntry> exploreTypeMenu(const QString &type)
{
    return {entry(QStringLiteral("all"), QStringLiteral("همه"), type == QLatin1String("all")),
            entry(QStringLiteral("movie"), QStringLiteral("فیلم"), type == QLatin1String("movie")),
            entry(QStringLiteral("series"), QStringLiteral("سریال"), type == QLatin1String("series"))};
}

// Gives the filters with one value replaced, or nullopt when nothing would change, so the caller
// can leave the grid alone. With a rating of 7 in force, choosing 7 again gives nullopt, as does
// an unknown chip.
std::optional<ExploreFilters> exploreFiltersWith(const ExploreFilters &filters, const QString &chip, const QVariant &value)
{
    ExploreFilters changed = filters;
    // copyWith takes rating, sort, type and year by position, with nullopt in the places the chip
    // does not touch. A value that cannot be converted to a number becomes 0.
    if (chip == QLatin1String("rating"))
        changed = filters.copyWith(value.toDouble());
    else if (chip == QLatin1String("year"))
        changed = filters.copyWith(std::nullopt, std::nullopt, std::nullopt, value.toInt());
    else if (chip == QLatin1String("sort"))
        changed = filters.copyWith(std::nullopt, value.toString());
    else if (chip == QLatin1String("type"))
        changed = filters.copyWith(std::nullopt, std::nullopt, value.toString());
    if (changed == filters)
        return std::nullopt;
    return changed;
}

// --- The explore grid --------------------------------------------------------------

int exploreColumns(double width)
{
    // Tested from the widest down, each limit belonging to the larger count: 900 gives 4 columns,
    // 899 gives 3.
    if (width >= 1200)
        return 5;
    if (width >= 900)
        return 4;
    if (width >= 600)
        return 3;
    return 2;
}

// The remainder of a negative number is negative in C++, so 10 is added before the second modulus:
// -3 becomes 7 and gives 0.85. Position 13 wraps to 3 and gives 1.1.
double exploreRatio(int position) { return kRatios[std::size_t(((position % 10) + 10) % 10)]; }

namespace {
ExploreLayout emptyLayout(double width)
{
    ExploreLayout layout;
    layout.columns = exploreColumns(width);
    // Only the gaps between columns are subtracted, one fewer than the columns. A width smaller
    // than the gaps gives zero instead of a negative column width.
    layout.columnWidth = std::max(0.0, (width - exploreGap * (layout.columns - 1)) / layout.columns);
    return layout;
}

// Column 0 stands at the right edge: the row starts there, right to left.
QRectF tileRect(const ExploreLayout &layout, double width, int column, double top, double ratio)
{
    // Counted back from the right edge, each earlier column taking its width and one gap. The last
    // column thus ends up at x = 0 when the columns fill the width.
    const double x = width - (column + 1) * layout.columnWidth - column * exploreGap;
    return QRectF(x, top, layout.columnWidth, layout.columnWidth / ratio);
}
} // namespace

// Puts each item into the column that is shortest so far. A tile depends only on the width and the
// items before it, so adding a page leaves the earlier tiles where they were.
ExploreLayout exploreLayout(double width, int itemCount, bool loading)
{
    ExploreLayout layout = emptyLayout(width);
    QList<double> heights(layout.columns, 0.0);
    QList<int> counts(layout.columns, 0);
    for (int i = 0; i < itemCount; ++i) {
        // min_element returns the first of equal heights, so ties go to the lower column, further
        // right. With two columns 100 wide, item 0 is about 167 high in column 0 and item 1 about
        // 74 in column 1, so item 2 goes under item 1.
        const int column = int(std::min_element(heights.begin(), heights.end()) - heights.begin());
        const double ratio = exploreRatio(i);
        ExploreTile tile{i, column, tileRect(layout, width, column, heights[column], ratio), ratio};
        // The running height includes the gap below the tile, so it is directly the top of the
        // next one.
        heights[column] += tile.rect.height() + exploreGap;
        ++counts[column];
        layout.tiles << tile;
    }
    if (loading) {
        // One placeholder under each column, wherever that column ends. Index -1 tells it apart
        // from a tile that stands for an item.
        for (int column = 0; column < layout.columns; ++column) {
            // The tile count shifts the ratio as the column grows: column 0 with 2 tiles reads
            // position 5, which is 1.3.
            const double ratio = exploreRatio(column + counts[column] + 3);
            ExploreTile placeholder{-1, column, tileRect(layout, width, column, heights[column], ratio), ratio};
            heights[column] += placeholder.rect.height() + exploreGap;
            layout.placeholders << placeholder;
        }
    }
    // The tallest column sets the height, including the gap under its last tile.
    layout.height = heights.isEmpty() ? 0 : *std::max_element(heights.begin(), heights.end());
    return layout;
}

// Three placeholders in each column for a grid without items yet, using the same column width as
// exploreLayout.
ExploreLayout exploreSkeleton(double width)
{
    ExploreLayout layout = emptyLayout(width);
    for (int column = 0; column < layout.columns; ++column) {
        double top = 0;
        for (int row = 0; row < 3; ++row) {
            // Numbers the tiles row by row, so neighbours differ in shape: with 2 columns, column
            // 1 reads positions 1, 3 and 5, giving 1.35, 1.1 and 1.3.
            const double ratio = exploreRatio(column + row * layout.columns);
            ExploreTile placeholder{-1, column, tileRect(layout, width, column, top, ratio), ratio};
            top += placeholder.rect.height() + exploreGap;
            layout.placeholders << placeholder;
        }
        layout.height = std::max(layout.height, top);
    }
    return layout;
}

// Also true at offset 0 when the whole scroll range is no longer than exploreExtent, so a short
// grid counts as near its end at once.
bool nearExploreEnd(double offset, double maxExtent) { return offset >= maxExtent - exploreExtent; }

} // namespace SearchRules
