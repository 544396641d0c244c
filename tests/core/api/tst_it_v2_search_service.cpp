/*
 * Runs V2SearchService against a live sandbox server and checks both sides of a call: the request
 * that went out and what the caller gets back. Before each test or data row, init starts the
 * sandbox API and signs in; the test then awaits a service call with runTask and reads the
 * recorded request through api. Where the catalogue can't produce the wanted answer, setAnswer
 * plants one before the call. The stored profile id is shared state that ends up in the requests,
 * so a test that changes it does so before calling the service.
 */
#include "app/core/api/v2_search_service.h"

#include "app/core/media/poster_image_tier.h"
#include "app/core/services/local_store.h"
#include "app/core/services/stored_keys.h"
#include "tests/support/sandbox_session.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

namespace {
// Asks the locator again on each call instead of keeping a reference, so no test carries a service
// across the api.stop() and api.start() between two tests.
V2SearchService &searching() { return locator().get<V2SearchService>(); }

// A hit as "type tag id title imdb desc".
QStringList described(const SearchModel &model)
{
    // An absent field becomes "-", so each value keeps its place in the line and a missing title
    // can't pass for a missing id. The list is dereferenced unchecked: the model must have its
    // data set, though it may be empty, which gives an empty result.
    QStringList out;
    for (const SearchVideo &v : *model.data)
        out << QStringList{v.type.value_or("-"), v.tag.value_or("-"), v.id.value_or("-"), v.title.value_or("-"),
                           v.imdb.value_or("-"), v.desc.value_or("-")}.join(' ');
    return out;
}
} // namespace

// The search page's requests against the sandbox's catalogue, signed in as
// pf_1001 without mature content ("mature_allowed" "0": the two adult films
// are left out).
class TestItV2SearchService : public QObject
{
    Q_OBJECT

    SandboxApi api;

private Q_SLOTS:
    // When this check fails Qt Test skips the test functions, so a sandbox that didn't come up is
    // reported once, with its own error text, and not as a string of failed requests.
    void initTestCase() { QVERIFY2(api.sandbox().isRunning(), qPrintable(api.sandbox().error())); }
    // Qt Test calls this before each test function and again before each data row. The tests leave
    // planted answers and a changed profile id behind without undoing them, and rely on this fresh
    // start.
    void init()
    {
        api.start();
        api.signIn();
    }
    void cleanup() { api.stop(); }

    // The sandbox wraps some titles in "content" (the type on the wrapper)
    // and sends the others bare; both read alike.
    void wrappedAndBareHits()
    {
        // The arguments are text, genre, imdb, page, type and year. The type is asked for as
        // "series" but a hit reads "session"; likewise "movie" comes back as "video".
        const SearchModel model = runTask(searching().search("خیابان", "", "", 1, "series", std::nullopt));
        QCOMPARE(model.status, std::optional<QString>("success"));
        QCOMPARE(model.message, std::optional<QString>(""));
        QCOMPARE(model.count, std::optional<qint64>(1));
        // Compares just type, tag and id, the first three words; the title after them has blanks
        // of its own. value(0) turns an empty result into an empty string, so the test fails
        // instead of reading past the end.
        QCOMPARE(described(model).value(0).section(' ', 0, 2), QStringLiteral("session sarvnaz-street-house sr_201"));

        // The whole list is compared, so the order of the two hits counts as well as their fields.
        const SearchModel radio = runTask(searching().search("radio", "", "", 1, "", std::nullopt));
        QCOMPARE(described(radio), QStringList({"video radio-of-lost-songs mv_117 رادیوی ترانه‌های گمشده 6.9 "
                                                "فیلمی ساختگی از کاتالوگ آزمایشی برای صفحه‌بندی.",
                                                "session harbour-midnight-radio sr_202 رادیوی نیمه‌شب بندر 7.8 "
                                                "گویندهٔ رادیوی کوچک یک بندر هر شب پیامی رمزی از دریا دریافت می‌کند."}));
        const SearchModel clocks = runTask(searching().search("glass", "", "", 1, "", std::nullopt));
        // The expected address goes through the same resolver as the service's, so the test pins
        // down which poster path is used without fixing the server's address.
        QCOMPARE(clocks.data->at(0).thumbnail1x,
                 std::optional<QString>(resolvePosterUrl(QStringLiteral("posters/niloufar-glass-clocks.jpg"), std::nullopt)));
        QCOMPARE(clocks.data->at(0).type, std::optional<QString>("video"));
    }

    void searchQuery_data()
    {
        QTest::addColumn<QString>("genre");
        QTest::addColumn<QString>("imdb");
        QTest::addColumn<QString>("type");
        // A QVariant, so that a row can tell "no year given" (invalid) from a year given as "0".
        QTest::addColumn<QVariant>("year");
        QTest::addColumn<QJsonObject>("extra");
        QTest::addColumn<int>("hits");
        // The 26 hits stay under the page limit of 30, so the size of this one page is the full
        // number of matches.
        QTest::newRow("nothing but the text") << "" << "" << "" << QVariant() << QJsonObject() << 26;
        // The year goes in as "0" but the expected extras name the type alone: the service has to
        // drop it and not ask for films of year 0.
        QTest::newRow("year 0 not sent") << "" << "" << "movie" << QVariant("0") << QJsonObject{{"type", "movie"}} << 23;
        QTest::newRow("every filter") << "drama" << "7.5" << "movie" << QVariant("2024")
                                      << QJsonObject{{"type", "movie"}, {"genre", "drama"}, {"imdb", "7.5"}, {"year", "2024"}} << 1;
    }
    void searchQuery()
    {
        QFETCH(QString, genre);
        QFETCH(QString, imdb);
        QFETCH(QString, type);
        QFETCH(QVariant, year);
        QFETCH(QJsonObject, extra);
        QFETCH(int, hits);
        // An invalid variant becomes nullopt, while "0" stays a real argument; the two must reach
        // the service as different calls.
        const std::optional<QString> sentYear = year.isValid() ? std::optional<QString>(year.toString()) : std::nullopt;
        const SearchModel model = runTask(searching().search("", genre, imdb, 1, type, sentYear));
        QCOMPARE(model.data->size(), hits);
        // What each search sends, whatever the filters: q goes out even when empty, whereas an
        // empty genre, imdb or type is left out. The first row therefore expects exactly these
        // five parameters.
        QJsonObject query{{"q", ""}, {"page", "1"}, {"limit", "30"}, {"mature_allowed", "0"}, {"profile_id", "pf_1001"}};
        for (auto it = extra.begin(); it != extra.end(); ++it)
            query.insert(it.key(), it.value());
        // The full query is compared, so a parameter too many fails just as a missing one does.
        QCOMPARE(queryOf(api.onlyRequest("/api/search")), query);
    }

    // Answers of other shapes: where the hits are, how they read, the count.
    void searchAnswers_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("hits");
        QTest::addColumn<QString>("count");
        // Without "items" the hits are read from "hits". The hit names no type and reads as
        // "video", its numeric id and rating become text, and the count is the server's 57, not
        // the one hit received.
        QTest::newRow("hits, no items") << "{\"hits\": [{\"slug\": \"a\", \"id\": 1, \"title\": \"A\", \"rating\": 6}], \"total\": 57}"
                                        << QStringList{"video a 1 A 6 -"} << "57";
        // "items" wins by being there, even when empty. With no total the count falls back to the
        // number of hits, here 0.
        QTest::newRow("items over hits") << "{\"items\": [], \"hits\": [{\"slug\": \"a\"}]}" << QStringList{} << "0";
        QTest::newRow("neither, total") << "{\"total\": 5}" << QStringList{} << "5";
        // A total sent as text is ignored: the count is 1, the number of hits, and not 57.
        QTest::newRow("total not a number") << "{\"items\": [{\"slug\": \"a\"}], \"total\": \"57\"}" << QStringList{"video a - - - -"} << "1";
        // A fractional total is cut, not rounded: 12.9 gives 12.
        QTest::newRow("total a real") << "{\"items\": [], \"total\": 12.9}" << QStringList{} << "12";
        // The content has no slug, type or rating, so "w", "series" (read as "session") and 8 come
        // from the wrapper; id, title and description come from the content.
        QTest::newRow("wrapper's slug and type as fallbacks")
            << "{\"items\": [{\"slug\": \"w\", \"contentType\": \"series\", \"rating\": 8, \"content\": {\"id\": \"c1\", \"title\": \"C\", \"description\": \"d\"}}]}"
            << QStringList{"session w c1 C 8 d"} << "1";
        // Where both levels have a value the content's is taken: slug "c" over "w", movie over
        // series, "C" over "W".
        QTest::newRow("content first")
            << "{\"items\": [{\"slug\": \"w\", \"contentType\": \"series\", \"title\": \"W\", \"content\": {\"slug\": \"c\", \"content_type\": \"movie\", \"imdbRating\": \"7.1\", \"title\": \"C\"}}]}"
            << QStringList{"video c - C 7.1 -"} << "1";
        // The single entry "type" marks a row where the search must throw; its count is never
        // looked at.
        QTest::newRow("items not a list") << "{\"items\": {\"a\": 1}}" << QStringList{"type"} << "";
        QTest::newRow("a hit not an object") << "{\"items\": [\"a\"]}" << QStringList{"type"} << "";
    }
    void searchAnswers()
    {
        QFETCH(QString, answer);
        QFETCH(QStringList, hits);
        QFETCH(QString, count);
        api.sandbox().setAnswer({{"path", "/api/search"}, {"body", answer}});
        SearchModel model;
        // The lambda captures nothing and gets its target as a parameter. Parameters are copied
        // into the coroutine's frame, while captures would stay in the lambda object, which a
        // suspended coroutine doesn't keep alive. The model itself must outlive the run.
        const QString thrown = thrownBy([](SearchModel *out) -> QCoro::Task<> {
            *out = co_await locator().get<V2SearchService>().search(QStringLiteral("x"), QString(), QString(), 1,
                                                                    QString(), std::nullopt);
        }(&model));
        if (hits == QStringList{"type"}) {
            QVERIFY2(thrown.startsWith(QLatin1String("type: ")), qPrintable(thrown));
            return;
        }
        QCOMPARE(thrown, QString());
        QCOMPARE(described(model), hits);
        // An absent count shows as -1, which no row expects, so it can't pass for a real 0.
        QCOMPARE(QString::number(model.count.value_or(-1)), count);
    }

    void suggestions()
    {
        const QVariantMap answer = runTask(searching().fetchSuggestions("نیلوفر"));
        QCOMPARE(answer.value("suggestions").toList().value(0).toMap().value("slug").toString(),
                 QStringLiteral("niloufar-glass-clocks"));
        QCOMPARE(answer.value("queries").toList(), QVariantList{"نیلوفر"});
        QCOMPARE(queryOf(api.onlyRequest("/api/search/suggestions")),
                 QJsonObject({{"q", "نیلوفر"}, {"mature_allowed", "0"}, {"profile_id", "pf_1001"}}));
    }

    void explore_data()
    {
        QTest::addColumn<int>("yearFrom");
        QTest::addColumn<double>("minImdb");
        QTest::addColumn<QJsonObject>("extra");
        QTest::addColumn<bool>("hasMore");
        // Zero stands for "no bound": neither year_from nor min_imdb may appear in the query.
        QTest::newRow("no bounds") << 0 << 0.0 << QJsonObject() << true;
        QTest::newRow("bounds") << 2020 << 7.5 << QJsonObject{{"year_from", "2020"}, {"min_imdb", "7.5"}} << false;
    }
    void explore()
    {
        QFETCH(int, yearFrom);
        QFETCH(double, minImdb);
        QFETCH(QJsonObject, extra);
        QFETCH(bool, hasMore);
        const QVariantMap answer = runTask(searching().explore(1, "newest", "all", yearFrom, minImdb));
        QCOMPARE(answer.value("has_more").toBool(), hasMore);
        QJsonObject query{{"page", "1"}, {"limit", "24"}, {"type", "all"}, {"sort", "newest"}, {"mature_allowed", "0"},
                          {"profile_id", "pf_1001"}};
        for (auto it = extra.begin(); it != extra.end(); ++it)
            query.insert(it.key(), it.value());
        QCOMPARE(queryOf(api.onlyRequest("/api/search/explore")), query);
    }

    // The bootstrap carries no query of its own (the client adds the
    // profile); a performed search comes back among the recent ones.
    void bootstrap()
    {
        // Must run before the bootstrap is fetched, since it is what puts the search among the
        // recent ones. The blanks around the text are gone when it comes back.
        runTask(searching().trackSearchPerformed({{"type", "movie"}}, "  کاروان ", 3));
        const QVariantMap answer = runTask(searching().fetchBootstrap());
        QCOMPARE(answer.value("trending_searches").toList().size(), 12);
        QCOMPARE(answer.value("quick_filters").toList().size(), 3);
        QCOMPARE(answer.value("recent_searches").toList(), QVariantList{"کاروان"});
        QCOMPARE(answer.value("popular_content").toList().size(), 6);
        QCOMPARE(queryOf(api.onlyRequest("/api/search/bootstrap")), QJsonObject({{"profile_id", "pf_1001"}}));
    }

    void popularTitles_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("slugs");
        QTest::newRow("the sandbox: the first section's 6")
            << "" << QStringList{"winter-pomegranate-letters", "orange-cloud-traveller", "salt-road-caravan",
                                 "blue-tile-workshop", "niloufar-glass-clocks", "lighthouse-without-keeper"};
        // Slugs are gathered across sections until there are six: a and b from the first, c to f
        // from the third, and g is dropped. The number 1 and the section "x" are passed over
        // without an error.
        QTest::newRow("across sections, skipping non-objects")
            << "{\"sections\": [{\"items\": [{\"slug\": \"a\"}, 1, {\"slug\": \"b\"}]}, \"x\", {\"items\": [{\"slug\": \"c\"}, {\"slug\": \"d\"}, {\"slug\": \"e\"}, {\"slug\": \"f\"}, {\"slug\": \"g\"}]}]}"
            << QStringList{"a", "b", "c", "d", "e", "f"};
        QTest::newRow("fewer") << "{\"sections\": [{\"items\": [{\"slug\": \"a\"}]}, {}]}" << QStringList{"a"};
        QTest::newRow("no sections") << "{}" << QStringList{};
    }
    void popularTitles()
    {
        QFETCH(QString, answer);
        QFETCH(QStringList, slugs);
        // An empty answer in the row leaves the sandbox's own catalogue in place.
        if (!answer.isEmpty())
            api.sandbox().setAnswer({{"path", "/api/movies/browse"}, {"body", answer}});
        QStringList seen;
        for (const QVariantMap &title : runTask(searching().fetchPopularTitles()))
            seen << title.value("slug").toString();
        QCOMPARE(seen, slugs);
        // Unlike the searches, this request carries no profile_id. The six wanted titles show up
        // as itemsPerSection, so one full section is enough.
        QCOMPARE(queryOf(api.onlyRequest("/api/movies/browse")),
                 QJsonObject({{"sectionsLimit", "2"}, {"itemsPerSection", "6"}, {"mature_allowed", "0"}}));
    }

    void searchPerformedEvent_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QJsonObject>("body");
        const QJsonObject base{{"query", "باغ"}, {"event_type", "search_performed"}, {"result_count", 2},
                               {"filters", QJsonObject{{"genre", "family"}}}};
        QJsonObject withProfile = base;
        withProfile.insert("profile_id", "pf_1003");
        QTest::newRow("with a profile") << "pf_1003" << withProfile;
        // An empty stored profile id must leave the key out of the body, not send it as "".
        QTest::newRow("without one") << "" << base;
    }
    void searchPerformedEvent()
    {
        QFETCH(QString, profile);
        QFETCH(QJsonObject, body);
        // Overrides the profile id that signing in set, so it has to come before the event is
        // sent.
        runTask(localStoreWrite(StoredKeys::v2ProfileId, profile));
        runTask(searching().trackSearchPerformed({{"genre", "family"}}, "باغ", 2));
        QCOMPARE(jsonBodyOf(api.onlyRequest("/api/search/events")), body);
    }

    void resultClickedEvent_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QVariant>("slug");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QJsonObject>("body");
        const auto event = [](const QString &query, const QJsonObject &filters) {
            return QJsonObject{{"query", query}, {"event_type", "result_clicked"}, {"profile_id", "pf_1001"}, {"filters", filters}};
        };
        QTest::newRow("everything") << " باغ ماهی " << QVariant("garden-of-paper-fish") << "movie" << " باغ "
                                    << event("باغ", {{"clicked_title", "باغ ماهی"}, {"content_slug", "garden-of-paper-fish"}, {"content_type", "movie"}});
        // A query of blanks alone is replaced by the title. The missing slug and the empty type
        // leave no keys in the filters.
        QTest::newRow("empty query takes the title") << "باغ ماهی" << QVariant() << "" << "  "
                                                     << event("باغ ماهی", {{"clicked_title", "باغ ماهی"}});
        // A slug that is given but empty is treated like none, and a blank title yields no
        // clicked_title.
        QTest::newRow("empty title") << " " << QVariant("") << "series" << "رادیو"
                                     << event("رادیو", {{"content_type", "series"}});
        QTest::newRow("both blank: nothing sent") << "  " << QVariant("x") << "movie" << "" << QJsonObject();
    }
    void resultClickedEvent()
    {
        QFETCH(QString, title);
        QFETCH(QVariant, slug);
        QFETCH(QString, type);
        QFETCH(QString, query);
        QFETCH(QJsonObject, body);
        const std::optional<QString> sentSlug = slug.isValid() ? std::optional<QString>(slug.toString()) : std::nullopt;
        runTask(searching().trackResultClicked(title, sentSlug, type, query));
        // An empty body stands for "no request at all"; onlyRequest would have nothing to return
        // here.
        if (body.isEmpty()) {
            QVERIFY(api.apiRequests().isEmpty());
            return;
        }
        QCOMPARE(jsonBodyOf(api.onlyRequest("/api/search/events")), body);
    }
};

QTEST_GUILESS_MAIN(TestItV2SearchService)
#include "tst_it_v2_search_service.moc"
