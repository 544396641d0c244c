#include "app/core/data/records/dictionary_database_helper.h"
#include "app/features/feature_downloads/data/downloader_service.h"
#include "app/features/feature_home/presentation/home_page_controller.h"
#include "tests/features/feature_downloads/download_fixture.h"
#include "tests/support/run_task.h"
#include "tests/support/temp_key_value_store.h"
#include "tests/support/test_services.h"
#include "toolkit/controller_registry.h"
#include "toolkit/overlay_host.h"
#include "toolkit/router.h"
#include "toolkit/service_registry.h"
#include "test_paths.h"

#include <QAbstractItemModel>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

using namespace DownloadTest;

namespace {
// The helper program that starts the record store and the downloader in a
// process of its own.
QString downloadRunner() { return QStringLiteral(LUNAVEO_TEST_PROGRAMS_DIR "/download_runner"); }

// The runner's next line; empty when it ended or said nothing for a minute
// (a guard against a hang, not a timing).
QString runnerLine(QProcess &runner)
{
    while (!runner.canReadLine()) {
        if (!runner.waitForReadyRead(60000))
            return QString();
    }
    return QString::fromUtf8(runner.readLine()).trimmed();
}

// The runner's first line that starts with `prefix`, skipping the others.
QString runnerLineStarting(QProcess &runner, const QString &prefix)
{
    QString line;
    do {
        line = runnerLine(runner);
    } while (!line.isEmpty() && !line.startsWith(prefix));
    return line;
}

const qint64 kThrottledSize = 400000;

QString throttledUrl() { return fileUrl(QStringLiteral("size=400000&rate=100000"), QStringLiteral("resumed.mp4")); }
} // namespace

// The record store and the downloader as the app starts them: a task left
// waiting resumes its partial file, in a process of its own and in this one
// (where the user hears of it), and a process killed in mid-transfer leaves
// the task paused for the next start.
class TestDownloadEndToEnd : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<TempKeyValueStore> kv;

    QString home() const { return dir->path() + QStringLiteral("/records"); }
    QString partPath() const
    {
        return dir->path() + QStringLiteral("/documents/Lunaveo/Downloads/61_abcde.mp4.part");
    }
    QString finalPath() const { return dir->path() + QStringLiteral("/documents/Lunaveo/Downloads/61_abcde.mp4"); }

    // A store on disk holding one waiting task, whose partial file has the
    // first `partialBytes` bytes.
    void seedWaitingTask(qint64 partialBytes)
    {
        auto store = std::make_shared<RecordStore>();
        runTask(initRecordDatabase(store, home()));
        const DownloadTaskRecord record = task("61", throttledUrl(), DownloadTaskStatus::enqueued, kThrottledSize);
        store->openBox(RecordBoxes::downloadTasks)->put(61, RecordValue::text(QString::fromUtf8(record.toJson())));
        Video video;
        video.id = QStringLiteral("61");
        video.type = QStringLiteral("video");
        video.title = QStringLiteral("باغ انار");
        store->openTypedBox<Video>(RecordBoxes::downloadedVideos).put(61, video);
        if (partialBytes > 0)
            writeFile(partPath(), servedBytes(0, partialBytes));
    }

    std::optional<DownloadTaskRecord> storedTask()
    {
        auto store = std::make_shared<RecordStore>();
        runTask(initRecordDatabase(store, home()));
        const auto value = store->openBox(RecordBoxes::downloadTasks)->get(61);
        return value ? std::optional<DownloadTaskRecord>(DownloadTaskRecord::fromJson(value->toText().toUtf8()))
                     : std::nullopt;
    }

    QStringList runnerRequests() { return rangesOf(fileRequests(QStringLiteral("resumed.mp4"))); }

private slots:
    void initTestCase() { QVERIFY2(QFile::exists(downloadRunner()), "the helper programs are built"); }

    void init()
    {
        Sandbox::instance().reset();
        dir = std::make_unique<QTemporaryDir>();
        kv = std::make_unique<TempKeyValueStore>();
        qputenv("LUNAVEO_DOCUMENTS_DIR", (dir->path() + QStringLiteral("/documents")).toUtf8());
    }

    void cleanup()
    {
        ControllerRegistry::instance().clear();
        locator().reset();
        Router::instance().resetForTest();
        qunsetenv("LUNAVEO_DOCUMENTS_DIR");
        kv.reset();
        dir.reset();
    }

    void resumesInAProcessOfItsOwn()
    {
        seedWaitingTask(1000);
        QProcess runner;
        runner.start(downloadRunner(), {home(), QStringLiteral("61")});
        QCOMPARE(runnerLine(runner), QStringLiteral("entry running 0"));
        QCOMPARE(runnerLineStarting(runner, QStringLiteral("status")),
                 QStringLiteral("status complete %1").arg(kThrottledSize));
        QVERIFY(runner.waitForFinished(60000));
        QCOMPARE(runner.exitCode(), 0);

        QCOMPARE(runnerRequests(), QStringList{"GET bytes=1000-"});
        QVERIFY(readFile(finalPath()) == servedBytes(0, kThrottledSize));
        QVERIFY(!QFileInfo::exists(partPath()));
        const DownloadTaskRecord stored = *storedTask();
        QCOMPARE(stored.status, DownloadTaskStatus::complete);
        QCOMPARE(stored.downloadedBytes, kThrottledSize);
        QCOMPARE(stored.filePath, std::optional<QString>(finalPath()));
    }

    // The same run in this process, over a screen, with the home page's
    // controller: the user hears of the end and the home page reads its
    // local lists again.
    void resumesHereAndTellsTheUser()
    {
        seedWaitingTask(1000);
        // The app's registrations, the home's seams among them, over this
        // test's store and screen.
        installCoreServices();
        auto store = std::make_shared<RecordStore>();
        runTask(initRecordDatabase(store, home()));
        locator().put<RecordStore>(store);
        auto overlay = std::make_shared<OverlayHost>();
        locator().put<OverlayHost>(overlay);
        auto tables = std::make_shared<DictionaryDataBaseHelper>(store);
        runTask(tables->initBoxes());
        auto *homePage = new HomePageController(nullptr, tables);
        ControllerRegistry::instance().put<HomePageController>(homePage, true);
        // A title watched meanwhile, which only a reload shows.
        QVERIFY(runTask(tables->addHistory(QStringLiteral("golnar"), QStringLiteral("{}"), QStringLiteral("10"))));
        QCOMPARE(homePage->historyRowsListModel()->rowCount(), 0);
        Router::instance().resetForTest();
        Router::instance().push("DownloadsTest", "DownloadsTest");

        findSeam<DownloaderSetup>()->put();
        auto *service = ControllerRegistry::instance().find<DownloaderService>();
        QVERIFY(service);
        runTask(service->initialized());
        DownloadInfo *info = service->download("61");
        QVERIFY(info);
        QSignalSpy statuses(info, &DownloadInfo::statusChanged);
        while (!(info->status() == DownloadTaskStatus::complete || info->status() == DownloadTaskStatus::failed))
            QVERIFY(statuses.wait(60000));

        QCOMPARE(info->status(), DownloadTaskStatus::complete);
        QCOMPARE(runnerRequests(), QStringList{"GET bytes=1000-"});
        QVERIFY(readFile(finalPath()) == servedBytes(0, kThrottledSize));
        const QVariantMap snack = overlay->snackProperties();
        QCOMPARE(snack.value("title").toString(), QStringLiteral("موفق"));
        QCOMPARE(snack.value("message").toString(), QStringLiteral("دانلود باغ انار با موفقیت تمام شد."));
        QTRY_COMPARE(homePage->historyRowsListModel()->rowCount(), 1);
    }

    void killedInMidTransferIsPausedNextStart()
    {
        seedWaitingTask(0);
        QProcess runner;
        runner.start(downloadRunner(), {home(), QStringLiteral("61")});
        QCOMPARE(runnerLine(runner), QStringLiteral("entry running 0"));
        // The first save in mid-body.
        const QString line = runnerLineStarting(runner, QStringLiteral("bytes"));
        QVERIFY2(line.startsWith(QLatin1String("bytes")), qPrintable(line));
        runner.kill();
        QVERIFY(runner.waitForFinished(10000));
        const qint64 partial = QFileInfo(partPath()).size();
        QVERIFY(partial > 0 && partial < kThrottledSize);
        QCOMPARE(storedTask()->status, DownloadTaskStatus::running);
        const int requestsBefore = runnerRequests().size();

        QProcess next;
        next.start(downloadRunner(), {home(), QStringLiteral("61")});
        QVERIFY(runnerLine(next).startsWith(QLatin1String("entry paused ")));
        QVERIFY(next.waitForFinished(60000));
        QCOMPARE(next.exitCode(), 0);
        QCOMPARE(storedTask()->status, DownloadTaskStatus::paused);
        QCOMPARE(runnerRequests().size(), requestsBefore);
        QCOMPARE(QFileInfo(partPath()).size(), partial);
        QVERIFY(!QFileInfo::exists(finalPath()));
    }
};

QTEST_MAIN(TestDownloadEndToEnd)
#include "tst_it_download_end_to_end.moc"
