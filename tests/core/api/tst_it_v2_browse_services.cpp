/*
 * Checks how the browse and genre services turn the sandbox's answers into chips, rows, cards and
 * genre pages, and which query each request carries. The helpers at the top flatten the models
 * into short texts, so one table row can state a whole result and a mismatch is easy to read.
 * Where a slot has a partner ending in _data, the partner fills a table and the slot runs once per
 * row, with init() and cleanup() around each run. Checks that expect a single request depend on
 * that restart.
 */
#include "app/core/api/v2_browse_service.h"

#include "app/core/media/poster_image_tier.h"
#include "app/core/services/local_store.h"
#include "app/core/services/stored_keys.h"
#include "platform/json_value.h"
#include "tests/support/sandbox_session.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

namespace {
V2BrowseService &browse() { return locator().get<V2BrowseService>(); }
V2GenreService &genres() { return locator().get<V2GenreService>(); }

// An image address under the file base written "~" and its path there, so
// the expected texts can say "the file base" before the base is set.
QString underFileBase(const QString &url)
{
    // Read on each call and not kept, because Qt fills a test's table before init() has started
    // the api.
    const QString base = PosterUrls::fileBase() + QStringLiteral("/orvanta/images/");
    // With the base in front, "genres/drama.jpg" becomes "~genres/drama.jpg". Addresses from
    // elsewhere and the "-" for no icon pass unchanged.
    return url.startsWith(base) ? QLatin1Char('~') + url.mid(base.size()) : url;
}

// Each chip becomes "id:type:title:icon", with "-" for a field that is not set. A field set to an
// empty text shows as nothing between the colons, so the two differ.
QStringList chipsOf(const QList<TypeShow> &chips)
{
    QStringList out;
    for (const TypeShow &chip : chips)
        out << QStringLiteral("%1:%2:%3:%4").arg(chip.id.value_or("-"), chip.typeShow.value_or("-"),
                                                 chip.typeShowTitle.value_or("-"),
                                                 underFileBase(chip.iconUrl.value_or("-")));
    return out;
}

// The row's items must be set, as they are read without a check; a card without a tag gives "-".
QStringList tagsOf(const HomeCatagoryItemModel &row)
{
    QStringList tags;
    for (const HomeItemData &card : *row.items)
        tags << card.tag.value_or("-");
    return tags;
}

// Returns the first match in row order, or null. The pointer leads into the given page and is
// valid only as long as that page lives.
const HomeItemData *cardTagged(const HomeCatagory &page, const QString &tag)
{
    for (const HomeCatagoryItemModel &row : *page.data->rows) {
        for (const HomeItemData &card : *row.items) {
            if (card.tag == tag)
                return &card;
        }
    }
    return nullptr;
}

// The empty text stands for no answer and gives an invalid QVariant. Any other text must be valid
// JSON, since the decoded result is read without a check.
QVariant decoded(const QString &json)
{
    return json.isEmpty() ? QVariant() : *JsonValue::decode(json.toUtf8());
}
} // namespace

// Genres, the film and series pages, the browse sections and one genre's
// page against the sandbox's catalogue (25 films, 3 series; "drama" holds
// more than 20 titles; "radio-of-lost-songs" has only a "rating").
class TestItV2BrowseServices : public QObject
{
    Q_OBJECT

    SandboxApi api;

private Q_SLOTS:
    void initTestCase() { QVERIFY2(api.sandbox().isRunning(), qPrintable(api.sandbox().error())); }
    void init() { api.start(); }
    void cleanup() { api.stop(); }

    void parseGenres_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("allChip");
        QTest::addColumn<QStringList>("chips");
        // Six entries, of which two are kept. Dropped are the empty title, the empty slug, the
        // missing slug and the bare number 7.
        const QString list = "[{\"id\": 1, \"slug\": \"drama\", \"title\": \"درام\", \"icon\": \"\"}, {\"slug\": \"x\", \"title\": \"\"}, {\"slug\": \"\", \"title\": \"y\"}, {\"title\": \"z\"}, 7, {\"slug\": \"family\", \"title\": \"خانوادگی\", \"icon\": \"f.jpg\"}]";
        // The numeric id 1 becomes the text "1", the empty icon counts as none, and "family" is
        // kept although it has no id.
        const QStringList read{"1:drama:درام:-", "-:family:خانوادگی:~f.jpg"};
        QTest::newRow("list") << list << false << read;
        // The "all" chip goes in front of the genres that were read and has neither id nor icon.
        QTest::newRow("list, typed") << list << true << (QStringList{"-:all:همه:-"} + read);
        QTest::newRow("{items}") << "{\"items\": " + list + "}" << false << read;
        // An object without the expected key reads as an empty list, so only the added chip
        // remains.
        QTest::newRow("object without items") << "{\"genres\": []}" << true << QStringList{"-:all:همه:-"};
        QTest::newRow("no answer") << "" << false << QStringList{};
    }
    void parseGenres()
    {
        QFETCH(QString, answer);
        QFETCH(bool, allChip);
        QFETCH(QStringList, chips);
        // parseGenres() is static and works on the decoded answer alone, so no request is made
        // here.
        QCOMPARE(chipsOf(V2BrowseService::parseGenres(decoded(answer), allChip)), chips);
    }

    void parseGenresRefusesOtherAnswers()
    {
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, V2BrowseService::parseGenres(QVariant(QStringLiteral("genres")), false));
        // An "items" of the wrong type is an error, while a missing one counts as empty in the
        // table above.
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, V2BrowseService::parseGenres(decoded("{\"items\": {}}"), false));
    }

    void genresFromTheServer()
    {
        QCOMPARE(chipsOf(runTask(browse().fetchGenres())),
                 QStringList({"gn_drama:drama:درام:~genres/drama.jpg", "gn_family:family:خانوادگی:~genres/family.jpg",
                              "gn_mystery:mystery:معمایی:~genres/mystery.jpg", "gn_comedy:comedy:کمدی:~genres/comedy.jpg",
                              "gn_scifi:sci-fi:علمی‌تخیلی:-"}));
        // Asking for series adds the "all" chip in front; comedy and sci-fi are not in this list.
        QCOMPARE(chipsOf(runTask(browse().fetchGenresForType(true))),
                 QStringList({"-:all:همه:-", "gn_drama:drama:درام:~genres/drama.jpg",
                              "gn_family:family:خانوادگی:~genres/family.jpg", "gn_mystery:mystery:معمایی:~genres/mystery.jpg"}));
        // Both requests are in the log in call order. Only the second carries a content_type.
        const QJsonArray sent = api.requests("/api/genres");
        QCOMPARE(queryOf(sent.at(0).toObject()), QJsonObject({{"mature_allowed", "1"}}));
        QCOMPARE(queryOf(sent.at(1).toObject()), QJsonObject({{"mature_allowed", "1"}, {"content_type", "series"}}));
    }

    void catalogPages_data()
    {
        QTest::addColumn<bool>("series");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("limit");
        // The page as the server must see it, a text because query values are texts. 0 and -2 are
        // raised to 1, while a page past the end is sent as it is.
        QTest::addColumn<QString>("sentPage");
        QTest::addColumn<QStringList>("tags");
        QTest::newRow("films, page 0") << false << 0 << 3 << "1"
                                       << QStringList{"niloufar-glass-clocks", "last-train-asemanabad", "garden-of-paper-fish"};
        QTest::newRow("films, page -2") << false << -2 << 2 << "1" << QStringList{"niloufar-glass-clocks", "last-train-asemanabad"};
        QTest::newRow("films, page 2") << false << 2 << 3 << "2"
                                       << QStringList{"lampless-night-kuhsar", "orange-cloud-traveller", "winter-pomegranate-letters"};
        // At 30 a page the 25 films end on page 1, so page 10 is empty.
        QTest::newRow("films past the end") << false << 10 << 30 << "10" << QStringList{};
        // listSeries() is called without a limit, so the 30 in this row is the default that the
        // query must show.
        QTest::newRow("series, default limit") << true << 1 << 30 << "1"
                                               << QStringList{"sarvnaz-street-house", "harbour-midnight-radio", "caravanserai-nights"};
    }
    void catalogPages()
    {
        QFETCH(bool, series);
        QFETCH(int, page);
        QFETCH(int, limit);
        QFETCH(QString, sentPage);
        QFETCH(QStringList, tags);
        // Only the chosen call is made, which the check for a single request below depends on.
        const HomeCatagory answer = runTask(series ? browse().listSeries(page) : browse().listMovies(page, limit));
        const QString path = series ? "/series" : "/movies";
        QCOMPARE(answer.status, std::optional<QString>("success"));
        QCOMPARE(answer.code, std::optional<QString>("200"));
        QCOMPARE(answer.data->page, std::optional<QString>(path));
        QCOMPARE(queryOf(api.onlyRequest("/api" + path)),
                 QJsonObject({{"page", sentPage}, {"limit", QString::number(limit)}, {"mature_allowed", "1"}}));
        // Past the end there is no row at all, not a row without cards. Returning here keeps at(0)
        // below from reading an empty list.
        if (tags.isEmpty()) {
            QVERIFY(answer.data->rows->isEmpty());
            return;
        }
        QCOMPARE(answer.data->rows->size(), 1);
        const HomeCatagoryItemModel row = answer.data->rows->at(0);
        QCOMPARE(row.title, std::optional<QString>(series ? "سریال‌ها" : "فیلم‌ها"));
        // The row of a plain page has neither id nor slug; the browse sections do have them.
        QVERIFY(!row.id && !row.slug);
        // The layout values are the same for films and series. All six are read without a check,
        // so each must be set.
        QCOMPARE(QStringList({*row.viewName, *row.valueType, *row.viewWidth, *row.viewHeight, *row.viewColor, *row.colorAlpha}),
                 QStringList({"grid", "video", "140", "220", "#1A1A2E", "255"}));
        QCOMPARE(tagsOf(row), tags);
        // Cards of series carry the type "session", those of films "video".
        QCOMPARE(row.items->at(0).type, std::optional<QString>(series ? "session" : "video"));
    }

    // A card's pictures: the poster (else the image host by slug) at the
    // card size, the backdrop (else the poster) at the hero size.
    void cardPictures()
    {
        // A limit of 30 takes in all 25 films, so each card looked up below is on this one page.
        const HomeCatagory page = runTask(browse().listMovies(1, 30));
        const HomeItemData *withBoth = cardTagged(page, "niloufar-glass-clocks");
        // The expected address comes from the same resolver, so this checks which picture and size
        // were chosen and not how an address is built.
        QCOMPARE(withBoth->thumbnail_1x, std::optional<QString>(resolvePosterUrl(QStringLiteral("posters/niloufar-glass-clocks.jpg"), std::nullopt)));
        QCOMPARE(withBoth->thumbnail_2x, std::optional<QString>(resolvePosterUrl(QStringLiteral("backdrops/niloufar-glass-clocks.jpg"), std::nullopt, PosterImageTier::hero)));
        const HomeItemData *noPoster = cardTagged(page, "garden-of-paper-fish");
        // Without a poster path the resolver gets only the slug, which leads to the image host.
        QCOMPARE(noPoster->thumbnail_1x, std::optional<QString>(resolvePosterUrl(std::nullopt, QStringLiteral("garden-of-paper-fish"))));
        const HomeItemData *noBackdrop = cardTagged(page, "last-train-asemanabad");
        // The poster steps in for the missing backdrop but still at the hero size, so it differs
        // from the card's own 1x address.
        QCOMPARE(noBackdrop->thumbnail_2x, std::optional<QString>(resolvePosterUrl(QStringLiteral("posters/last-train-asemanabad.jpg"), std::nullopt, PosterImageTier::hero)));
        QCOMPARE(noBackdrop->id, std::optional<QString>("mv_102"));
        QCOMPARE(noBackdrop->imdb, std::optional<QString>("6.9"));
    }

    // "rating" counts only in the browse sections.
    void ratingFallbackOnlyInSections()
    {
        const HomeCatagory page = runTask(browse().listMovies(1, 30));
        const HomeItemData *onPage = cardTagged(page, "radio-of-lost-songs");
        // Checked first, since the next line reads through the pointer.
        QVERIFY(onPage);
        QVERIFY(!onPage->imdb);
        const HomeCatagory sections = runTask(browse().browseMovies(QString()));
        const HomeItemData *inSection = cardTagged(sections, "radio-of-lost-songs");
        QVERIFY(inSection);
        // The same film that had no score on the plain page gets one here, taken from its
        // "rating".
        QCOMPARE(inSection->imdb, std::optional<QString>("6.9"));
    }

    void browseSections_data()
    {
        QTest::addColumn<bool>("series");
        QTest::addColumn<QString>("genre");
        QTest::addColumn<QString>("sentGenre");
        QTest::addColumn<QStringList>("rows");
        // Each text is "slug:title" of a section, in the order in which the rows must come.
        const QStringList films{"newest-films:تازه‌ترین فیلم‌ها", "top-rated-films:بالاترین امتیاز", "popular-films:پربیننده‌ها"};
        // This row and the next two all mean no genre: the key must be left out of the query, not
        // sent empty.
        QTest::newRow("all") << false << "all" << "" << films;
        QTest::newRow("empty") << false << "" << "" << films;
        QTest::newRow("blanks") << false << "   " << "" << films;
        QTest::newRow("trimmed") << false << " comedy " << "comedy" << films;
        // The genre is still sent, and an answer without sections gives a page with an empty list
        // of rows.
        QTest::newRow("a genre without titles") << false << "untitled" << "untitled" << QStringList{};
        QTest::newRow("series") << true << "family" << "family"
                                << QStringList{"newest-series:تازه‌ترین سریال‌ها", "top-rated-series:سریال‌های برتر"};
    }
    void browseSections()
    {
        QFETCH(bool, series);
        QFETCH(QString, genre);
        QFETCH(QString, sentGenre);
        QFETCH(QStringList, rows);
        const HomeCatagory page = runTask(series ? browse().browseSeries(genre) : browse().browseMovies(genre));
        QCOMPARE(page.data->page, std::optional<QString>(series ? "series" : "movies"));
        QStringList seen;
        for (const HomeCatagoryItemModel &row : *page.data->rows) {
            // A section's slug also serves as its id.
            QCOMPARE(row.id, row.slug);
            // Needs at least one card in the row, so a section without cards must not be among the
            // rows.
            QCOMPARE(row.items->at(0).type, std::optional<QString>(series ? "session" : "video"));
            seen << row.slug.value_or("-") + ":" + row.title.value_or("-");
        }
        QCOMPARE(seen, rows);
        QJsonObject query{{"sectionsLimit", "15"}, {"itemsPerSection", "20"}, {"mature_allowed", "1"}};
        // The genre joins the expected query only when one is due, so an empty genre key in the
        // request would fail the comparison.
        if (!sentGenre.isEmpty())
            query.insert("genre", sentGenre);
        QCOMPARE(queryOf(api.onlyRequest(series ? "/api/series/browse" : "/api/movies/browse")), query);
    }

    // A signed-in viewer without mature content asks with "0" and sees no
    // adult title.
    void matureContentPreference()
    {
        api.signIn();
        // Written as a bool here and as the text "true" further down; both forms of the preference
        // must be understood.
        runTask(localStoreWrite(QStringLiteral("show_mature_content"), false));
        const HomeCatagory page = runTask(browse().listMovies(1, 30));
        // Has to come before the second listMovies() call, as it expects a single request in the
        // log.
        QCOMPARE(queryOf(api.onlyRequest("/api/movies")).value("mature_allowed").toString(), QStringLiteral("0"));
        QVERIFY(!cardTagged(page, "lampless-night-kuhsar"));
        // Guards the check above, which an empty page would pass too.
        QVERIFY(cardTagged(page, "niloufar-glass-clocks"));
        runTask(localStoreWrite(QStringLiteral("show_mature_content"), QStringLiteral("true")));
        // The page is a temporary that lives to the end of this expression, long enough for the
        // null test but not for keeping the pointer.
        QVERIFY(cardTagged(runTask(browse().listMovies(1, 30)), "lampless-night-kuhsar"));
    }

    void genrePage_data()
    {
        // The tab and the sort order travel through the table as int and are cast back to their
        // enums in genrePage().
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("dubbed");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("sort");
        QTest::addColumn<QJsonObject>("query");
        QTest::addColumn<int>("items");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<QString>("first");
        // Of 23 titles at 20 a page, the first page is full and the second, in the next row, holds
        // the other 3. The total stays 23 on both.
        QTest::newRow("all, newest") << int(GenreContentTab::all) << false << 1 << int(GenreSortOption::newest)
                                     << QJsonObject{{"content_type", "all"}, {"sort", "newest"}, {"page", "1"}, {"limit", "20"}, {"mature_allowed", "1"}}
                                     << 20 << qint64(23) << "winter-pomegranate-letters";
        QTest::newRow("all, page 2") << int(GenreContentTab::all) << false << 2 << int(GenreSortOption::newest)
                                     << QJsonObject{{"content_type", "all"}, {"sort", "newest"}, {"page", "2"}, {"limit", "20"}, {"mature_allowed", "1"}}
                                     << 3 << qint64(23) << "two-cups-of-tea";
        QTest::newRow("series, popular") << int(GenreContentTab::series) << false << 1 << int(GenreSortOption::popular)
                                         << QJsonObject{{"content_type", "series"}, {"sort", "popular"}, {"page", "1"}, {"limit", "20"}, {"mature_allowed", "1"}}
                                         << 2 << qint64(2) << "sarvnaz-street-house";
        // "dubbed" is in the query only when asked for; the rows above expect no such key at all.
        QTest::newRow("films, rating, dubbed") << int(GenreContentTab::movie) << true << 1 << int(GenreSortOption::rating)
                                               << QJsonObject{{"content_type", "movie"}, {"sort", "rating"}, {"dubbed", "true"}, {"page", "1"}, {"limit", "20"}, {"mature_allowed", "1"}}
                                               << 4 << qint64(4) << "winter-pomegranate-letters";
    }
    void genrePage()
    {
        QFETCH(int, tab);
        QFETCH(bool, dubbed);
        QFETCH(int, page);
        QFETCH(int, sort);
        QFETCH(QJsonObject, query);
        QFETCH(int, items);
        QFETCH(qint64, total);
        QFETCH(QString, first);
        const GenreBrowseResult result = runTask(
            genres().browseGenre(GenreContentTab(tab), dubbed, page, "drama", GenreSortOption(sort)));
        QCOMPARE(queryOf(api.onlyRequest("/api/genres/drama/browse")), query);
        QCOMPARE(result.items.size(), items);
        QCOMPARE(result.total, total);
        // Needs a non-empty page, which holds because each row expects at least two items.
        QCOMPARE(result.items.at(0).slug, first);
        QCOMPARE(result.genre.title, QStringLiteral("درام"));
        // The series count follows the dubbed filter but not the tab: the dubbed films row still
        // reports 1 series.
        QCOMPARE(result.counts.series, dubbed ? qint64(1) : qint64(2));
        if (dubbed) {
            for (const GenreBrowseItem &item : result.items)
                QVERIFY(item.hasDub);
        }
    }

    void genreRecord()
    {
        const std::optional<GenreInfo> drama = runTask(genres().fetchGenreInfo("drama"));
        QVERIFY(drama);
        QCOMPARE(drama->description, std::optional<QString>("قصه‌های آدم‌ها و انتخاب‌هایشان"));
        // The genre record is asked for without any query, so not even mature_allowed is sent.
        // This must come before the next fetch adds a second request.
        QCOMPARE(queryOf(api.onlyRequest("/api/genres/drama")), QJsonObject());
        // Each way of getting no record ends as nullopt and not as an exception: an unknown genre,
        // a 503, a list in place of an object, and a slug that cannot be a path segment.
        QCOMPARE(runTask(genres().fetchGenreInfo("none")), std::nullopt);
        api.sandbox().setAnswer({{"path", "/api/genres/drama"}, {"status", 503}, {"json", QJsonObject{}}});
        QCOMPARE(runTask(genres().fetchGenreInfo("drama")), std::nullopt);
        api.sandbox().setAnswer({{"path", "/api/genres/family"}, {"json", QJsonArray{}}});
        QCOMPARE(runTask(genres().fetchGenreInfo("family")), std::nullopt);
        // Empties the request log, so the last check sees the ".." call alone and proves that it
        // sends nothing.
        api.sandbox().reset();
        QCOMPARE(runTask(genres().fetchGenreInfo("..")), std::nullopt);
        QVERIFY(api.apiRequests().isEmpty());
    }

    void navigationArguments_data()
    {
        QTest::addColumn<QString>("slug");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("image");
        QTest::addColumn<QString>("description");
        QTest::newRow("record fills all") << "drama" << "درام" << "~genres/drama.jpg" << "قصه‌های آدم‌ها و انتخاب‌هایشان";
        // The record replaces only what it has: without an icon the image from the opening
        // arguments stays, while title and description change.
        QTest::newRow("no icon keeps the image") << "sci-fi" << "علمی‌تخیلی" << "opened.jpg" << "فردا، امروز";
        QTest::newRow("no description keeps it") << "mystery" << "معمایی" << "~genres/mystery.jpg" << "opened";
        // With no record at all, the arguments come back as they were given.
        QTest::newRow("no record") << "unknown" << "opened" << "opened.jpg" << "opened";
    }
    void navigationArguments()
    {
        QFETCH(QString, slug);
        QFETCH(QString, title);
        QFETCH(QString, image);
        QFETCH(QString, description);
        const GenreNavArgs opened{slug, QStringLiteral("opened"), QStringLiteral("opened.jpg"), QStringLiteral("opened")};
        GenreNavArgs resolved = runTask(genres().resolveNavArgs(opened));
        // Shortens addresses under the file base to the "~" form of the table; the plain
        // "opened.jpg" stays as it is.
        resolved.image = underFileBase(resolved.image.value_or(QString()));
        QCOMPARE(resolved, (GenreNavArgs{slug, title, image, description}));
    }

    // A record without a slug leaves the page on the genre it was opened
    // with.
    void recordWithoutSlugKeepsTheGenre()
    {
        // The answer has a title and nothing else, so the slug can only come from the arguments
        // while the title still changes.
        api.sandbox().setAnswer({{"path", "/api/genres/drama"}, {"json", QJsonObject{{"title", "درام تازه"}}}});
        const GenreNavArgs resolved = runTask(genres().resolveNavArgs(GenreNavArgs{"drama", std::nullopt, std::nullopt, std::nullopt}));
        QCOMPARE(resolved.slug, QStringLiteral("drama"));
        QCOMPARE(resolved.title, std::optional<QString>("درام تازه"));
    }

    void genreSlugStaysOneSegment()
    {
        // Sent without escaping, this slug would reach the browse page of "drama" itself and bring
        // an answer instead of the 404.
        QCOMPARE(thrownBy(genres().browseGenre(GenreContentTab::all, false, 1, "drama/browse?x", GenreSortOption::newest)),
                 QStringLiteral("http 404 GENRE_NOT_FOUND"));
        // Cuts the query off the raw target. The path must still hold %2F and %3F, so the slug
        // stays a single segment between "genres" and "browse".
        QCOMPARE(api.sandbox().requests(0).at(0).toObject().value("target").toString().section('?', 0, 0),
                 QStringLiteral("/api/genres/drama%2Fbrowse%3Fx/browse"));
        // A dot has no escaped form that differs in meaning, so a slug of "." is refused before
        // sending; the log still holds just the first request.
        QCOMPARE(thrownBy(genres().browseGenre(GenreContentTab::all, false, 1, ".", GenreSortOption::newest)),
                 QStringLiteral("unsafe path"));
        QCOMPARE(api.apiRequests().size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestItV2BrowseServices)
#include "tst_it_v2_browse_services.moc"
