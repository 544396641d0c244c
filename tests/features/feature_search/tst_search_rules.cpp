/*
 * Calls the functions of SearchRules with fixed inputs and compares what they return. Several
 * tests come in pairs: a slot ending in _data fills a table, and the slot of the same name without
 * that ending runs once for each row, fetching the columns by name. The others check a few related
 * calls directly. The tests share only the constant kZwnj and two small helpers for suggestion
 * maps, so no test depends on another having run first.
 */
#include "app/core/utils/zwnj_text.h"
#include "app/features/feature_search/presentation/search_page_rules.h"
#include "tests/support/fake_clock.h"

#include <QTest>

using namespace SearchRules;

namespace {
// Joined into expected strings with + so that the invisible character can be seen in the source.
const QString kZwnj = QString(QChar(zeroWidthNonJoiner));

// The title is inserted last, so it replaces a "title" already present in extra.
QVariantMap item(const QString &title, const QVariantMap &extra = {})
{
    QVariantMap map = extra;
    map.insert(QStringLiteral("title"), title);
    return map;
}

QStringList titlesOf(const QList<QVariantMap> &items)
{
    QStringList titles;
    // An item without a title adds an empty string instead of being skipped, so an untitled entry
    // that slips through a rule makes the comparison fail.
    for (const QVariantMap &i : items)
        titles << i.value(QStringLiteral("title")).toString();
    return titles;
}
} // namespace

// The search screen's rules without the screen: requests, history,
// suggestions, the form shown, the columns, the chips and the explore grid.
class TestSearchRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // What a search sends for the genre menu's words and the type tabs.
    void genreSlugs_data()
    {
        // The column names and types must match the QFETCH lines in genreSlugs(), and each row
        // must supply its values in this order.
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("slug"); // "-" for none
        QTest::newRow("blank") << "  " << "-";
        QTest::newRow("Persian with a space") << " علمی تخیلی " << "sci-fi";
        QTest::newRow("Latin, any case") << "Sci-Fi" << "sci-fi";
        QTest::newRow("unknown word unchanged") << "خانواده" << "خانواده";
        // Index 14 ties this row to the order of the menu. A word added before it moves the
        // thriller entry and breaks both this row and genreMenuWords().
        QTest::newRow("the menu's thriller word") << genreWords().at(14) << "thriller";
        QTest::newRow("thriller typed without its non-joiner") << "هیجانانگیز" << "thriller";
        QTest::newRow("thriller with a space") << "هیجان انگیز" << "thriller";
        // This row and the next expect one slug for both spellings, so the lookup can't depend on
        // the non-joiner being typed.
        QTest::newRow("Korean with a non-joiner") << "کره" + kZwnj + "ای" << "korean";
        QTest::newRow("Korean without") << "کرهای" << "korean";
        QTest::newRow("two words to one slug") << "رمانتیک" << "romance";
    }
    void genreSlugs()
    {
        QFETCH(QString, word);
        QFETCH(QString, slug);
        // An empty optional becomes "-", so one text column can hold both a slug and the case of
        // no slug.
        QCOMPARE(genreSlug(word).value_or(QStringLiteral("-")), slug);
    }

    void requestTypes_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("type");
        // An empty tab and "0" both mean no type filter, so no type is sent.
        QTest::newRow("all") << "" << "-";
        QTest::newRow("zero") << "0" << "-";
        QTest::newRow("series") << "series" << "series";
        QTest::newRow("سریال") << "سریال" << "series";
        // Documentary and animation tabs have no request type of their own here: both are sent as
        // "movie". An unknown tab such as "person" sends none.
        QTest::newRow("مستند") << "مستند" << "movie";
        QTest::newRow("animation") << "animation" << "movie";
        QTest::newRow("other") << "person" << "-";
    }
    void requestTypes()
    {
        QFETCH(QString, tab);
        QFETCH(QString, type);
        QCOMPARE(requestType(tab).value_or(QStringLiteral("-")), type);
    }

    // The menu's words: 26, the thriller one written with its non-joiner.
    void genreMenuWords()
    {
        const QStringList words = genreWords();
        QCOMPARE(words.size(), 26);
        QCOMPARE(words.at(14), "هیجان" + kZwnj + "انگیز");
        QCOMPARE(imdbOptions().first(), QStringLiteral("9.0"));
        QCOMPARE(imdbOptions().last(), QStringLiteral("1.0"));
    }

    // The stored history after a search: trimmed, moved to the newest place,
    // at most 12; blank and reserved entries are never stored.
    void historyAfterASearch_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QStringList>("after"); // {"-"}: nothing written
        // Holds "1" to "12", a history already at its limit. Adding "13" must drop "1", which
        // leaves "2" to "13".
        QStringList twelve;
        for (int i = 1; i <= 12; ++i)
            twelve << QString::number(i);
        QTest::newRow("trimmed") << QStringList{"الف"} << "  ب  " << QStringList{"الف", "ب"};
        // The stored list runs from oldest to newest, so the newest place is the end. The repeated
        // entry leaves the front and is appended, without a second copy.
        QTest::newRow("repeated moves to the newest place") << QStringList{"الف", "ب", "ج"} << "الف"
                                                            << QStringList{"ب", "ج", "الف"};
        // The two spellings count as one entry, and the one just typed replaces the one stored.
        QTest::newRow("same word without its non-joiner") << QStringList{"می" + kZwnj + "شود", "ب"} << "میشود"
                                                          << QStringList{"ب", "میشود"};
        QTest::newRow("the 13th drops the oldest") << twelve << "13" << twelve.mid(1) + QStringList{"13"};
        // Cleaning covers what is already stored as well as the new entry: the blank and the
        // reserved text go, and only then does the new word follow.
        QTest::newRow("stored blanks and the reserved row dropped")
            << QStringList{" ", "حذف تاریخچه", "الف"} << "ب" << QStringList{"الف", "ب"};
        // The entry has spaces around it, so it must be trimmed before it is compared with the
        // reserved text.
        QTest::newRow("the reserved row is never stored") << QStringList{"الف"} << " حذف تاریخچه " << QStringList{"-"};
        QTest::newRow("blank") << QStringList{"الف"} << "   " << QStringList{"-"};
    }
    void historyAfterASearch()
    {
        QFETCH(QStringList, stored);
        QFETCH(QString, entry);
        QFETCH(QStringList, after);
        // An empty optional means that the history must not be written at all, which differs from
        // writing an empty list. The table marks it as {"-"}.
        QCOMPARE(historyWith(QVariant(stored), entry).value_or(QStringList{"-"}), after);
    }

    void shownHistory_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QStringList>("server");
        QTest::addColumn<QStringList>("shown");
        // The stored order is reversed for display. The server's "ب" is already in the local
        // history and is left out, so only "ج" is added at the end.
        QTest::newRow("reserved row, newest first, then the server's new ones")
            << QVariant(QStringList{"الف", "ب"}) << QStringList{"ب", "ج"} << QStringList{"حذف تاریخچه", "ب", "الف", "ج"};
        QTest::newRow("server only") << QVariant() << QStringList{"ج"} << QStringList{"حذف تاریخچه", "ج"};
        // The reserved row appears only when there is at least one entry below it.
        QTest::newRow("nothing shows nothing") << QVariant() << QStringList{} << QStringList{};
        // QVariant would turn a single string into a list of one with toStringList(), so this row
        // holds only if storedHistory() rejects values of the wrong type.
        QTest::newRow("a stored value that is no list") << QVariant(QStringLiteral("الف")) << QStringList{} << QStringList{};
    }
    void shownHistory()
    {
        QFETCH(QVariant, stored);
        QFETCH(QStringList, server);
        QFETCH(QStringList, shown);
        // The SearchRules:: prefix is needed because this slot has the same name and hides the
        // function inside the class. The same goes for the other prefixed calls below.
        QCOMPARE(SearchRules::shownHistory(storedHistory(stored), server), shown);
    }

    // Nine entries show the six newest chips; the reserved row never does.
    void historyChips()
    {
        QStringList stored;
        for (int i = 1; i <= 9; ++i)
            stored << QString::number(i);
        // The shown list has ten entries: the reserved row, then "9" down to "1". The chips skip
        // the first and take the next six.
        const QStringList shown = SearchRules::shownHistory(stored, {});
        // The extra parentheses keep the commas of the braced list from being read as separate
        // macro arguments.
        QCOMPARE(SearchRules::historyChips(shown), (QStringList{"9", "8", "7", "6", "5", "4"}));
    }

    // The top result first and each title once; the tiles leave out the top
    // result, which shows as its card.
    void mergedSuggestions()
    {
        const QVariantMap top = item(QStringLiteral("خانه"), {{"slug", "home"}});
        // The list covers each reason to drop an entry: the top title again with spaces around it,
        // a blank title, no title at all, and a plain repeat.
        const QList<QVariantMap> suggestions{item(QStringLiteral(" خانه ")), item(QStringLiteral("  ")),
                                             QVariantMap{{"slug", "untitled"}}, item(QStringLiteral("باغ")),
                                             item(QStringLiteral("باغ"))};
        QCOMPARE(titlesOf(SearchRules::mergedSuggestions(top, suggestions)), (QStringList{"خانه", "باغ"}));
        QCOMPARE(titlesOf(SearchRules::suggestionTiles(top, suggestions)), (QStringList{"باغ"}));
        // Without a top result the first entry stays, and its title keeps its spaces. Trimming
        // serves the comparison only and doesn't change the item.
        QCOMPARE(titlesOf(SearchRules::suggestionTiles(std::nullopt, suggestions)), (QStringList{" خانه ", "باغ"}));
    }

    void suggestionRatings()
    {
        // "rating" wins over "imdbRating" when both are present. The next check shows that the
        // fallback may also be stored as text.
        QCOMPARE(suggestionRating({{"rating", 6.5}, {"imdbRating", 7}}), QStringLiteral("6.5"));
        QCOMPARE(suggestionRating({{"imdbRating", "7.1"}}), QStringLiteral("7.1"));
        // The tile then reads "فیلم سینمایی".
        QCOMPARE(suggestionRating({{"title", "x"}}), QString());

        // With no "slug" in the map the tag takes its place, and the content type "series" opens
        // as the detail type "session".
        const OpenedSuggestion series = openedSuggestion({{"title", "T"}, {"tag", "t"}, {"content_type", "series"}});
        QCOMPARE(series.slug, QStringLiteral("t"));
        QCOMPARE(series.detailType, QStringLiteral("session"));
        // An empty map still gives a usable pair: "movie" as content type and "video" as detail
        // type.
        const OpenedSuggestion bare = openedSuggestion({});
        QCOMPARE(bare.contentType, QStringLiteral("movie"));
        QCOMPARE(bare.detailType, QStringLiteral("video"));
    }

    void pageForms_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("showSuggestions");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("hasResults");
        QTest::addColumn<bool>("focused");
        QTest::addColumn<QString>("form");
        // The status is stored in the table as an int and cast back to PageStatus in pageForms().
        const int loading = int(PageStatus::loading);
        const int success = int(PageStatus::success);
        QTest::newRow("waiting for the first results") << "x" << false << loading << false << true << "loading";
        // Loading replaces the page only while there are no results, so fetching a further page
        // leaves the list in view.
        QTest::newRow("more results loading") << "x" << false << loading << true << true << "results";
        QTest::newRow("results") << "x" << false << success << true << false << "results";
        // Suggestions win over the loading form, even with no results yet.
        QTest::newRow("suggestions") << "x" << true << loading << false << true << "suggestions";
        // Blank text outranks both the suggestions flag and existing results. Focus alone then
        // chooses between "recent" and "explore".
        QTest::newRow("blank text, focused") << "  " << true << success << true << true << "recent";
        QTest::newRow("blank text, not focused") << "" << false << success << false << false << "explore";
    }
    void pageForms()
    {
        QFETCH(QString, text);
        QFETCH(bool, showSuggestions);
        QFETCH(int, status);
        QFETCH(bool, hasResults);
        QFETCH(bool, focused);
        QFETCH(QString, form);
        QCOMPARE(formName(pageForm(text, showSuggestions, PageStatus(status), hasResults, focused)), form);
    }

    void resultColumns_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("columns");
        // Two columns are the minimum, even at a width far too small for them.
        QTest::newRow("44") << 44.0 << 2;
        QTest::newRow("300") << 300.0 << 2;
        QTest::newRow("500") << 500.0 << 3;
        // Six columns are the maximum, so the formula's 7 is cut down.
        QTest::newRow("1200, 7 by the formula") << 1200.0 << 6;
    }
    void resultColumns()
    {
        QFETCH(double, width);
        QFETCH(int, columns);
        QCOMPARE(SearchRules::resultColumns(width), columns);
    }

    void typeTabFiltersResults()
    {
        // The tabs and the stored types use different words: the "series" tab keeps type
        // "session", and "movie" keeps "video". An empty tab keeps the whole list in its order.
        SearchVideo film;
        film.tag = QStringLiteral("f");
        film.type = QStringLiteral("video");
        SearchVideo series;
        series.tag = QStringLiteral("s");
        series.type = QStringLiteral("session");
        const QList<SearchVideo> all{film, series};
        QCOMPARE(shownResults(all, QStringLiteral("series")), QList<SearchVideo>{series});
        QCOMPARE(shownResults(all, QStringLiteral("movie")), QList<SearchVideo>{film});
        QCOMPARE(shownResults(all, QString()), all);
    }

    // The year menu offers all years, then this year down to 1960; the
    // first sends no year (the search leaves out "0").
    void resultMenus()
    {
        // This year is passed in, so the expected entries don't depend on the day the test runs.
        const QList<MenuEntry> years = resultYearMenu(QStringLiteral("0"), 2026);
        QCOMPARE(years.first().text, "همه سال" + kZwnj + "ها");
        QCOMPARE(years.first().value.toString(), QStringLiteral("0"));
        QVERIFY(years.first().current);
        QCOMPARE(years.at(1).text, QStringLiteral("2026"));
        QCOMPARE(years.last().text, QStringLiteral("1960"));
        // One entry for all years plus 2026 down to 1960, both ends included: 1 + 67 = 68.
        QCOMPARE(years.size(), 2 + 2026 - 1960);
        QCOMPARE(resultImdbMenu(QStringLiteral("7.0"), imdbOptions()).at(3).text, QStringLiteral("+7.0"));
        QVERIFY(resultImdbMenu(QStringLiteral("7.0"), imdbOptions()).at(3).current);
        // With no filter chosen, the button shows the plain name of the filter instead of a value.
        // The year uses "0" for that, and the rating here an empty string.
        QCOMPARE(resultYearLabel(QStringLiteral("0")), QStringLiteral("سال"));
        QCOMPARE(resultImdbLabel(QString()), QStringLiteral("امتیاز"));
        QCOMPARE(resultImdbLabel(QStringLiteral("8.0")), QStringLiteral("+8.0"));
        QCOMPARE(resultTypeLabel(QStringLiteral("series")), QStringLiteral("سریال"));
    }

    // The default chips read "IMDb +7" and "از " with the year two before
    // this one; the value in force changes nothing.
    void exploreChips()
    {
        // The clock must be set before defaults() is called, because the default year is derived
        // from the current date: 2026 - 2 = 2024.
        FakeClock clock(QDateTime(QDate(2026, 6, 1), QTime(12, 0)));
        const ExploreFilters defaults = ExploreFilters::defaults();
        // A whole rating is written without decimals, while 7.5 keeps its one. Zero reads as
        // "all".
        QCOMPARE(exploreRatingLabel(defaults.minImdb), QStringLiteral("IMDb +7"));
        QCOMPARE(exploreRatingLabel(7.5), QStringLiteral("IMDb +7.5"));
        QCOMPARE(exploreRatingLabel(0), QStringLiteral("IMDb همه"));
        QCOMPARE(exploreYearLabel(defaults.yearFrom), QStringLiteral("از 2024"));
        QCOMPARE(exploreSortLabel(defaults.sort), QStringLiteral("پربازدیدترین"));
        QCOMPARE(exploreYearMenu(defaults.yearFrom, 2026).at(2).text, QStringLiteral("از 2024"));
        QVERIFY(exploreYearMenu(defaults.yearFrom, 2026).at(2).current);

        // Choosing the value already in force returns an empty optional, which tells the caller
        // that there is nothing to reload.
        QVERIFY(!exploreFiltersWith(defaults, QStringLiteral("sort"), QStringLiteral("views")));
        const std::optional<ExploreFilters> newest = exploreFiltersWith(defaults, QStringLiteral("sort"), QStringLiteral("newest"));
        QVERIFY(newest);
        QCOMPARE(newest->sort, QStringLiteral("newest"));
        // A change to one filter must carry the others over unchanged.
        QCOMPARE(newest->minImdb, defaults.minImdb);
        QCOMPARE(exploreFiltersWith(defaults, QStringLiteral("year"), 0)->yearFrom, 0);
        QCOMPARE(exploreFiltersWith(defaults, QStringLiteral("rating"), 8.0)->minImdb, 8.0);
    }

    // w = 650: three columns of 210. Column 0 stands at the right edge.
    void staggeredGrid()
    {
        // Two gaps of 10 leave 630 for three columns, so each is 210 wide.
        const ExploreLayout layout = exploreLayout(650, 11, false);
        QCOMPARE(layout.columns, 3);
        QCOMPARE(layout.columnWidth, 210.0);
        const auto &t = layout.tiles;
        QCOMPARE(t.at(0).column, 0);
        // Columns are counted from the right: 650 - 210 = 440. The height is the width divided by
        // the ratio, 210 / 0.6 = 350.
        QCOMPARE(t.at(0).rect, QRectF(440, 0, 210, 350));
        QCOMPARE(t.at(1).column, 1);
        QCOMPARE(t.at(1).rect.x(), 220.0);
        QCOMPARE(t.at(2).column, 2);
        QCOMPARE(t.at(2).rect.x(), 0.0);
        // The second column is the shortest then.
        QCOMPARE(t.at(3).column, 1);
        // Tile 1 has the ratio 1.35, so it is about 155.6 high. With the gap of 10, the next tile
        // in that column starts at about 165.6, well above the end of column 0.
        QCOMPARE(t.at(3).rect.y(), 210 / 1.35 + 10);
        QCOMPARE(t.at(10).ratio, 0.6);
        QStringList wide;
        for (const ExploreTile &tile : t)
            if (tile.wide())
                wide << QString::number(tile.index);
        QCOMPARE(wide, (QStringList{"1", "3", "5", "8"}));
        QVERIFY(layout.placeholders.isEmpty());
        // A width of 599 still gives two columns, while the 650 used above gives three.
        QCOMPARE(exploreColumns(599), 2);
        QCOMPARE(exploreColumns(900), 4);
        QCOMPARE(exploreColumns(1200), 5);
    }

    // While a page loads every column ends with one placeholder; an empty
    // grid that loads shows three rows of them.
    void loadingPlaceholders()
    {
        // Two tiles fill columns 0 and 1 and leave column 2 empty, so the placeholders are checked
        // both below a tile and in an empty column.
        const ExploreLayout loading = exploreLayout(650, 2, true);
        QCOMPARE(loading.placeholders.size(), 3);
        // Column 0 holds one tile: position 0 + 1 + 3.
        QCOMPARE(loading.placeholders.at(0).ratio, exploreRatio(4));
        QCOMPARE(loading.placeholders.at(0).rect.y(), 350.0 + 10);
        // Column 2 holds no tile, so its position is 2 + 0 + 3 = 5, and its placeholder starts at
        // the top with no gap above it.
        QCOMPARE(loading.placeholders.at(2).ratio, exploreRatio(5));
        QCOMPARE(loading.placeholders.at(2).rect.y(), 0.0);

        const ExploreLayout skeleton = exploreSkeleton(650);
        // Three columns of three rows, stored column by column: column 1, row 2 is found at index
        // 1 * 3 + 2 = 5, although its ratio comes from position 7.
        QCOMPARE(skeleton.placeholders.size(), 9);
        // Column 1, row 2: position 1 + 2 * 3.
        QCOMPARE(skeleton.placeholders.at(1 * 3 + 2).ratio, exploreRatio(7));
        QVERIFY(skeleton.tiles.isEmpty());
    }
};

// Runs the slots with a QCoreApplication and no GUI. The moc include that follows is needed
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestSearchRules)
#include "tst_search_rules.moc"
