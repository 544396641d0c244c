/*
 * Checks how genre pages and type chips are read from JSON, and how a genre item is turned into
 * the lighter SearchVideo. Number fields are read leniently and fall back when a value does not
 * fit, whereas a missing or wrongly typed object makes the whole answer fail with JsonTypeError.
 * Input comes from inline text, from fixture files or, through answeredByServer, from a fixture
 * passed through the HTTP client. The conversion tests also depend on the media hosts set in init
 * before each test.
 */
#include "app/core/utils/record_json.h"
#include "platform/dotenv.h"
#include "app/core/models/search_video.h"
#include "app/core/models/type_show.h"
#include "app/core/models/genre_browse_result.h"
#include "app/core/models/genre_nav_args.h"
#include "platform/http_client.h"
#include "tests/support/fake_transport.h"
#include "tests/support/media_hosts.h"
#include "tests/support/record_fixtures.h"
#include "tests/support/run_task.h"

#include <QJsonDocument>
#include <QTest>

namespace {
// The fixture as the app meets it: the body of a server's answer, decoded by
// the HTTP layer.
QVariantMap answeredByServer(const QString &fixture)
{
    // This transport takes the place of the network, so the answer must be queued before get()
    // asks for it. runTask hands back the finished response; toMap() would give an empty map if
    // the body were not decoded to an object.
    auto transport = std::make_shared<FakeTransport>();
    transport->enqueue(FakeAnswer::jsonText(200, readFixture(fixture)));
    HttpClientSettings settings;
    settings.baseUrl = QStringLiteral("https://api.example.test");
    HttpClient client(settings);
    client.setTransport(transport);
    return runTask(client.get(QStringLiteral("/genres/drama"))).data.toMap();
}
} // namespace

class TestGenreRecords : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        useTestMediaHosts();
    }
    void cleanupTestCase() { DotEnv::instance().clear(); }

    void lenientWholeNumbers_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("value");
        QTest::newRow("integer") << QByteArray(R"({"v": 12})") << qint64(12);
        QTest::newRow("text") << QByteArray(R"({"v": "12"})") << qint64(12);
        QTest::newRow("negative text") << QByteArray(R"({"v": "-4"})") << qint64(-4);
        // The written form decides, not the value: 12 and "12" are accepted, 12.0 is not. The
        // fallback of -1 differs from every number accepted in this table, so a fallback cannot
        // pass for a successful read.
        QTest::newRow("real written as 12.0") << QByteArray(R"({"v": 12.0})") << qint64(-1);
        QTest::newRow("text 12.5") << QByteArray(R"({"v": "12.5"})") << qint64(-1);
        QTest::newRow("boolean") << QByteArray(R"({"v": true})") << qint64(-1);
        QTest::newRow("absent") << QByteArray("{}") << qint64(-1);
    }
    void lenientWholeNumbers()
    {
        QFETCH(QByteArray, json);
        QFETCH(qint64, value);
        QCOMPARE(readGenreInt(jsonObject(json).value("v"), -1), value);
    }

    void wholeNumbersWrittenAsRealsFallBack_data()
    {
        QTest::addColumn<bool>("fromServer");
        QTest::newRow("fixture file") << false;
        QTest::newRow("server answer") << true;
    }
    void wholeNumbersWrittenAsRealsFallBack()
    {
        // A test fixture and a server's answer take the same road, so 12.0
        // falls back in both.
        QFETCH(bool, fromServer);
        const QString file = QStringLiteral("records/genre_browse_reals.json");
        const GenreBrowseResult r = GenreBrowseResult::fromJson(fromServer ? answeredByServer(file) : fixtureObject(file));
        // The first count falls back to 0 without affecting the other two. The total is read by
        // itself and not worked out from the counts: it is 0 here although the last count is 12.
        QCOMPARE(r.counts, (GenreCounts{0, 12, 12}));
        QCOMPARE(r.total, 0);
        QCOMPARE(r.genre.id, QStringLiteral("7"));
        QCOMPARE(r.items.size(), 2);
        QCOMPARE(r.items.at(0).releaseYear, std::optional<qint64>(0));
        QCOMPARE(r.items.at(1).releaseYear, std::optional<qint64>(2001));
    }

    void browsePage()
    {
        const GenreBrowseResult r = GenreBrowseResult::fromJson(fixtureObject("records/genre_browse.json"));
        QCOMPARE(r.genre.id, QStringLiteral("12"));
        QCOMPARE(r.genre.title, QStringLiteral("اکشن"));
        QVERIFY(!r.genre.description.has_value());
        QCOMPARE(r.counts, (GenreCounts{30, 15, 45}));
        QCOMPARE(r.total, 45);
        QCOMPARE(r.items.size(), 3);

        const GenreBrowseItem &film = r.items.at(0);
        QCOMPARE(film.releaseYear, std::optional<qint64>(1999));
        QCOMPARE(film.rating, std::optional<double>(7.8));
        QVERIFY(film.hasDub);

        const GenreBrowseItem &series = r.items.at(1);
        QCOMPARE(series.id, QStringLiteral("2"));
        QCOMPARE(series.posterUrl, QStringLiteral("posters/s2.jpg"));
        QCOMPARE(series.backdropUrl, QStringLiteral("wide/s2.jpg"));
        QVERIFY(!series.releaseYear.has_value());
        QCOMPARE(series.rating, std::optional<double>(8.0));

        const GenreBrowseItem &bare = r.items.at(2);
        QCOMPARE(bare.contentType, QStringLiteral("movie"));
        QCOMPARE(bare.title, QString(""));
        // A year that is present but unreadable becomes 0, while the series above has no year at
        // all. Callers therefore meet two different forms of "unknown".
        QCOMPARE(bare.releaseYear, std::optional<qint64>(0));   // "n/a"
        QVERIFY(!bare.rating.has_value());                       // ""
        QVERIFY(!bare.hasDub);                                   // "true" is not true
        QVERIFY(!bare.posterUrl && !bare.backdropUrl);
    }

    // The genre and the counts must be objects, though they may be empty. The items may be left
    // out, as emptyBrowseAnswer shows, but if present they must be a list of objects.
    void browseAnswerMustCarryItsObjects_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("no genre") << QByteArray(R"({"counts": {}})");
        QTest::newRow("no counts") << QByteArray(R"({"genre": {}})");
        QTest::newRow("genre a text") << QByteArray(R"({"genre": "action", "counts": {}})");
        QTest::newRow("item a number") << QByteArray(R"({"genre": {}, "counts": {}, "items": [1]})");
        QTest::newRow("items an object") << QByteArray(R"({"genre": {}, "counts": {}, "items": {}})");
    }
    void browseAnswerMustCarryItsObjects()
    {
        QFETCH(QByteArray, json);
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, GenreBrowseResult::fromJson(jsonObject(json)));
    }

    void emptyBrowseAnswer()
    {
        const auto r = GenreBrowseResult::fromJson(jsonObject(R"({"genre": {}, "counts": {}, "total": "x"})"));
        QVERIFY(r.items.isEmpty());
        QCOMPARE(r.total, 0);
        QCOMPARE(r.genre.slug, QString(""));
    }

    void browseItemAsLightTitle()
    {
        const GenreBrowseResult r = GenreBrowseResult::fromJson(fixtureObject("records/genre_browse.json"));
        const SearchVideo film = genreItemToSearchVideo(r.items.at(0));
        QCOMPARE(film.imdb, QStringLiteral("7.8"));
        QCOMPARE(film.thumbnail1x, QStringLiteral("https://cdn.example/p1.jpg"));
        QCOMPARE(film.type, QStringLiteral("video"));
        QCOMPARE(film.dubble, QStringLiteral("1"));
        QCOMPARE(film.tag, QStringLiteral("film-1"));

        const SearchVideo series = genreItemToSearchVideo(r.items.at(1));
        // One decimal is kept in the text: 8.0 becomes "8.0", where plain number formatting would
        // give "8".
        QCOMPARE(series.imdb, QStringLiteral("8.0"));
        QCOMPARE(series.type, QStringLiteral("session"));
        // The item's "posters/s2.jpg" is a relative path, so the file base and the image folder
        // are put in front of it. The last item has no poster and gets an address on the image
        // host instead.
        QCOMPARE(series.thumbnail1x, kFileBase + "/orvanta/images/posters/s2.jpg");
        QVERIFY(!series.dubble.has_value());

        const SearchVideo bare = genreItemToSearchVideo(r.items.at(2));
        QVERIFY(!bare.imdb.has_value());
        QCOMPARE(bare.thumbnail1x, kImageHost + "/files/image/videos/300/film-3.jpg");
    }

    void tabsAndSortOptions()
    {
        // The request value, the text and the label are separate strings for one enum value:
        // "series" is the bare name, the text puts the type name in front, and the label is
        // Persian.
        QCOMPARE(genreContentTabRequestValue(GenreContentTab::series), QStringLiteral("series"));
        QCOMPARE(genreContentTabText(GenreContentTab::all), QStringLiteral("GenreContentTab.all"));
        QCOMPARE(genreContentTabLabel(GenreContentTab::movie), QStringLiteral("فیلم"));
        QCOMPARE(genreSortOptionName(GenreSortOption::popular), QStringLiteral("popular"));
        QCOMPARE(genreSortOptionText(GenreSortOption::rating), QStringLiteral("GenreSortOption.rating"));
        QCOMPARE(genreSortOptionLabel(GenreSortOption::rating), QStringLiteral("بیشترین امتیاز"));
    }

    void typeChipRoundTrip()
    {
        const TypeShow all{std::nullopt, QStringLiteral("all"), QStringLiteral("همه"), std::nullopt};
        const QJsonObject json = all.toJson();
        // All four keys are written although the id and the icon are empty. The next check needs
        // the key to be there, since isNull() is false for a missing one.
        QCOMPARE(json.keys().size(), 4);
        QVERIFY(json.value("iconUrl").isNull());
        // The chip is read back by two routes, from a map made directly from the object and from
        // its text parsed again. In both, a null must end as an empty optional.
        QCOMPARE(TypeShow::fromJson(json.toVariantMap()), all);
        const QByteArray text = QJsonDocument(json).toJson(QJsonDocument::Compact);
        QCOMPARE(TypeShow::fromJson(jsonObject(text)), all);

        // A second input form is accepted as well: the number 3 becomes the text "3", and "icon"
        // fills iconUrl when that key is absent.
        const TypeShow legacy = TypeShow::fromJson(jsonObject(R"({"id": 3, "typeShow": "drama", "icon": "i.png"})"));
        QCOMPARE(legacy.id, QStringLiteral("3"));
        QCOMPARE(legacy.iconUrl, QStringLiteral("i.png"));
        QVERIFY(!legacy.typeShowTitle.has_value());
    }
};

QTEST_GUILESS_MAIN(TestGenreRecords)
#include "tst_genre_records.moc"
