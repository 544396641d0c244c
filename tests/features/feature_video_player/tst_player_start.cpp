/*
 * Checks how a video starts playing, from the choice of ad and the route arguments to the resume
 * position, and how playback ends when the engine hangs. Before every test slot and every table
 * row, init() rebuilds the shared services, puts a fake engine factory in the locator and opens a
 * new record database. The controller tests then drive a NewPageVideoPlayerController and judge it
 * by the calls its fake engine recorded, by its signals or by its progress samples. The other
 * tests call free functions directly and compare what they return.
 */
#include "app/core/data/records/dictionary_database_helper.h"
#include "app/core/data/records/init_record_database.h"
#include "app/features/feature_video_player/domain/player_engine_steps.h"
#include "app/features/feature_video_player/presentation/new_page_video_player_controller.h"
#include "app/features/feature_video_player/presentation/playback_preroll_decision.h"
#include "app/features/feature_video_player/presentation/player_engine_factory.h"
#include "app/features/feature_video_player/presentation/player_route_arguments.h"
#include "platform/key_value_store.h"
#include "platform/record_store.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_player_engine.h"
#include "tests/support/player_test_doubles.h"
#include "tests/support/run_task.h"
#include "tests/support/test_services.h"
#include "toolkit/router.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Only the tag matters to most callers: resumePoint() stores its history row under the same tag,
// which ties the row to the video.
Video titled(const QString &tag)
{
    Video video;
    video.tag = tag;
    video.title = QStringLiteral("Demo");
    return video;
}

// Keeps just the seek calls, in the order they were made, so that a test can compare targets
// without fixing where open and play fall between them. The space in the prefix ends the word, and
// an entry looks like "seek 600000", in milliseconds.
QStringList seeks(const FakePlayerEngine &engine)
{
    QStringList out;
    for (const QString &call : engine.calls())
        if (call.startsWith(QLatin1String("seek ")))
            out << call;
    return out;
}
} // namespace

// Qt Test runs the private slots in the order they are declared. A slot whose name ends in _data
// is not a test: it fills the table for the slot of the same name, which then runs once for each
// row.
class TestPlayerStart : public QObject
{
    Q_OBJECT

private:
    std::shared_ptr<FakeEngineFactory> m_engines;
    // Owns the folder of the record database. QTemporaryDir deletes its folder when destroyed, so
    // this has to be a member and not a local of init().
    std::unique_ptr<QTemporaryDir> m_dir;
    std::shared_ptr<DictionaryDataBaseHelper> m_tables;

private Q_SLOTS:
    // Runs ahead of each row as well as each plain test, so nothing stored by one row reaches the
    // next. The stores and the controller registry are process-wide singletons and would otherwise
    // keep their content.
    void init()
    {
        KeyValueStore::instance().resetForTest();
        KeyValueStore::instance().initInMemory();
        KeyValueStore::resetContainersForTest();
        ControllerRegistry::instance().clear();
        installCoreServices();
        m_engines = std::make_shared<FakeEngineFactory>();
        // Put in after installCoreServices(), so that this setup has the last word. The tests keep
        // their own pointer to the factory because they reach the engine through it.
        locator().put<PlayerEngineFactory>(m_engines);
        m_dir = std::make_unique<QTemporaryDir>();
        auto store = std::make_shared<RecordStore>();
        // Waits for the database to be ready before the table helper is built on the same store.
        runTask(initRecordDatabase(store, m_dir->path()));
        m_tables = std::make_shared<DictionaryDataBaseHelper>(store);
        locator().put<DictionaryDataBaseHelper>(m_tables);
    }

    // The columns follow the argument order of decide(), with hasAd standing in for the optional
    // ad. The enums travel as int because the table columns are int. Several rows set more than
    // one flag at once, and those fix which reason wins.
    void prerollDecision_data()
    {
        QTest::addColumn<bool>("platform");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<bool>("local");
        QTest::addColumn<bool>("party");
        QTest::addColumn<bool>("watched");
        QTest::addColumn<bool>("hasAd");
        QTest::addColumn<bool>("subscriber");
        QTest::addColumn<int>("action");
        QTest::addColumn<int>("reason");
        using A = PlaybackPrerollAction;
        using R = PlaybackPrerollReason;
        QTest::newRow("checked before local") << true << true << true << false << false << true << false
                                              << int(A::skipToContent) << int(R::alreadyChecked);
        // Watched, local and party are all true here and the reason is still preWatched, so the
        // watched test has to come before the other two.
        QTest::newRow("watched") << true << false << true << true << true << true << false << int(A::skipToContent)
                                 << int(R::preWatched);
        QTest::newRow("local before party") << true << false << true << true << false << true << false
                                            << int(A::skipToContent) << int(R::local);
        QTest::newRow("party") << true << false << false << true << false << true << false << int(A::skipToContent)
                               << int(R::watchParty);
        // All the other flags that could skip the ad are false, which leaves the platform as the
        // sole cause of the skip.
        QTest::newRow("desktop: free title with an ad") << false << false << false << false << false << true << false
                                                         << int(A::skipToContent) << int(R::platformSkip);
        QTest::newRow("subscriber") << true << false << false << false << false << true << true
                                    << int(A::skipToContent) << int(R::subscriberExempt);
        // No ad is not the same as no preroll: a free viewer gets the default one instead.
        QTest::newRow("no ad") << true << false << false << false << false << false << false
                               << int(A::showDefaultAdmob) << int(R::freeUserDefaultAdmob);
        QTest::newRow("server ad") << true << false << false << false << false << true << false
                                   << int(A::showServerAd) << int(R::freeUserServerAd);
    }
    void prerollDecision()
    {
        QFETCH(bool, platform);
        QFETCH(bool, checked);
        QFETCH(bool, local);
        QFETCH(bool, party);
        QFETCH(bool, watched);
        QFETCH(bool, hasAd);
        QFETCH(bool, subscriber);
        QFETCH(int, action);
        QFETCH(int, reason);
        VideoAdConfig ad;
        ad.campaignId = QStringLiteral("c1");
        const auto decision = PlaybackPrerollDecision::decide(platform, checked, local, party, watched,
                                                              hasAd ? std::optional(ad) : std::nullopt, subscriber);
        QCOMPARE(int(decision.action), action);
        QCOMPARE(int(decision.reason), reason);
        // This row passed no ad in, so decide() has to supply one itself. The check for a server
        // ad below is the reverse: the campaign "c1" given above must come through unchanged.
        if (decision.action == PlaybackPrerollAction::showDefaultAdmob)
            QCOMPARE(decision.ad->campaignId, QStringLiteral("default_admob"));
        if (decision.action == PlaybackPrerollAction::showServerAd)
            QCOMPARE(decision.ad->campaignId, QStringLiteral("c1"));
    }

    // The route name keeps the tag one path segment, whatever it holds, and
    // the router reads it back unchanged.
    void routeName_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("name");
        // The int column cannot hold an empty optional, so -1 stands for "no index" and
        // routeName() turns it back into nullopt. Index 0 gives the same name as no index: the
        // episode query appears only from 1 up.
        QTest::newRow("no index") << "the-film" << -1 << "/video/the-film";
        QTest::newRow("index 0") << "the-film" << 0 << "/video/the-film";
        QTest::newRow("index 3") << "the-film" << 3 << "/video/the-film?episode=3";
        QTest::newRow("query in the tag") << "a?link=http://x" << -1 << "/video/a%3Flink%3Dhttp%3A%2F%2Fx";
        QTest::newRow("slash and hash") << "a/b#c" << 2 << "/video/a%2Fb%23c?episode=2";
    }
    void routeName()
    {
        QFETCH(QString, tag);
        QFETCH(int, index);
        QFETCH(QString, name);
        const QString built = playerRouteName(tag, index < 0 ? std::nullopt : std::optional<int>(index));
        QCOMPARE(built, name);
        Router::instance().setRoutes({RouteDefinition{QStringLiteral("/video/:tag"), QStringLiteral("VideoPlayerRoute"), {}}});
        QVariantMap params;
        QVERIFY(Router::instance().match(built, &params));
        QCOMPARE(params.value(QStringLiteral("tag")).toString(), tag);
        QVERIFY(!params.contains(QStringLiteral("link")));
    }

    void parseRouteBoolTakesOnlyTwoWords()
    {
        QVERIFY(parseRouteBool(QStringLiteral("true")));
        QVERIFY(!parseRouteBool(QStringLiteral("false")));
        // Matching is exact: a capital letter, a digit and the empty text are all refused. The
        // error carries the refused text as its source, and the loop goes on to the next word only
        // through the catch.
        for (const char *bad : {"True", "1", "yes", ""}) {
            try {
                parseRouteBool(QString::fromLatin1(bad));
                QFAIL("accepted");
            } catch (const RouteFormatError &error) {
                QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("Invalid boolean"));
                QCOMPARE(error.source(), QString::fromLatin1(bad));
            }
        }
    }

    // Route parameters and the caller's own map are merged, and each value is converted or dropped
    // by type. Here the route's episode "2" wins over the incoming index 5, the number 42 becomes
    // the text "42", and the text "true" is dropped because watchParty has to be a real bool. The
    // unknown key "resume" does not pass through.
    void openPlayerPageNormalisesTheArguments()
    {
        Eposiod season;
        season.title = QStringLiteral("S1");
        const QVariantMap incoming{
            {PlayerArgs::edpisoidIndex, 5},
            {PlayerArgs::sessions, QVariantList{QVariant::fromValue(season), QVariantMap{{"title", "S2"}},
                                                QVariantMap{{"title", 7}}, QStringLiteral("junk")}},
            {PlayerArgs::watchParty, QStringLiteral("true")},
            {PlayerArgs::watchPartyId, 42},
            {QStringLiteral("resume"), 120},
        };
        Video video = titled(QStringLiteral("t"));
        video.quality_1080 = QStringLiteral("https://cdn/1080.m3u8");
        const QVariantMap params{{"tag", "t"}, {"episode", "2"}, {"title", "extra"}};
        QVariantMap out = normalisePlayerRouteArguments(params, incoming, video, std::nullopt);
        QCOMPARE(out.value(PlayerArgs::edpisoidIndex).toInt(), 2);
        QCOMPARE(out.value(PlayerArgs::customLink).toString(), QStringLiteral("https://cdn/1080.m3u8"));
        QCOMPARE(out.value(PlayerArgs::watchPartyId), QVariant(QStringLiteral("42")));
        QVERIFY(!out.contains(PlayerArgs::watchParty));
        QVERIFY(!out.contains(QStringLiteral("resume")));
        QVERIFY(!out.contains(PlayerArgs::playbackManifest));
        QCOMPARE(out.value(PlayerArgs::additionTitle).toString(), QStringLiteral("extra"));
        QCOMPARE(out.value(PlayerArgs::isLocal).toBool(), false);
        const QList<Eposiod> seasons = seasonsArgument(out.value(PlayerArgs::sessions));
        // Four entries went in and two remain: the Eposiod and the map with a text title. The map
        // whose title is the number 7 and the plain string are left out without failing the list.
        QCOMPARE(seasons.size(), 2);
        QCOMPARE(seasons.at(1).title, std::optional<QString>(QStringLiteral("S2")));

        // A "link" query beats the title's own link; no episode query is 0.
        out = normalisePlayerRouteArguments({{"tag", "t"}, {"link", "https://x/y"}, {"episode", "x"}},
                                            QVariantMap{{PlayerArgs::watchParty, true}}, video, PlaybackManifest{});
        QCOMPARE(out.value(PlayerArgs::customLink).toString(), QStringLiteral("https://x/y"));
        // The query is present but "x" is not a number, and the incoming map has no index to fall
        // back on, so the result is 0.
        QCOMPARE(out.value(PlayerArgs::edpisoidIndex).toInt(), 0);
        QCOMPARE(out.value(PlayerArgs::watchParty), QVariant(true));
        // A default-constructed manifest still counts as given; only nullopt leaves the key out.
        QVERIFY(out.contains(PlayerArgs::playbackManifest));
    }

    // Where the stream starts: the manifest's resume above 30 s, else the
    // history; an unreadable history row is no history.
    void resumePoint_data()
    {
        QTest::addColumn<int>("manifestResume");
        QTest::addColumn<QString>("history"); // empty: no row
        QTest::addColumn<QString>("lastSession");
        QTest::addColumn<QStringList>("expected");
        // 25 does not pass the 30 s limit, so the history's 600 s is used and reaches the engine
        // as 600000 ms.
        QTest::newRow("history beats a short manifest")
            << 25 << R"([{"vid_time": 600}])" << "" << QStringList{"seek 600000"};
        QTest::newRow("manifest beats history") << 900 << R"([{"vid_time": 600}])" << "" << QStringList{"seek 900000"};
        QTest::newRow("exactly 30") << 0 << R"([{"vid_time": 30}])" << "" << QStringList{};
        QTest::newRow("empty list: last session") << 0 << "[]" << "120" << QStringList{"seek 120000"};
        // The last session is consulted only when a history row exists but yields no entry, as
        // with "[]" or broken JSON. With no row at all its 120 is ignored.
        QTest::newRow("no row: from 0") << 0 << "" << "120" << QStringList{};
        QTest::newRow("unreadable row: last session") << 0 << "{not json" << "45" << QStringList{"seek 45000"};
        QTest::newRow("unreadable entry: from 0") << 0 << R"([{"vid_time": "soon"}])" << "" << QStringList{};
    }
    void resumePoint()
    {
        QFETCH(int, manifestResume);
        QFETCH(QString, history);
        QFETCH(QString, lastSession);
        QFETCH(QStringList, expected);
        if (!history.isEmpty())
            QVERIFY(runTask(m_tables->addHistory(QStringLiteral("t"), QStringLiteral("{}"), history)));
        // One hour, 3600000 ms, lies well beyond the furthest resume point in the table, 900000
        // ms, so no target falls past the end.
        m_engines->durationMs = 3600 * 1000;
        Video video = titled(QStringLiteral("t"));
        if (!lastSession.isEmpty())
            video.last_session_time = lastSession;
        PlaybackManifest manifest;
        manifest.sessionId = QStringLiteral("s1");
        manifest.streamUrl = QStringLiteral("http://127.0.0.1:1/master.m3u8?token=secret");
        manifest.resumePositionSec = manifestResume;
        NewPageVideoPlayerController controller(
            nullptr, QVariantMap{{PlayerArgs::data, QVariant::fromValue(video)},
                                 {PlayerArgs::playbackManifest, QVariant::fromValue(manifest)}});
        runTask(controller.prepareAndStartPlayback());
        FakePlayerEngine *engine = m_engines->last;
        QVERIFY(engine);
        // The address must reach the engine whole, query included; only the log text drops it.
        QCOMPARE(engine->openedUrl(), manifest.streamUrl);
        QCOMPARE(seeks(*engine), expected);
        QVERIFY(engine->calls().contains(QStringLiteral("play")));
        QVERIFY(!controller.flags().openingMedia);
    }

    void logLinesDropTheQuery()
    {
        QCOMPARE(urlForLog(QStringLiteral("https://cdn.test/a/master.m3u8?token=abc")),
                 QStringLiteral("https://cdn.test/a/master.m3u8"));
        // An absent value is logged as a word, and a long text is cut so that the result, 60
        // characters here, is 50 in total.
        QCOMPARE(shortenForLog(std::nullopt), QStringLiteral("null"));
        QCOMPARE(shortenForLog(QString(60, QLatin1Char('x'))).size(), 50);
    }

    // The resume prompt: never for exactly 30 s, once for 31 s.
    void resumePrompt_data()
    {
        QTest::addColumn<int>("resumeAt");
        QTest::addColumn<bool>("shown");
        QTest::newRow("30") << 30 << false;
        QTest::newRow("31") << 31 << true;
    }
    void resumePrompt()
    {
        QFETCH(int, resumeAt);
        QFETCH(bool, shown);
        NewPageVideoPlayerController controller(nullptr, {});
        controller.resumePrompt().setResumeAt(resumeAt);
        controller.attachPlaybackListeners();
        auto *engine = qobject_cast<FakePlayerEngine *>(controller.player());
        // Created before the first report, so it counts every change the reports cause. The second
        // position report would expose a prompt that is signalled again.
        QSignalSpy prompts(&controller, &NewPageVideoPlayerController::resumeButtonChanged);
        engine->reportPlayingState(true);
        engine->reportPositionMs(1500);
        engine->reportPositionMs(2500);
        QCOMPARE(controller.showResumeButtonValue(), shown);
        QCOMPARE(prompts.count(), shown ? 1 : 0);
        if (shown)
            QCOMPARE(controller.resumeTargetSecValue(), resumeAt);
    }

    void samplesAtTensOfSeconds()
    {
        NewPageVideoPlayerController controller(nullptr, {});
        controller.attachPlaybackListeners();
        auto *engine = qobject_cast<FakePlayerEngine *>(controller.player());
        // 0 gives no sample although it is a multiple of ten, 10000 and 10400 share second 10 and
        // give one sample between them, and 15000 gives none.
        for (qint64 ms : {0, 9900, 10000, 10400, 15000, 20000})
            engine->reportPositionMs(ms);
        QStringList times;
        for (const QVariantMap &sample : controller.progress().samples())
            times << sample.value(QStringLiteral("vid_time")).toString();
        QCOMPARE(times, (QStringList{"10", "20"}));
    }

    // A pause and a stop that never complete: stop after 500 ms, dispose
    // 2 s later.
    void shutdownOfAStuckEngine()
    {
        FakeClock clock;
        // Made on the heap without a parent because the shutdown may delete it. The QPointer turns
        // null when that happens, which the last check accepts as disposed.
        QPointer<FakePlayerEngine> engine = new FakePlayerEngine;
        engine->hangPause();
        engine->hangStop();
        _disposePlayerSafely(QPointer<PlayerEngine>(engine.data()));
        QCOMPARE(engine->calls(), QStringList{QStringLiteral("pause")});
        clock.advance(499);
        QCOMPARE(engine->calls().size(), 1);
        clock.advance(1);
        QCOMPARE(engine->calls(), (QStringList{"pause", "stop"}));
        clock.advance(1999);
        // Delivers queued events first, so that a dispose already on its way would show up in the
        // count below.
        QCoreApplication::processEvents();
        QCOMPARE(engine->calls().size(), 2);
        clock.advance(1);
        // The limits add up, 500 ms and then 2000 ms, so this point is 2500 ms after the call. The
        // dispose may need a turn of the event loop, hence the retrying check.
        QTRY_VERIFY(engine.isNull() || engine->calls().contains(QStringLiteral("dispose")));
    }
};

// Supplies main() with an application object and runs the slots. The moc include below is needed
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestPlayerStart)
#include "tst_player_start.moc"
