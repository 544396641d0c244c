/*
 * Checks the routes by which a SearchVideo comes into being: from a search page, from v2 content
 * or a v2 search hit, and from an explore item, along with the choice of a poster and the default
 * explore filters. The search page is read strictly and rejects wrong types, while the v2 and
 * explore readers turn a numeric id into text. Expected poster addresses are built from the test
 * media hosts, which are set before every slot and row. The shared clock is replaced for a few
 * lines in one slot only.
 */
#include "platform/clock.h"
#include "app/core/utils/record_json.h"
#include "platform/dotenv.h"
#include "app/core/models/explore_filters.h"
#include "app/core/models/search_model.h"
#include "app/core/models/search_video.h"
#include "tests/support/media_hosts.h"
#include "tests/support/record_fixtures.h"

#include <QJsonArray>
#include <QTest>

namespace {
// A clock that stands still: now() returns the time given at construction, however often it is
// called.
class SearchPageClock : public Clock
{
public:
    explicit SearchPageClock(QDateTime at) : m_at(std::move(at)) {}
    QDateTime now() const override { return m_at; }
    // The co_return makes this a coroutine that finishes without waiting, whatever delay is asked
    // for.
    QCoro::Task<> delay(qint64) override { co_return; }

private:
    QDateTime m_at;
};
}

class TestSearchRecords : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs before every row, since posters without a full address are resolved against these hosts
    // and compared with kImageHost and kFileBase.
    void init()
    {
        useTestMediaHosts();
    }
    // DotEnv is one shared instance, so it is emptied after the last slot.
    void cleanupTestCase() { DotEnv::instance().clear(); }

    void searchPage()
    {
        const SearchModel page = SearchModel::fromJson(fixtureObject("records/search_model.json"));
        QCOMPARE(page.count, std::optional<qint64>(57));
        QCOMPARE(page.isBouncerRequested, std::optional<bool>(false));
        QCOMPARE(page.data->size(), 3);

        const SearchVideo &full = page.data->at(0);
        QCOMPARE(full.thumbnail1x, QStringLiteral("https://cdn.example/posters/fanoos.jpg"));
        QCOMPARE(full.commonTag, QStringLiteral("fanoos"));
        QCOMPARE(full.view, QStringLiteral("15230"));

        const SearchVideo &bySlug = page.data->at(1);
        QCOMPARE(bySlug.tag, QStringLiteral("42"));
        // The poster address can be made from the tag alone: 42 becomes
        // /files/image/videos/300/42.jpg on the image host.
        QCOMPARE(bySlug.thumbnail1x, kImageHost + "/files/image/videos/300/42.jpg");

        const SearchVideo &untagged = page.data->at(2);
        // Without a tag no such address can be made; this poster is resolved under the file base
        // instead.
        QVERIFY(!untagged.tag.has_value());
        QCOMPARE(untagged.thumbnail1x, kFileBase + "/orvanta/images/posters/x.jpg");

        const QJsonObject json = page.toJson();
        QCOMPARE(json.value("count").toInt(), 57);
        // An item is written with eleven keys; a field added to its toJson() changes this count.
        QCOMPARE(json.value("data").toArray().at(0).toObject().size(), 11);
        // Written posters are full URLs, which the poster resolution keeps.
        QCOMPARE(SearchModel::fromJson(reread(json)), page);
    }

    void pageWithoutData()
    {
        const SearchModel empty = SearchModel::fromJson(jsonObject(R"({"status": "success"})"));
        QVERIFY(!empty.data.has_value());
        const QJsonObject json = empty.toJson();
        QVERIFY(!json.contains("data"));
        // QJsonObject::value() gives Undefined for a missing key, and isNull() is false for that.
        // This line therefore proves that "count" is written as an explicit null, unlike "data",
        // which is left out.
        QVERIFY(json.value("count").isNull());
        QVERIFY(json.value("isBouncerRequested").isNull());
        QCOMPARE(json.size(), 4);
    }

    void wrongTypes_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("count as text") << QByteArray(R"({"count": "57"})");
        QTest::newRow("count as real") << QByteArray(R"({"count": 57.5})");
        // Even 57.0 is refused, although its value is whole: the count must be written as an
        // integer, so the JSON decoding has to keep 57 and 57.0 apart.
        QTest::newRow("count written as real") << QByteArray(R"({"count": 57.0})");
        QTest::newRow("bouncer as text") << QByteArray(R"({"isBouncerRequested": "false"})");
        QTest::newRow("status as number") << QByteArray(R"({"status": 200})");
        QTest::newRow("data element a text") << QByteArray(R"({"data": ["x"]})");
        // A number is not turned into text on this route; v2SearchHitPrefersItsContent() shows the
        // v2 reader accepting the id 77 and giving "77".
        QTest::newRow("item id as number") << QByteArray(R"({"data": [{"id": 5}]})");
        QTest::newRow("item view as number") << QByteArray(R"({"data": [{"view": 100}]})");
        QTest::newRow("item dubble as boolean") << QByteArray(R"({"data": [{"dubble": true}]})");
    }
    void wrongTypes()
    {
        QFETCH(QByteArray, json);
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, SearchModel::fromJson(jsonObject(json)));
    }

    void tagBeatsSlug()
    {
        // With both keys given, tag wins and slug is ignored; the item "42" in searchPage() is the
        // case where the slug steps in.
        const auto v = SearchVideo::fromJson(jsonObject("{\"tag\": \"t-1\", \"slug\": \"s-1\", \"poster_url\": \"https://a.b/p.jpg\"}"));
        QCOMPARE(v.tag, QStringLiteral("t-1"));
        QCOMPARE(v.thumbnail1x, QStringLiteral("https://a.b/p.jpg"));
        QCOMPARE(v.posterUrl(), QStringLiteral("https://a.b/p.jpg"));
    }

    void pickPoster_data()
    {
        QTest::addColumn<QByteArray>("map");
        QTest::addColumn<QByteArray>("fallback");  // empty: none
        QTest::addColumn<QString>("poster");
        QTest::newRow("blank first key") << QByteArray(R"({"posterUrl": "  ", "poster_url": "a.jpg"})") << QByteArray()
                                         << "a.jpg";
        // Each key is tried in both maps before the next key gets its turn. So posterUrl in the
        // fallback, c.jpg, beats image in the main map, b.jpg.
        QTest::newRow("key order beats the main map") << QByteArray(R"({"image": "b.jpg"})")
                                                      << QByteArray(R"({"posterUrl": "c.jpg"})") << "c.jpg";
        QTest::newRow("main map first for the same key") << QByteArray(R"({"image": "b.jpg"})")
                                                         << QByteArray(R"({"image": "d.jpg"})") << "b.jpg";
        QTest::newRow("last key, trimmed") << QByteArray(R"({"thumbnail1x": " e.jpg "})") << QByteArray() << "e.jpg";
        // "poster" is not among the accepted keys, and the result is then an empty text.
        QTest::newRow("none of the keys") << QByteArray(R"({"poster": "x.jpg"})") << QByteArray(R"({})") << "";
    }
    void pickPoster()
    {
        QFETCH(QByteArray, map);
        QFETCH(QByteArray, fallback);
        QFETCH(QString, poster);
        // An empty byte array means that no second map is passed, while "{}" passes one that has
        // no keys.
        const std::optional<QVariantMap> second =
            fallback.isEmpty() ? std::nullopt : std::optional<QVariantMap>(jsonObject(fallback));
        const QString picked = pickPosterUrl(jsonObject(map), second);
        QCOMPARE(picked, poster);
        QVERIFY(!picked.isNull() || poster.isEmpty());
    }

    // Only the exact content type "series" gives "session"; every other row, including the one
    // without a type, gives "video".
    void v2ContentItems_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("searchHit");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("imdb");  // "<none>" for absent
        QTest::newRow("series") << QByteArray(R"({"content_type": "series"})") << false << "session" << "<none>";
        QTest::newRow("movie") << QByteArray(R"({"contentType": "movie"})") << false << "video" << "<none>";
        QTest::newRow("no content type") << QByteArray("{}") << false << "video" << "<none>";
        // The comparison is case-sensitive, so "Series" is treated like an unknown type.
        QTest::newRow("Series in capitals") << QByteArray(R"({"contentType": "Series"})") << false << "video" << "<none>";
        QTest::newRow("internal rating") << QByteArray(R"({"internalRating": 6.8})") << false << "video" << "6.8";
        // imdbRating goes before rating, and the whole number 7 is written as "7", without a
        // decimal.
        QTest::newRow("imdb before rating") << QByteArray(R"({"imdbRating": 7, "rating": 5})") << false << "video" << "7";
        // The same JSON gives 6.8 when read as content, but a search hit does not look at
        // internalRating.
        QTest::newRow("hit skips internal rating") << QByteArray(R"({"internalRating": 6.8})") << true << "video"
                                                   << "<none>";
        QTest::newRow("hit: inner type first") << QByteArray(R"({"contentType": "movie", "content": {"content_type": "series"}})")
                                               << true << "session" << "<none>";
        // The inner content has no rating, so the one on the hit itself is used.
        QTest::newRow("hit: outer rating") << QByteArray(R"({"rating": 8.5, "content": {"title": "x"}})") << true
                                           << "video" << "8.5";
    }
    void v2ContentItems()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, searchHit);
        QFETCH(QString, type);
        QFETCH(QString, imdb);
        const QVariantMap map = jsonObject(json);
        const SearchVideo v = searchHit ? SearchVideo::fromV2SearchHit(map) : SearchVideo::fromV2Content(map);
        QCOMPARE(v.type, type);
        QCOMPARE(v.imdb.value_or(QStringLiteral("<none>")), imdb);
    }

    void v2SearchHitPrefersItsContent()
    {
        // Both levels give an id and a slug, and those of the inner content win. Only the outer
        // level has a title, so that is used, and the description comes from the inner one.
        const auto hit = jsonObject("{\"id\": \"hit-1\", \"slug\": \"outer\", \"title\": \"بیرونی\", \"posterUrl\": \"https://a.b/outer.jpg\", \"content\": {\"id\": 77, \"slug\": \"inner\", \"description\": \"درباره\", \"image\": \"https://a.b/inner.jpg\"}}");
        const SearchVideo v = SearchVideo::fromV2SearchHit(hit);
        QCOMPARE(v.id, QStringLiteral("77"));
        QCOMPARE(v.tag, QStringLiteral("inner"));
        QCOMPARE(v.title, QStringLiteral("بیرونی"));
        QCOMPARE(v.desc, QStringLiteral("درباره"));
        // "posterUrl" of the outer hit comes before "image" of the content.
        QCOMPARE(v.thumbnail1x, QStringLiteral("https://a.b/outer.jpg"));
        // Fields that neither level gives stay absent instead of becoming empty text.
        QVERIFY(!v.view && !v.commonTag && !v.subtitle && !v.dubble);
    }

    void v2ContentWithoutPosterUsesTheSlug()
    {
        const SearchVideo v = SearchVideo::fromV2Content(jsonObject(R"({"slug": "abc", "title": "x"})"));
        QCOMPARE(v.tag, QStringLiteral("abc"));
        QCOMPARE(v.thumbnail1x, kImageHost + "/files/image/videos/300/abc.jpg");
    }

    void exploreItems()
    {
        const ExploreItem item = ExploreItem::fromJson(jsonObject(
            "{\"id\": 9, \"title\": \"عنوان\", \"slug\": \"s-9\", \"poster_url\": \"https://a.b/p.jpg\", \"backdrop_url\": \"\", \"imdb_rating\": 7}"));
        QCOMPARE(item.id, QStringLiteral("9"));
        // The JSON has no content type; "movie" is the default.
        QCOMPARE(item.contentType, QStringLiteral("movie"));
        QCOMPARE(item.imdbRating, std::optional<double>(7.0));

        const SearchVideo wide = SearchVideo::fromExploreItem(item, true);
        // The rating passed through a double, so 7 comes out as "7.0" here, where fromV2Content()
        // gives "7".
        QCOMPARE(wide.imdb, QStringLiteral("7.0"));
        QCOMPARE(wide.thumbnail1x, QStringLiteral("https://a.b/p.jpg"));  // empty backdrop counts as missing
        QCOMPARE(wide.type, QStringLiteral("video"));
        QCOMPARE(wide.tag, QStringLiteral("s-9"));

        // Now with a backdrop: the second argument of fromExploreItem() chooses it over the poster
        // when true, and the poster is used when false.
        ExploreItem series = item;
        series.contentType = QStringLiteral("series");
        series.backdropUrl = QStringLiteral("https://a.b/w.jpg");
        series.imdbRating.reset();
        QCOMPARE(SearchVideo::fromExploreItem(series, true).thumbnail1x, QStringLiteral("https://a.b/w.jpg"));
        QCOMPARE(SearchVideo::fromExploreItem(series, false).thumbnail1x, QStringLiteral("https://a.b/p.jpg"));
        QCOMPARE(SearchVideo::fromExploreItem(series, false).type, QStringLiteral("session"));
        QVERIFY(!SearchVideo::fromExploreItem(series, false).imdb.has_value());

        // An item left at its defaults gives an empty poster text, not an address with nothing in
        // it.
        ExploreItem bare;
        QCOMPARE(SearchVideo::fromExploreItem(bare, false).thumbnail1x, QString(""));

        // Reading is strict here too: a rating given as text throws, while null simply means that
        // there is none.
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, ExploreItem::fromJson(jsonObject(R"({"imdb_rating": "7.5"})")));
        QVERIFY(!ExploreItem::fromJson(jsonObject(R"({"imdb_rating": null})")).imdbRating.has_value());
    }

    void exploreFilters()
    {
        // The date is fixed because the default first year depends on the current one: 2025 gives
        // 2023, two years back.
        SearchPageClock clock(QDateTime(QDate(2025, 6, 1), QTime(12, 0)));
        Clock::setInstance(&clock);
        const ExploreFilters defaults = ExploreFilters::defaults();
        // The real clock is restored before the first check. A failing QCOMPARE returns from the
        // slot at once, which would leave the shared pointer aimed at a local clock that no longer
        // exists.
        Clock::setInstance(nullptr);
        QCOMPARE(defaults.minImdb, 7.0);
        QCOMPARE(defaults.yearFrom, 2023);
        QCOMPARE(defaults.sort, QStringLiteral("views"));
        QCOMPARE(defaults.type, QStringLiteral("all"));

        // std::nullopt keeps the present value. Here only the sort order is replaced, and the year
        // stays 2023.
        const ExploreFilters changed = defaults.copyWith(std::nullopt, QStringLiteral("rating"));
        QCOMPARE(changed.sort, QStringLiteral("rating"));
        QCOMPARE(changed.yearFrom, 2023);
        QCOMPARE(defaults.sort, QStringLiteral("views"));  // the original is untouched
        // Zero is a value like any other and must not be taken for "not given": minImdb goes from
        // 7.0 to 0.0.
        QCOMPARE(changed.copyWith(0.0, std::nullopt, QStringLiteral("series"), 0).minImdb, 0.0);
    }
};

QTEST_GUILESS_MAIN(TestSearchRecords)
#include "tst_search_records.moc"
