#include "app/core/data/records/dictionary_database_helper.h"
#include "app/core/data/records/init_record_database.h"
#include "app/core/params/play_list_params.h"
#include "app/core/api/lunaveo_api_client.h"
#include "app/core/services/api_failover_service.h"
#include "app/core/services/domain_directory.h"
#include "app/core/services/local_store.h"
#include "app/core/services/seams_title.h"
#include "app/core/services/stored_keys.h"
#include "app/features/feature_detail_page/presentation/detail_page_controller.h"
#include "platform/dotenv.h"
#include "tests/support/client_tap.h"
#include "tests/support/http_failures.h"
#include "tests/support/test_services.h"
#include "tests/support/title_page_stage.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

namespace {
// The tags name titles in the sandbox's own data, and the expected seasons, galleries and
// suggestions below depend on that data.
const QString kFilm = QStringLiteral("niloufar-glass-clocks");
const QString kLegacySeries = QStringLiteral("sarvnaz-street-house");
const QString kThreeSeasons = QStringLiteral("caravanserai-nights");
const QString kUserTag = QStringLiteral("ut_demo");
const QString kTitleScript = QStringLiteral("/v10/orvanta/video.php");
// An upper limit for polling, not a pause: the QTRY macros go on as soon as their condition holds.
constexpr int kWaitMs = 15000;

// The play-list seasons, recorded (the play-list part is not in the app).
class RecordedPlayList : public PlayListSeasons
{
public:
    // Kept in order of arrival, so a test can check both that the play-list part was asked and
    // with which parameters.
    QList<PlayListParams> requests;
    // Notes the request and then fails. Seasons that show up on a page can therefore come from the
    // v2 catalogue alone, and a page that falls back to the play list ends up without a season
    // model.
    QCoro::Task<DataState<SessionModel>> getSeasons(PlayListParams params) override
    {
        requests << params;
        co_return DataFailed(QStringLiteral("error in getting data"));
    }
};

// The title page's own view (DetailPage.qml) for the route on top of the
// stack, in a window of its own.
class TitlePageView
{
public:
    // Takes the route from the router's current entry, so the caller has to navigate before
    // creating the view. If the component does not load, its errors are logged and the page stays
    // null; isBuilt() has to be checked before the other methods, which use the page without a
    // test.
    explicit TitlePageView(QQmlEngine &engine)
    {
        m_window.resize(1280, 800);
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Lunaveo/qml/DetailPage.qml")));
        // The route goes in as an initial property, so it is already set when the page's bindings
        // are first evaluated and its completion handlers run.
        m_page.reset(qobject_cast<QQuickItem *>(component.createWithInitialProperties(
            {{QStringLiteral("page"), Router::instance().currentEntry()}})));
        if (!m_page) {
            qWarning() << component.errors();
            return;
        }
        // This places the page in the window's scene but does not hand over ownership, which stays
        // with m_page.
        m_page->setParentItem(m_window.contentItem());
        m_page->setSize(QSizeF(1280, 800));
        m_window.show();
    }
    bool isBuilt() const { return bool(m_page); }
    DetailPageController *controller() const
    {
        return m_page->property("controller").value<DetailPageController *>();
    }
    // Gives false both for an item that was never created and for one that is hidden, so it works
    // whether the page loads its views on demand or just toggles them.
    bool shows(const QString &objectName) const
    {
        const auto *item = m_page->findChild<QQuickItem *>(objectName);
        return item && item->isVisible();
    }

private:
    // The window is declared before the page, so the page is destroyed first, while the window
    // that displays it still exists.
    QQuickWindow m_window;
    std::unique_ptr<QQuickItem> m_page;
};

// Gives an absent title its own marker, because an empty title is a valid result that the tests
// expect as "". Without a season model the list is empty.
QStringList seasonNames(const DetailPageController &page)
{
    QStringList names;
    if (page.seasonModel() && page.seasonModel()->data) {
        for (const Eposiod &season : *page.seasonModel()->data)
            names << season.title.value_or(QStringLiteral("(none)"));
    }
    return names;
}
} // namespace

// The title page's controller against the sandbox, in both server
// generations: titles load by tag, seasons come from the v2 catalogue, a
// saved title writes and removes its local row, and the service region.
class TestItDetailPage : public QObject
{
    Q_OBJECT

    TitlePageStage stage;
    // Refers to an object inside the stage, so the stage has to be declared above it and be
    // constructed first.
    SandboxApi &api = stage.api();
    // The temporary directory holds the record database of the current test and is deleted
    // together with this object.
    std::unique_ptr<QTemporaryDir> dir;
    std::shared_ptr<DictionaryDataBaseHelper> tables;
    std::shared_ptr<RecordedPlayList> playlist;

    // Every address of both server generations at `base`.
    void pointApiAt(const QString &base)
    {
        // The settings are changed first and the client is refreshed last, so that it reads the
        // new addresses. The fallback addresses change too; otherwise a failed request could still
        // reach the working server through one of them.
        auto &env = DotEnv::instance();
        for (const char *key : {"API_BASE_URL", "CONST_URL", "API_FALLBACK_URLS"})
            env.set(QString::fromLatin1(key), base);
        env.set(QStringLiteral("DEBUG_API_BASE_URL"), base + QLatin1Char('/'));
        runTask(locator().get<LunaveoApiClient>().refreshBaseUrl());
    }

    // Asks the database directly instead of the controller, so a bookmark flag that changed
    // without its row being written would be noticed.
    int tableRows(const QString &tag)
    {
        return int(runTask(tables->getQuery(DictionaryDataBaseHelper::tblBookmark, QStringLiteral("tag"), tag)).size());
    }

private Q_SLOTS:
    // When this fails, Qt Test skips the other tests, and the sandbox's own error is reported once
    // instead of a timeout in each of them.
    void initTestCase() { QVERIFY2(api.sandbox().isRunning(), qPrintable(api.sandbox().error())); }
    // Qt Test calls this before every data row as well, so no row sees bookmarks or play-list
    // requests left by the one before.
    void init()
    {
        stage.start(kUserTag);
        dir = std::make_unique<QTemporaryDir>();
        auto store = std::make_shared<RecordStore>();
        // The database is opened before the helper is registered, so a page opened later finds its
        // tables ready.
        runTask(initRecordDatabase(store, dir->path()));
        tables = std::make_shared<DictionaryDataBaseHelper>(store);
        locator().put<DictionaryDataBaseHelper>(tables);
        playlist = putSeam<PlayListSeasons>(std::make_shared<RecordedPlayList>());
    }
    // The stage stops first and the directory goes last, so the files are removed after this
    // object has let go of the tables stored in them.
    void cleanup()
    {
        stage.stop();
        tables.reset();
        dir.reset();
    }

    void titlesLoadByTag_data()
    {
        QTest::addColumn<bool>("legacy");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("type");
        QTest::newRow("legacy film") << true << kFilm << "video";
        QTest::newRow("legacy series") << true << kLegacySeries << "session";
        QTest::newRow("v2 film") << false << kFilm << "video";
        QTest::newRow("v2 series") << false << kThreeSeasons << "session";
    }
    void titlesLoadByTag()
    {
        QFETCH(bool, legacy);
        QFETCH(QString, tag);
        QFETCH(QString, type);
        stage.useLegacy(legacy);
        // In these tests the v2 rows run with a signed-in profile, and the legacy rows use the
        // user tag given to the stage.
        if (!legacy)
            api.signIn("pf_1001");
        auto page = stage.open(tag);
        QTRY_VERIFY_WITH_TIMEOUT(TitlePageStage::loaded(*page), kWaitMs);
        QCOMPARE(page->status(), PageStatus::success);
        QCOMPARE(page->video()->tag, std::optional<QString>(tag));
        QCOMPARE(page->video()->type, std::optional<QString>(type));
        // The gallery and the suggestions are polled separately, since they may arrive after the
        // title itself has loaded.
        if (legacy && tag == kFilm) {
            // The film has a gallery and tags: both lists arrive.
            QTRY_COMPARE_WITH_TIMEOUT(page->gallery().size(), 2, kWaitMs);
            QTRY_COMPARE_WITH_TIMEOUT(page->suggestions().size(), 2, kWaitMs);
        }
        if (legacy && type == QLatin1String("session")) {
            // The legacy seasons come from the play-list part.
            QTRY_COMPARE_WITH_TIMEOUT(playlist->requests.size(), 1, kWaitMs);
            // The play list is asked for by the playlist id of the title, which is not the tag the
            // page was opened with.
            QCOMPARE(playlist->requests.first().playlistId.toString(), QStringLiteral("sarvnaz"));
        }
    }

    // Three v2 seasons, named by title, by number and by an empty title,
    // episodes with the thumbnail rule.
    void v2Seasons()
    {
        // The seasons are waited for on their own, because a loaded title does not mean that they
        // have arrived. The second has no title and is named by its number; the third has an empty
        // title, which is kept and not replaced by a number.
        stage.useLegacy(false);
        api.signIn("pf_1001");
        auto page = stage.open(kThreeSeasons);
        QTRY_VERIFY_WITH_TIMEOUT(page->seasonModel().has_value(), kWaitMs);
        QCOMPARE(seasonNames(*page), QStringList({"فصل اول", "فصل 2", ""}));
        const QList<EpisoidsData> second = *page->seasonModel()->data->at(1).episoids;
        QCOMPARE(second.size(), 2);
        QCOMPARE(second.at(0).id, std::optional<QString>("ep_211201"));
        QCOMPARE(second.at(0).quality_id, std::optional<QString>("ep_211201"));
        QCOMPARE(second.at(0).thumbnailUrl, std::optional<QString>("stills/ep_211201.jpg"));
        QCOMPARE(second.at(1).thumbnailUrl, std::optional<QString>("stills/ep_211202.jpg"));
        // The catalogue answered, so the play-list fallback must not have been used.
        QVERIFY(playlist->requests.isEmpty());
    }

    // One failing or empty season is left out and the others stay; the fallback is used when no
    // season remains. The last column counts the requests for episodes, and -1 means that the
    // number is not checked.
    void v2SeasonFailures_data()
    {
        QTest::addColumn<QJsonArray>("scripted");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<bool>("fallback");
        QTest::addColumn<int>("episodeRequests");
        // Three requests are expected although the second season fails: its failure must not stop
        // the third from being asked for.
        QTest::newRow("one season fails") << QJsonArray{QJsonObject{{"path", "/api/seasons/ss_2112/episodes"}, {"status", 500}}}
                                          << QStringList({"فصل اول", ""}) << false << 3;
        QTest::newRow("one season empty") << QJsonArray{QJsonObject{{"path", "/api/seasons/ss_2111/episodes"}, {"json", QJsonArray()}}}
                                          << QStringList({"فصل 2", ""}) << false << 3;
        QTest::newRow("every season fails") << QJsonArray{QJsonObject{{"path", "/api/seasons/*"}, {"status", 500}}}
                                            << QStringList() << true << -1;
        // Without seasons there is nothing to ask episodes for, so the page goes to the fallback
        // with no episode request at all.
        QTest::newRow("no seasons") << QJsonArray{QJsonObject{{"path", "/api/series/caravanserai-nights/seasons"}, {"json", QJsonArray()}}}
                                    << QStringList() << true << 0;
        // A season without an id is not asked for.
        const QJsonArray withoutIds{QJsonObject{{"seasonNumber", 1}}, QJsonObject{{"id", ""}, {"title", "x"}},
                                    QJsonObject{{"id", "ss_2113"}, {"seasonNumber", 3}}};
        // Of the three entries one has no id and one an empty id, which leaves a single request.
        // The remaining season has no title and is named by its number 3.
        QTest::newRow("seasons without ids") << QJsonArray{QJsonObject{{"path", "/api/series/caravanserai-nights/seasons"}, {"json", withoutIds}}}
                                             << QStringList{"فصل 3"} << false << 1;
    }
    void v2SeasonFailures()
    {
        QFETCH(QJsonArray, scripted);
        QFETCH(QStringList, names);
        QFETCH(bool, fallback);
        QFETCH(int, episodeRequests);
        stage.useLegacy(false);
        api.signIn("pf_1001");
        for (const QJsonValue &answer : scripted)
            stage.sandbox().setAnswer(answer.toObject());
        auto page = stage.open(kThreeSeasons);
        QTRY_VERIFY_WITH_TIMEOUT(TitlePageStage::loaded(*page), kWaitMs);
        if (fallback) {
            // The fallback request arrives after the title has loaded, so it is polled for. Its
            // parameters carry no video ids, both kinds and an amount of 1000.
            QTRY_COMPARE_WITH_TIMEOUT(playlist->requests.size(), 1, kWaitMs);
            const PlayListParams &sent = playlist->requests.first();
            QCOMPARE(sent.videoIds, QStringLiteral("[]"));
            QCOMPARE(sent.videoType, VideoTypeType::both);
            QCOMPARE(sent.amount, 1000);
            // The recorded play list fails, so the page has to stay without seasons and must not
            // show an empty model.
            QVERIFY(!page->seasonModel());
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(page->seasonModel().has_value(), kWaitMs);
            QCOMPARE(seasonNames(*page), names);
            QVERIFY(playlist->requests.isEmpty());
        }
        if (episodeRequests >= 0) {
            const QStringList asked = api.apiRequests().filter(QStringLiteral("/api/seasons/"));
            QCOMPARE(asked.size(), episodeRequests);
        }
    }

    // Saving a title writes its local row; saving it again removes it.
    void savingWritesAndRemovesTheLocalRow_data()
    {
        QTest::addColumn<bool>("legacy");
        QTest::addColumn<QString>("tag");
        QTest::newRow("legacy") << true << kFilm;
        // Not on the demo profile's watch list yet.
        QTest::newRow("v2") << false << QStringLiteral("garden-of-paper-fish");
    }
    // Goes through save and remove once and compares three places after it: the controller's flag,
    // the local row and the server's record. runTask returns when the whole operation is done, so
    // no polling is needed in between.
    void savingWritesAndRemovesTheLocalRow()
    {
        QFETCH(bool, legacy);
        QFETCH(QString, tag);
        stage.useLegacy(legacy);
        if (!legacy)
            api.signIn("pf_1001");
        auto page = stage.open(tag);
        QTRY_VERIFY_WITH_TIMEOUT(TitlePageStage::loaded(*page), kWaitMs);
        // The starting point matters: submitBookmark toggles, so a title that was already saved
        // would be removed by the first call and the checks would be reversed.
        QVERIFY(!page->isBookmarked());
        runTask(page->submitBookmark());
        QVERIFY(page->isBookmarked());
        QCOMPARE(tableRows(tag), 1);
        runTask(page->submitBookmark());
        QVERIFY(!page->isBookmarked());
        QCOMPARE(tableRows(tag), 0);
        // In the legacy generation the sandbox's final state is read, and the user's list has to
        // be empty again. In v2 the requests are counted instead: one to the watch list and one
        // DELETE below it.
        if (legacy) {
            const QJsonObject legacyState = stage.sandbox().control("GET", "legacy-title").toObject();
            QCOMPARE(legacyState["bookmarks"].toObject()[kUserTag].toArray(), QJsonArray());
        } else {
            QCOMPARE(api.requests("/api/watchlist").size(), 1);
            QCOMPARE(api.apiRequests().filter(QStringLiteral("DELETE /api/watchlist/")).size(), 1);
        }
    }

    // Legacy mode: a definite foreign country signs the user out; a failed
    // lookup leaves them as they were.
    void serviceRegion_data()
    {
        // IR keeps the user signed in and US signs them out. An error from the server and a
        // dropped connection both say nothing about the country and must not be taken for a
        // foreign one.
        QTest::addColumn<QJsonObject>("ip");
        QTest::addColumn<bool>("drop");
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("US") << QJsonObject{{"country", "US"}} << false << false;
        QTest::newRow("IR") << QJsonObject{{"country", "IR"}} << false << true;
        QTest::newRow("500") << QJsonObject{{"fail", true}} << false << true;
        QTest::newRow("dropped") << QJsonObject() << true << true;
    }
    void serviceRegion()
    {
        QFETCH(QJsonObject, ip);
        QFETCH(bool, drop);
        QFETCH(bool, signedIn);
        // The signed-in flag is set before the page opens, so a flag found false afterwards was
        // cleared by the region check.
        runTask(localStoreWrite(StoredKeys::logined, true));
        stage.sandbox().control("POST", "legacy-title/ip", ip);
        if (drop)
            stage.sandbox().setAnswer(QJsonObject{{"path", "/v10/orvanta/ip.php"}, {"drop", true}});
        auto page = stage.open(kFilm);
        QTRY_VERIFY_WITH_TIMEOUT(TitlePageStage::loaded(*page), kWaitMs);
        runTask(page->checkServiceRegion());
        QCOMPARE(localStoreFlag(StoredKeys::logined), signedIn);
        if (signedIn) {
            QCOMPARE(localStoreText(StoredKeys::userTag), kUserTag);
        } else {
            // Signing out does not leave the user tag empty: a different one of 20 characters
            // takes its place.
            QCOMPARE(localStoreText(StoredKeys::userTag).size(), 20);
            QVERIFY(localStoreText(StoredKeys::userTag) != kUserTag);
        }
    }

    // A title that cannot be had leaves the spinner for the error view, in
    // either server generation, whether the server refuses connections,
    // answers 500 or never answers (the request's deadline ends the wait; a
    // short one here); opened again once the server answers, the page shows
    // the title.
    void failedLoadShowsTheErrorView_data()
    {
        // The server column selects the kind of failure: refused points the client at a port where
        // nobody listens, 500 scripts an error, and hung scripts an answer that comes far too
        // late.
        QTest::addColumn<bool>("legacy");
        QTest::addColumn<QString>("server");
        QTest::newRow("v2, refused") << false << "refused";
        QTest::newRow("v2, 500") << false << "500";
        QTest::newRow("v2, hung") << false << "hung";
        QTest::newRow("legacy, refused") << true << "refused";
        QTest::newRow("legacy, 500") << true << "500";
    }
    void failedLoadShowsTheErrorView()
    {
        QFETCH(bool, legacy);
        QFETCH(QString, server);
        stage.useLegacy(legacy);
        if (!legacy)
            api.signIn("pf_1001");
        const QString closedBase = QStringLiteral("http://127.0.0.1:%1").arg(closedPort());
        // In v2 a title can be had from the user's own address or from the general one. Both have
        // to fail, or the page could load after all.
        const QStringList paths = legacy ? QStringList{"/v10/orvanta/video.php"}
                                         : QStringList{"/api/me/movies/" + kFilm, "/api/movies/" + kFilm};
        if (server == QLatin1String("refused")) {
            pointApiAt(closedBase);
        } else {
            for (const QString &path : paths) {
                if (server == QLatin1String("500"))
                    stage.sandbox().setAnswer({{"path", path}, {"status", 500}, {"json", QJsonObject{{"message", "down"}}}});
                else
                    stage.sandbox().setAnswer({{"path", path}, {"delay_ms", 600000}, {"json", QJsonObject()}});
            }
            // The scripted answer takes ten minutes and the test waits 15 seconds, so only the
            // client's deadline can end the loading in time. The first number is the limit for
            // connecting, the second, 300 ms, the one for receiving.
            if (server == QLatin1String("hung"))
                locator().get<LunaveoApiClient>().httpClient().setTimeouts(2000, 300);
        }

        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        QVariantMap arguments{{QStringLiteral("tag"), kFilm}};
        Router::instance().toNamed(QStringLiteral("/detail/") + kFilm, arguments);
        {
            // The inner scope destroys the first view before the router goes back, so the second
            // view starts with a controller of its own.
            TitlePageView view(engine);
            QVERIFY(view.isBuilt());
            // Waiting for the end of loading, and not for the error itself, lets an unexpected
            // success fail at once in the next line.
            QTRY_VERIFY_WITH_TIMEOUT(view.controller()->status() != PageStatus::loading, kWaitMs);
            QCOMPARE(view.controller()->status(), PageStatus::error);
            QTRY_VERIFY(view.shows(QStringLiteral("detailErrorView")));
        }
        Router::instance().back();

        // The server answers again.
        stage.sandbox().control(QStringLiteral("DELETE"), QStringLiteral("answers"));
        // Only the refused rows had moved the addresses; the others just needed their scripted
        // answers deleted.
        if (server == QLatin1String("refused"))
            pointApiAt(stage.sandbox().url());
        // Puts the normal limits back in every row, which matters after the hung one: 300 ms could
        // cut off a good answer.
        locator().get<LunaveoApiClient>().httpClient().setTimeouts(LunaveoApiClient::connectTimeoutMs,
                                                                   LunaveoApiClient::receiveTimeoutMs);
        Router::instance().toNamed(QStringLiteral("/detail/") + kFilm, arguments);
        TitlePageView again(engine);
        QTRY_VERIFY_WITH_TIMEOUT(again.controller()->status() != PageStatus::loading, kWaitMs);
        QCOMPARE(again.controller()->status(), PageStatus::success);
        QVERIFY(!again.shows(QStringLiteral("detailErrorView")));
    }

    // The sandbox's slow title: its answer, arriving after the page moved on
    // to another title, changes nothing.
    void aSlowTitleAnswerIsDropped()
    {
        // The delay of 600 ms leaves time for the film to load completely while the series' answer
        // is still on its way.
        stage.sandbox().control("POST", "legacy-title/delay", QJsonObject{{"tag", kLegacySeries}, {"ms", 600}});
        // The tap is set before the page opens, so that it also sees the slow request.
        const auto tap = ClientTap::on(locator().get<ApiFailoverService>().plainFailoverClient());
        auto page = stage.open(kLegacySeries);
        runTask(page->openInPlace(kFilm, QString()));
        QCOMPARE(page->status(), PageStatus::success);
        QCOMPARE(page->video()->tag, std::optional<QString>(kFilm));
        // Waits until the late answer has really arrived. Without this the check that follows
        // could pass simply because nothing had come in yet.
        QTRY_COMPARE(tap->received(kTitleScript, QStringLiteral("tag=") + kLegacySeries), 1);
        QCOMPARE(page->video()->tag, std::optional<QString>(kFilm));
        // A series processed late would also have asked the play-list part for its seasons, so an
        // empty list shows that the answer had no side effects either.
        QVERIFY(playlist->requests.isEmpty());
    }
};

// Unlike the guiless variant this creates a GUI application object, which the QML page and its
// window need.
QTEST_MAIN(TestItDetailPage)
#include "tst_it_detail_page.moc"
