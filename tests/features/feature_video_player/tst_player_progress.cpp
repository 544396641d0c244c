#include "app/core/api/v2_playback_service.h"
#include "app/core/data/records/dictionary_database_helper.h"
#include "app/core/data/records/init_record_database.h"
#include "app/core/services/local_store.h"
#include "app/features/feature_video_player/data/repository/video_player_repository.h"
#include "app/features/feature_video_player/presentation/new_page_video_player_controller.h"
#include "app/features/feature_video_player/presentation/player_engine_factory.h"
#include "app/features/feature_video_player/presentation/player_route_arguments.h"
#include "app/features/feature_video_player/presentation/player_view_position.h"
#include "platform/clock.h"
#include "platform/dotenv.h"
#include "platform/json_value.h"
#include "platform/key_value_store.h"
#include "platform/record_store.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_player_engine.h"
#include "tests/support/run_task.h"
#include "tests/support/test_services.h"
#include "tests/support/player_test_doubles.h"

#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

namespace {
// Reports recorded (newest sample and duration); can fail on demand.
class ScriptedRepository : public VideoPlayerRepositry
{
public:
    QStringList reported; // "<tag> <newest vid_time>"
    QList<std::optional<qint64>> durations;
    bool fail = false;
    // How long the service takes to answer (on the fake clock).
    qint64 answerAfterMs = 0;
    QCoro::Task<HttpResponse> sendViewStatus(QString tag, QString, QList<QVariantMap> samples, QStringList,
                                             std::optional<qint64> duration) override
    {
        reported << tag + QLatin1Char(' ') + samples.last().value(QStringLiteral("vid_time")).toString();
        durations << duration;
        if (answerAfterMs > 0)
            co_await Clock::instance().delay(answerAfterMs);
        if (fail)
            throw std::runtime_error("service down");
        co_return HttpResponse{};
    }
};

class RecordingPlayback : public V2PlaybackService
{
public:
    QList<QList<qint64>> progress; // duration, position
    QStringList contents;
    QCoro::Task<> reportProgress(QString contentId, QString contentType, qint64 duration, qint64 position,
                                 std::optional<QString>) override
    {
        progress.append({duration, position});
        contents << contentType + QLatin1Char(':') + contentId;
        co_return;
    }
};

// Two episodes of a series, on streams of their own.
QList<EpisoidsData> twoProgressEpisodes()
{
    EpisoidsData one;
    one.id = QStringLiteral("e1");
    one.quality_id = QStringLiteral("e1");
    one.quality_720 = QStringLiteral("https://cdn.test/1.m3u8");
    EpisoidsData two = one;
    two.id = QStringLiteral("e2");
    two.quality_id = QStringLiteral("e2");
    two.quality_720 = QStringLiteral("https://cdn.test/2.m3u8");
    return {one, two};
}

Video title(const QString &tag, const QString &name)
{
    Video video;
    video.tag = tag;
    video.id = QStringLiteral("id-") + tag;
    video.title = name;
    video.thumbnail_1x = QStringLiteral("https://img.test/") + tag + QStringLiteral(".jpg");
    video.tag_data = QStringList{QStringLiteral("drama"), QStringLiteral("new")};
    return video;
}
} // namespace

class TestPlayerProgress : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::shared_ptr<DictionaryDataBaseHelper> m_tables;
    std::shared_ptr<ScriptedRepository> m_repository;
    std::unique_ptr<NewPageVideoPlayerController> m_player;
    FakePlayerEngine *m_engine = nullptr;

    void openPlayer(const Video &video, qint64 durationMs = 3600000, const QList<EpisoidsData> &episodes = {})
    {
        m_player = std::make_unique<NewPageVideoPlayerController>(
            std::make_shared<VideoPlayerUseCase>(m_repository),
            QVariantMap{{PlayerArgs::data, QVariant::fromValue(video)}, {PlayerArgs::episoids, QVariant::fromValue(episodes)}});
        m_player->attachPlaybackListeners();
        m_engine = qobject_cast<FakePlayerEngine *>(m_player->player());
        m_engine->reportDurationMs(durationMs);
    }
    void playTo(qint64 seconds)
    {
        m_engine->reportPositionMs(seconds * 1000);
        QCoreApplication::processEvents();
        QTRY_VERIFY(!m_player->progress().isReporting());
    }
    QVariantList historyOf(const QString &tag)
    {
        const QList<QVariantMap> rows =
            runTask(m_tables->getQuery(DictionaryDataBaseHelper::tblHistory, QStringLiteral("tag"), tag));
        if (rows.isEmpty())
            return {};
        return JsonValue::decode(rows.first().value(QStringLiteral("data")).toString().toUtf8())->toList();
    }

private Q_SLOTS:
    void init()
    {
        KeyValueStore::instance().resetForTest();
        KeyValueStore::instance().initInMemory();
        ControllerRegistry::instance().clear();
        installCoreServices();
        m_clock = std::make_unique<FakeClock>();
        locator().put<PlayerEngineFactory>(std::make_shared<FakeEngineFactory>());
        m_dir = std::make_unique<QTemporaryDir>();
        auto store = std::make_shared<RecordStore>();
        runTask(initRecordDatabase(store, m_dir->path()));
        m_tables = std::make_shared<DictionaryDataBaseHelper>(store);
        locator().put<DictionaryDataBaseHelper>(m_tables);
        m_repository = std::make_shared<ScriptedRepository>();
    }
    void cleanup()
    {
        m_player.reset();
        DotEnv::instance().clear();
        m_clock.reset();
    }

    // The views get at most ten positions a second and end on the newest.
    void viewPositionIsThrottled()
    {
        FakePlayerEngine engine;
        PlayerViewPosition view;
        view.setEngine(&engine);
        QList<qint64> seen;
        connect(&view, &PlayerViewPosition::positionChanged, &view, [&] { seen << view.position(); });
        // 30 engine updates 10 ms apart: 300 ms of playback.
        for (int i = 1; i <= 30; ++i) {
            engine.reportPositionMs(i * 10);
            m_clock->advance(10);
        }
        m_clock->advance(100);
        QCOMPARE(seen, (QList<qint64>{100, 200, 300}));
        // After a quiet spell the next update shows at once.
        m_clock->advance(500);
        engine.reportPositionMs(5000);
        QCOMPARE(view.position(), 5000);
    }

    // Every 30 s of newest sample; a seek back replaces samples in place, so
    // nothing is due until the list grows past the old furthest point.
    void thirtySecondRule()
    {
        openPlayer(title(QStringLiteral("t1"), QStringLiteral("Film")));
        for (qint64 s : {10, 20, 30, 40, 50, 60})
            playTo(s);
        QCOMPARE(m_repository->reported, (QStringList{"t1 30", "t1 60"}));
        for (qint64 s = 70; s <= 600; s += 10)
            playTo(s);
        m_repository->reported.clear();
        for (qint64 s = 100; s <= 620; s += 10)
            playTo(s);
        QCOMPARE(m_repository->reported, QStringList());
        playTo(630);
        QCOMPARE(m_repository->reported, QStringList{"t1 630"});
        // The duration sent is the media's own.
        QCOMPARE(m_repository->durations.last(), std::optional<qint64>(3600));
    }

    // A busy event loop can take the engine's position past a whole second:
    // a tenth second passed by while playing still takes its sample and the
    // report it makes due; one a seek jumps over does not.
    void tenthSecondPassedWhilePlaying_data()
    {
        QTest::addColumn<QList<int>>("positions");
        QTest::addColumn<QStringList>("reported");
        QTest::newRow("landed on") << QList<int>{28, 29, 30} << QStringList{"t1 30"};
        QTest::newRow("one second passed by") << QList<int>{28, 29, 31} << QStringList{"t1 30"};
        QTest::newRow("three seconds passed by") << QList<int>{27, 28, 31} << QStringList{"t1 30"};
        QTest::newRow("sought over") << QList<int>{25, 35, 36} << QStringList();
        QTest::newRow("sought back over") << QList<int>{45, 29, 31} << QStringList{"t1 30"};
    }
    void tenthSecondPassedWhilePlaying()
    {
        QFETCH(QList<int>, positions);
        QFETCH(QStringList, reported);
        openPlayer(title(QStringLiteral("t1"), QStringLiteral("Film")));
        for (const int s : positions)
            playTo(s);
        QCOMPARE(m_repository->reported, reported);
    }

    // The history entry: appended without a timestamp, then updated in place
    // with one; a name with an apostrophe comes back as it was.
    void historyEntry()
    {
        const Video video = title(QStringLiteral("t2"), QStringLiteral("Director's Cut"));
        openPlayer(video, 5400000);
        playTo(30);
        QVariantList entries = historyOf(QStringLiteral("t2"));
        QCOMPARE(entries.size(), 1);
        QVariantMap entry = entries.first().toMap();
        QCOMPARE(entry.value("title").toString(), QStringLiteral("Director's Cut"));
        QCOMPARE(entry.value("vid_time").toLongLong(), 30);
        QCOMPARE(entry.value("vid_duration").toLongLong(), 5400);
        QCOMPARE(entry.value("vid_id").toString(), QStringLiteral("id-t2"));
        QVERIFY(!entry.contains("timestamp"));
        m_clock->advance(30000);
        for (qint64 s : {40, 50, 60})
            playTo(s);
        entries = historyOf(QStringLiteral("t2"));
        QCOMPARE(entries.size(), 1);
        entry = entries.first().toMap();
        QCOMPARE(entry.value("vid_time").toLongLong(), 60);
        QCOMPARE(entry.value("timestamp").toLongLong(), m_clock->nowMs());
        const QList<QVariantMap> rows =
            runTask(m_tables->getQuery(DictionaryDataBaseHelper::tblHistory, QStringLiteral("tag"), QStringLiteral("t2")));
        QVERIFY(rows.first().value("video_detail").toString().contains(QStringLiteral("Director's Cut")));
    }

    // A report that fails: the history still follows, and the report is tried
    // again at the next sample, not at every position event.
    void failedReportKeepsHistoryAndWaitsForTheNextSample()
    {
        m_repository->fail = true;
        openPlayer(title(QStringLiteral("t3"), QStringLiteral("Film")));
        for (qint64 s : {10, 20, 30})
            playTo(s);
        for (int i = 0; i < 20; ++i)
            m_engine->reportPositionMs(30000 + i * 40);
        QCoreApplication::processEvents();
        QCOMPARE(m_repository->reported, QStringList{"t3 30"});
        QCOMPARE(historyOf(QStringLiteral("t3")).first().toMap().value("vid_time").toLongLong(), 30);
        m_repository->fail = false;
        playTo(40);
        QCOMPARE(m_repository->reported, (QStringList{"t3 30", "t3 40"}));
        playTo(50);
        playTo(60);
        QCOMPARE(m_repository->reported.size(), 2);
        playTo(70);
        QCOMPARE(m_repository->reported.last(), QStringLiteral("t3 70"));
    }

    // The page closed while the report is on its way (back pressed just
    // after the mark): the history entry is still written.
    void pageClosedDuringTheReportKeepsTheHistory()
    {
        m_repository->answerAfterMs = 2000;
        openPlayer(title(QStringLiteral("t4"), QStringLiteral("Film")), 5400000);
        for (qint64 s : {10, 20, 30}) {
            m_engine->reportPositionMs(s * 1000);
            QCoreApplication::processEvents();
        }
        m_engine->reportPositionMs(31000);
        QCoreApplication::processEvents();
        QCOMPARE(m_repository->reported, QStringList{"t4 30"});
        m_player.reset();
        m_clock->advance(2000);
        QTRY_COMPARE(historyOf(QStringLiteral("t4")).size(), 1);
        QCOMPARE(historyOf(QStringLiteral("t4")).first().toMap().value("vid_time").toLongLong(), 30);
    }

    // After an episode switch the new episode's samples count from zero.
    void switchStartsTheSamplesAfresh()
    {
        openPlayer(title(QStringLiteral("t4"), QStringLiteral("Series")), 3600000, twoProgressEpisodes());
        for (qint64 s = 10; s <= 600; s += 10)
            playTo(s);
        runTask(m_player->_switchToEpisode(1));
        QVERIFY(m_player->progress().samples().isEmpty());
        m_repository->reported.clear();
        for (qint64 s : {10, 20, 30})
            playTo(s);
        QCOMPARE(m_repository->reported.size(), 1);
        QVERIFY(m_repository->reported.first().endsWith(QLatin1String(" 30")));
    }

    // The previous episode's last position reported once the switch took
    // the next episode, before its stream opened (a busy event loop): it
    // counts for neither, and the next episode's 30 s mark is reported.
    void previousMediasPositionDuringASwitchCountsNothing()
    {
        openPlayer(title(QStringLiteral("t7"), QStringLiteral("Series")), 3600000, twoProgressEpisodes());
        for (qint64 s = 10; s <= 600; s += 10)
            playTo(s);
        m_repository->reported.clear();
        QObject late;
        connect(m_engine, &PlayerEngine::positionChanged, &late, [this, &late](qint64 position) {
            if (position == 0 && m_player->switchingEpisode()) {
                QObject::disconnect(m_engine, &PlayerEngine::positionChanged, &late, nullptr);
                m_engine->reportPositionMs(600000);
            }
        });
        runTask(m_player->_switchToEpisode(1));
        QVERIFY(m_player->progress().samples().isEmpty());
        for (qint64 s : {10, 20, 30})
            playTo(s);
        QCOMPARE(m_repository->reported.size(), 1);
        QVERIFY(m_repository->reported.first().endsWith(QLatin1String(" 30")));
    }

    // A report still on its way when the next episode starts: its answer
    // leaves the new episode's count alone, whose 30 s mark is reported (it
    // took the old episode's mark, and continue-watching kept the old one).
    void reportOnItsWayAcrossASwitchLeavesTheNextEpisodeAlone()
    {
        openPlayer(title(QStringLiteral("t6"), QStringLiteral("Series")), 3600000, twoProgressEpisodes());
        m_repository->answerAfterMs = 2000;
        for (qint64 s : {10, 20, 30}) {
            m_engine->reportPositionMs(s * 1000);
            QCoreApplication::processEvents();
        }
        QVERIFY(m_player->progress().isReporting());
        runTask(m_player->_switchToEpisode(1));
        m_repository->answerAfterMs = 0;
        m_clock->advance(2000);
        QTRY_VERIFY(!m_player->progress().isReporting());
        m_repository->reported.clear();
        for (qint64 s : {10, 20, 30})
            playTo(s);
        QCOMPARE(m_repository->reported.size(), 1);
        QVERIFY(m_repository->reported.first().endsWith(QLatin1String(" 30")));
    }

    // A replay from the end starts the samples afresh, so its progress is
    // reported again; a second press while the first settles does nothing.
    void replayStartsTheSamplesAfresh()
    {
        openPlayer(title(QStringLiteral("t5"), QStringLiteral("Film")), 600000);
        for (qint64 s = 10; s <= 590; s += 10)
            playTo(s);
        m_engine->clearRecords();
        startDetached(m_player->replayFromStart());
        startDetached(m_player->replayFromStart());
        QTRY_COMPARE(m_clock->pendingDelays(), 1);
        QVERIFY(m_player->switchingEpisode());
        QVERIFY(m_player->progress().samples().isEmpty());
        m_clock->advance(PlayerEpisodeSwitch::replaySettleMs);
        QTRY_VERIFY(!m_player->switchingEpisode());
        QCOMPARE(m_engine->calls(), (QStringList{"seek 0", "play"}));
        m_repository->reported.clear();
        for (qint64 s : {10, 20, 30})
            playTo(s);
        QCOMPARE(m_repository->reported, QStringList{"t5 30"});
    }

    // v2: the stored content target with the media's duration; without a
    // target nothing is sent and the answer is still a success.
    void v2Report_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::addColumn<qint64>("duration");
        QTest::addColumn<QList<qint64>>("sent");
        QTest::newRow("known duration") << true << qint64(2400) << QList<qint64>{2400, 630};
        QTest::newRow("unknown duration") << true << qint64(-1) << QList<qint64>{631, 630};
        QTest::newRow("no content id") << false << qint64(2400) << QList<qint64>{};
    }
    void v2Report()
    {
        QFETCH(bool, stored);
        QFETCH(qint64, duration);
        QFETCH(QList<qint64>, sent);
        DotEnv::instance().setValues({{"USE_V2_API", "true"}});
        auto playback = std::make_shared<RecordingPlayback>();
        locator().put<V2PlaybackService>(playback);
        if (stored) {
            runTask(localStoreWrite(V2PlaybackService::contentIdKey, QStringLiteral("ep_7")));
            runTask(localStoreWrite(V2PlaybackService::contentTypeKey, QStringLiteral("episode")));
        }
        VideoDataReporter reporter;
        const QList<QVariantMap> samples = {{{"vid_time", "620"}, {"timestamp", "1"}}, {{"vid_time", "630"}, {"timestamp", "2"}}};
        const HttpResponse answer = runTask(reporter.sendViewStatus(
            {}, QStringLiteral("t"), samples, duration > 0 ? std::optional(duration) : std::nullopt));
        QCOMPARE(answer.statusCode, 200);
        QCOMPARE(answer.data.toMap().value("success").toBool(), true);
        QCOMPARE(playback->progress.isEmpty(), sent.isEmpty());
        if (!sent.isEmpty()) {
            QCOMPARE(playback->progress.first(), sent);
            QCOMPARE(playback->contents.first(), QStringLiteral("episode:ep_7"));
        }
    }

    // The legacy script's parameters, "vedio_tag" as the list's text.
    void legacyViewStatusPath()
    {
        const QString path = VideoDataReporter::viewStatusPath(
            {QStringLiteral("drama"), QStringLiteral("new")}, QStringLiteral("t'1"),
            {{{"vid_time", "10"}, {"timestamp", "5"}}}, QStringLiteral("u-9"), QStringLiteral("42"));
        QVERIFY(path.startsWith(QLatin1String("view.php?")));
        const QUrlQuery query(path.mid(9));
        QCOMPARE(query.queryItemValue("type", QUrl::FullyDecoded), QStringLiteral("video"));
        QCOMPARE(query.queryItemValue("vide_tag", QUrl::FullyDecoded), QStringLiteral("t'1"));
        QCOMPARE(query.queryItemValue("user_tag", QUrl::FullyDecoded), QStringLiteral("u-9"));
        QCOMPARE(query.queryItemValue("view_status", QUrl::FullyDecoded),
                 QStringLiteral("[{\"timestamp\":\"5\",\"vid_time\":\"10\"}]"));
        QCOMPARE(query.queryItemValue("vedio_tag", QUrl::FullyDecoded), QStringLiteral("[drama, new]"));
        QCOMPARE(query.queryItemValue("version", QUrl::FullyDecoded), QStringLiteral("42"));
    }
};

QTEST_MAIN(TestPlayerProgress)
#include "tst_player_progress.moc"
