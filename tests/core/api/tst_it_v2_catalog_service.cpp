/*
 * Runs the catalogue service against a local sandbox server and checks both what it returns and
 * which requests it sends. The lookup tests script the sandbox's answers where needed, run the
 * task to its end, then compare the recorded request paths with an expected list, so a superfluous
 * request fails a test as surely as a wrong result. Later tests check the mapping of films,
 * series, seasons and episodes, and the last ones call the static parsing helpers directly with no
 * server involved. Scripting and sign-in have to come before the lookup they are meant to affect.
 */
#include "app/core/api/v2_catalog_service.h"
#include "tests/support/run_task.h"
#include "tests/support/sandbox_app.h"
#include "toolkit/service_registry.h"

#include <QJsonArray>
#include <QTest>

#include <memory>

namespace {
// The film path answers this slug, so a lookup ends after one request. The film path answers the
// series slug with 404, which is what drives the second request to the series path.
const QString filmSlug = QStringLiteral("niloufar-glass-clocks");
const QString seriesSlug = QStringLiteral("sarvnaz-street-house");

V2CatalogService &catalog() { return locator().get<V2CatalogService>(); }

// Every catalogue request the sandbox saw, in order, as "<path>?<profile_id>".
QStringList catalogueRequests()
{
    QStringList seen;
    for (const QJsonValue &entry : Sandbox::instance().requests(0)) {
        const QString path = entry[QStringLiteral("path")].toString();
        // Entries under this prefix are dropped so that the expected lists hold catalogue paths
        // alone.
        if (path.startsWith(QLatin1String("/__sandbox")))
            continue;
        // Only profile_id is kept from the query, so a personal request reads
        // "/api/me/movies/<slug>?pf_1001" and a public one is the bare path. Other query
        // parameters do not affect the comparison.
        const QString profile = entry[QStringLiteral("query")][QStringLiteral("profile_id")].toString();
        seen << (profile.isEmpty() ? path : path + QStringLiteral("?") + profile);
    }
    return seen;
}
} // namespace

// Each test function, and each data row, gets its own SandboxApp from init(), and cleanup()
// destroys it before the next one starts.
class TestItV2CatalogService : public QObject
{
    Q_OBJECT

    std::unique_ptr<SandboxApp> m_app;

private Q_SLOTS:
    // A failed check here makes Qt Test skip the test functions, so a sandbox that did not start
    // is reported once with its own error text.
    void initTestCase() { QVERIFY2(Sandbox::instance().isRunning(), qPrintable(Sandbox::instance().error())); }
    void init() { m_app = std::make_unique<SandboxApp>(); }
    void cleanup() { m_app.reset(); }

    // The requests a lookup makes, by who asks and what the slug names.
    void lookupSequences_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("slug");
        QTest::addColumn<int>("refusal");     // personal paths answer this (0: no refusal)
        QTest::addColumn<QString>("emptyFilm"); // the film path answers {} (scripted)
        QTest::addColumn<QStringList>("requests");
        QTest::addColumn<QString>("type");

        QTest::newRow("public film") << false << filmSlug << 0 << "" << QStringList{"/api/movies/" + filmSlug}
                                     << "video";
        // Without a sign-in the personal paths are not tried. The 404 from the film path counts as
        // "not a film" and moves the lookup on to the series path.
        QTest::newRow("public series: film 404, then series")
            << false << seriesSlug << 0 << ""
            << QStringList{"/api/movies/" + seriesSlug, "/api/series/" + seriesSlug} << "session";
        QTest::newRow("personal film") << true << filmSlug << 0 << ""
                                       << QStringList{"/api/me/movies/" + filmSlug + "?pf_1001"} << "video";
        // The refused personal request is followed by the public path for the same kind of title.
        // That one finds the film, so no series path appears in the list.
        QTest::newRow("personal 403: public film once")
            << true << filmSlug << 403 << ""
            << QStringList{"/api/me/movies/" + filmSlug + "?pf_1001", "/api/movies/" + filmSlug} << "video";
        // Each kind is finished before the next begins: personal film 403, public film 404,
        // personal series 403, public series found. The refusal on the film path does not stop the
        // series from being asked personally first.
        QTest::newRow("personal 403 for a series: four requests")
            << true << seriesSlug << 403 << ""
            << QStringList{"/api/me/movies/" + seriesSlug + "?pf_1001", "/api/movies/" + seriesSlug,
                           "/api/me/series/" + seriesSlug + "?pf_1001", "/api/series/" + seriesSlug}
            << "session";
        // A successful answer with an empty object is treated like a 404. The "{}" only switches
        // the script on, since the test body sends its own empty object.
        QTest::newRow("empty film answer: the series is asked")
            << false << seriesSlug << 0 << "{}"
            << QStringList{"/api/movies/" + seriesSlug, "/api/series/" + seriesSlug} << "session";
        // An empty type means that no title is expected, after both public paths have been asked.
        QTest::newRow("unknown slug: absent") << false << QStringLiteral("no-such-title") << 0 << ""
                                              << QStringList{"/api/movies/no-such-title", "/api/series/no-such-title"}
                                              << "";
    }
    void lookupSequences()
    {
        QFETCH(bool, signedIn);
        QFETCH(QString, slug);
        QFETCH(int, refusal);
        QFETCH(QString, emptyFilm);
        QFETCH(QStringList, requests);
        QFETCH(QString, type);
        const Sandbox &sandbox = Sandbox::instance();
        if (signedIn)
            m_app->signIn();
        // Applied after sign-in and before the lookup, so that the personal paths already refuse
        // when the service first asks them.
        if (refusal)
            sandbox.control(QStringLiteral("POST"), QStringLiteral("catalogue/personal"), {{"status", refusal}});
        if (!emptyFilm.isEmpty())
            sandbox.setAnswer({{"path", "/api/movies/" + slug}, {"json", QJsonObject()}});

        const std::optional<Video> title = runTask(catalog().fetchTitle(slug));
        QCOMPARE(catalogueRequests(), requests);
        // A row with an empty type must give an empty optional, and the type itself is compared
        // only when a title came back.
        QCOMPARE(title.has_value(), !type.isEmpty());
        if (title)
            QCOMPARE(title->type, type);
    }

    // A failed request is that failure, not a missing title (only the
    // server's 404 is one, above), and the series is not asked after it.
    void failuresAreNotMissingTitles_data()
    {
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<QString>("thrown");
        QTest::newRow("500") << QJsonObject{{"status", 500}, {"json", QJsonObject{{"message", "down"}}}}
                             << "badResponse 500";
        QTest::newRow("503") << QJsonObject{{"status", 503}, {"body", ""}} << "badResponse 503";
        // A dropped connection has no HTTP status, so value_or(0) in the test body produces the 0
        // in "connectionError 0".
        QTest::newRow("connection dropped") << QJsonObject{{"drop", true}} << "connectionError 0";
    }
    void failuresAreNotMissingTitles()
    {
        QFETCH(QJsonObject, answer);
        QFETCH(QString, thrown);
        // The path is added to the row's answer here, so the scripted failure applies to the film
        // path.
        answer.insert("path", "/api/movies/" + filmSlug);
        Sandbox::instance().setAnswer(answer);
        // Stays empty if nothing is thrown, which then fails the comparison below because each row
        // expects some text.
        QString failure;
        try {
            runTask(catalog().fetchTitle(filmSlug));
        } catch (const HttpException &error) {
            failure = QStringLiteral("%1 %2").arg(error.kindName()).arg(error.statusCode().value_or(0));
        }
        QCOMPARE(failure, thrown);
        QVERIFY(!catalogueRequests().contains("/api/series/" + filmSlug));
    }

    // A film and a series as the title page sees them.
    void mapsFilmAndSeries()
    {
        const Video film = *runTask(catalog().fetchTitle(filmSlug));
        QCOMPARE(film.id, QStringLiteral("mv_101"));
        QCOMPARE(film.tag, filmSlug);
        QCOMPARE(film.imdb, QStringLiteral("7.4"));
        QCOMPARE(film.year, QStringLiteral("2021"));
        // One hour and thirty minutes, the same text that durationTable expects for 5400 seconds.
        QCOMPARE(film.duration, QStringLiteral("1 ساعت و 30 دقیقه"));
        QCOMPARE(film.tag_data, (QStringList{"درام", "خانوادگی"}));
        QCOMPARE(film.artist_data->size(), 2);
        QCOMPARE(film.artist_data->at(0).artist_name, QStringLiteral("آرش نیک‌پی‌زاده"));
        QCOMPARE(film.artist_data->at(0).id, QStringLiteral("ps_301"));
        QCOMPARE(film.artist_data->at(1).artist_pic, QStringLiteral("people/ps_302.jpg"));
        // The poster comes back as a full address on the sandbox host, while the artist picture
        // above stays a relative path.
        QCOMPARE(film.thumbnail_1x, Sandbox::instance().url() + "/orvanta/images/posters/niloufar-glass-clocks.jpg");
        QCOMPARE(film.video_type->value, VideoTypeEnum::free);
        // common_tag tells the two kinds apart: it is unset for a film and holds the series' own
        // slug below.
        QVERIFY(!film.common_tag);

        const Video series = *runTask(catalog().fetchTitle(seriesSlug));
        QCOMPARE(series.type, QStringLiteral("session"));
        QCOMPARE(series.common_tag, seriesSlug);
        QVERIFY(!series.duration);
        QCOMPARE(series.video_type->value, VideoTypeEnum::premium);

        // "isPremium": "true" as text is not premium; a blank description
        // gives way to the short one; a missing poster falls back to the
        // image host by slug.
        const Video adult = *runTask(catalog().fetchTitle(QStringLiteral("lampless-night-kuhsar")));
        QCOMPARE(adult.video_type->value, VideoTypeEnum::free);
        const Video paper = *runTask(catalog().fetchTitle(QStringLiteral("garden-of-paper-fish")));
        QCOMPARE(paper.desc, QStringLiteral("دختری که ماهی‌های کاغذی‌اش در حوض حیاط جان می‌گیرند."));
        QCOMPARE(paper.year, QStringLiteral("2020"));
        QCOMPARE(paper.thumbnail_1x, Sandbox::instance().url() + "/files/image/videos/300/garden-of-paper-fish.jpg");
    }

    // A slug or id from a link stays one path segment: it never reaches
    // another endpoint, and a dot segment sends nothing.
    void slugsStayOneSegment_data()
    {
        QTest::addColumn<QString>("slug");
        QTest::addColumn<QStringList>("paths");
        // The slashes become %2F while the dots stay, so "../../auth/me" is sent as the single
        // segment "..%2F..%2Fauth%2Fme".
        QTest::newRow("slash") << "../../auth/me" << QStringList{"/api/movies/..%2F..%2Fauth%2Fme",
                                                                 "/api/series/..%2F..%2Fauth%2Fme"};
        // If the question mark were left as it is, the rest would become a real query, and
        // catalogueRequests() would show a shorter path followed by "?pf_1002".
        QTest::newRow("query") << "x?profile_id=pf_1002" << QStringList{"/api/movies/x%3Fprofile_id%3Dpf_1002",
                                                                       "/api/series/x%3Fprofile_id%3Dpf_1002"};
        // Percent-encoding leaves dots alone, and URL resolution treats ".." as a step up, so
        // escaping cannot make this slug harmless to the path. It has to be refused before a
        // request is made.
        QTest::newRow("dot dot") << ".." << QStringList();
        QTest::newRow("empty") << "" << QStringList();
    }
    void slugsStayOneSegment()
    {
        QFETCH(QString, slug);
        QFETCH(QStringList, paths);
        QVERIFY(!runTask(catalog().fetchTitle(slug)));
        if (paths.isEmpty()) {
            // A refused slug gives an empty list here and not an exception, unlike the encoded
            // slugs in the other branch.
            QVERIFY(runTask(catalog().fetchSeasons(slug)).isEmpty());
        } else {
            // The encoded slug names no series: 404 reaches the caller.
            QVERIFY_THROWS_EXCEPTION(HttpException, runTask(catalog().fetchSeasons(slug)));
            // Cutting "/api/movies/" off the first expected path leaves the encoded slug, which
            // gives "/api/series/<encoded slug>/seasons" as the third and last request.
            paths << "/api/series/" + paths.first().mid(QStringLiteral("/api/movies/").size()) + "/seasons";
        }
        QCOMPARE(catalogueRequests(), paths);
    }

    void seasonsAndEpisodes()
    {
        const QList<QVariantMap> seasons = runTask(catalog().fetchSeasons(seriesSlug));
        QCOMPARE(seasons.size(), 2);
        QCOMPARE(seasons.at(0).value("id").toString(), QStringLiteral("ss_2011"));
        const QList<QVariantMap> episodes = runTask(catalog().fetchEpisodes(QStringLiteral("ss_2011")));
        QCOMPARE(episodes.size(), 3);

        // An object instead of a list gives no seasons; a failed request
        // reaches the caller.
        Sandbox::instance().setAnswer({{"path", "/api/series/" + seriesSlug + "/seasons"}, {"json", QJsonObject{{"id", 1}}}});
        // The same call gave two seasons above, so the empty list comes from the scripted object.
        QVERIFY(runTask(catalog().fetchSeasons(seriesSlug)).isEmpty());
        QVERIFY_THROWS_EXCEPTION(HttpException, runTask(catalog().fetchEpisodes(QStringLiteral("ss_missing"))));
    }

    void durationTable_data()
    {
        QTest::addColumn<QVariant>("seconds");
        QTest::addColumn<QString>("text");   // empty: no duration
        QTest::newRow("3600") << QVariant(qint64(3600)) << "1 ساعت";
        QTest::newRow("5400") << QVariant(qint64(5400)) << "1 ساعت و 30 دقیقه";
        QTest::newRow("1500") << QVariant(qint64(1500)) << "25 دقیقه";
        // 90 seconds are 1.5 minutes, which rounds to 2. The next row's 29 seconds round down to 0
        // minutes but still give a text, whereas 0 seconds or fewer give no duration.
        QTest::newRow("90 rounds up") << QVariant(qint64(90)) << "2 دقیقه";
        QTest::newRow("29") << QVariant(qint64(29)) << "0 دقیقه";
        QTest::newRow("0") << QVariant(qint64(0)) << "";
        QTest::newRow("negative") << QVariant(qint64(-60)) << "";
        // 3599.9 is cut to 3599 seconds, about 59.98 minutes. That rounds to 60 minutes, which is
        // shown as one hour with no minutes part.
        QTest::newRow("real truncated") << QVariant(3599.9) << "1 ساعت";
        // Numeric text is accepted like a number: 5700 seconds are 95 minutes, so 1 hour and 35
        // minutes.
        QTest::newRow("text") << QVariant(QStringLiteral("5700")) << "1 ساعت و 35 دقیقه";
        QTest::newRow("text not a number") << QVariant(QStringLiteral("long")) << "";
        QTest::newRow("absent") << QVariant() << "";
    }
    void durationTable()
    {
        QFETCH(QVariant, seconds);
        QFETCH(QString, text);
        const std::optional<QString> duration = V2CatalogService::formatDuration(seconds);
        QCOMPARE(duration.value_or(QString()), text);
        // The comparison above cannot tell an absent duration from an empty text, so presence is
        // checked separately.
        QCOMPARE(duration.has_value(), !text.isEmpty());
    }

    void yearGenresAndCast()
    {
        // The fraction is cut off; rounding would have given 2021.
        QCOMPARE(V2CatalogService::parseYear(QVariant(2020.6)), QStringLiteral("2020"));
        QCOMPARE(V2CatalogService::parseYear(QVariant(QStringLiteral("2018"))), QStringLiteral("2018"));
        QVERIFY(!V2CatalogService::parseYear(QVariant(QStringLiteral("2018-ish"))));

        // Entries may be maps with a name or plain text. Text is trimmed, and the blank entry and
        // the map without a name are dropped, leaving two of the four.
        const QVariantList genres{QVariantMap{{"name", "درام"}}, QStringLiteral("   "), QStringLiteral(" کمدی "),
                                  QVariantMap{{"id", "g9"}}};
        QCOMPARE(V2CatalogService::parseGenreNames(genres), (QStringList{"درام", "کمدی"}));
        QVERIFY(!V2CatalogService::parseGenreNames(QVariantList()));

        // The first entry has no name and falls back to characterName. The second has a blank name
        // and the third is not a map, so both are dropped. The fourth takes its id, trimmed name
        // and picture from the nested person.
        const QVariantList cast{
            QVariantMap{{"id", "c1"}, {"characterName", "ناخدا"}, {"avatarUrl", "people/c1.jpg"}, {"slug", "c-one"}},
            QVariantMap{{"id", "c2"}, {"name", "  "}},
            QStringLiteral("not an entry"),
            QVariantMap{{"person", QVariantMap{{"id", "p3"}, {"name", " مینا "}, {"profileImageUrl", "people/p3.jpg"}}}},
        };
        const QList<ArtistData> artists = *V2CatalogService::parseCast(cast);
        QCOMPARE(artists.size(), 2);
        QCOMPARE(artists.at(0).artist_name, QStringLiteral("ناخدا"));
        QCOMPARE(artists.at(0).artist_tag, QStringLiteral("c-one"));
        QCOMPARE(artists.at(1).artist_name, QStringLiteral("مینا"));
        QCOMPARE(artists.at(1).id, QStringLiteral("p3"));
        QCOMPARE(artists.at(1).artist_pic, QStringLiteral("people/p3.jpg"));
        // When no entry survives, the result is an empty optional and not an empty list.
        QVERIFY(!V2CatalogService::parseCast(QVariantList{QVariantMap{{"name", ""}}}));
    }
};

// Runs the tests on a QCoreApplication, so no display is needed. The .moc include below is
// required because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestItV2CatalogService)
#include "tst_it_v2_catalog_service.moc"
