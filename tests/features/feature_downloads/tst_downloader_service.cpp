/*
 * Starts the downloader service on stored titles and task records, then checks what is left in the
 * store, in the item count and in the messages shown. Tests that need stored titles or tasks put
 * them in before the service starts, because start-up is what reconciles them with the files on
 * disk. Progress reports are passed straight to the service's handler, so those tests need no
 * transfer. The locator, controller registry and router are shared by the whole process, so they
 * are filled before a test and emptied after it.
 */
#include "app/core/data/records/dictionary_database_helper.h"
#include "app/core/data/records/table_models.h"
#include "app/core/services/seams_home.h"
#include "app/features/feature_downloads/data/downloader_service.h"
#include "tests/features/feature_downloads/download_fixture.h"
#include "tests/support/run_task.h"
#include "tests/support/temp_key_value_store.h"
#include "toolkit/controller_registry.h"
#include "toolkit/overlay_host.h"
#include "toolkit/router.h"
#include "toolkit/service_registry.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

using namespace DownloadTest;

namespace {
// Takes the place of the home page's reload seam and only counts, so a test can tell one reload
// from none or several.
class CountingHomeReload : public HomeLocalListsReload
{
public:
    int calls = 0;
    void headerloader() override { ++calls; }
};

// The title is optional because a title record without one is a case of its own: the completion
// message then has to name the file.
Video film(const QString &id, std::optional<QString> title)
{
    Video video;
    video.id = id;
    video.type = QStringLiteral("video");
    video.title = std::move(title);
    return video;
}
} // namespace

// The downloader service's start (import, clean-up, the old table) and its
// handling of the engine's reports, on a store of its own.
class TestDownloaderService : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempKeyValueStore> kv;
    std::unique_ptr<Fixture> f;
    std::shared_ptr<OverlayHost> overlay;
    Box<Video> videos;

    // The count is kept as text. Text that is not a number reads as 0, which no test here expects,
    // so a damaged value fails the comparison.
    int downloadedItems() const { return KeyValueStore::instance().read("downloaded_item").toString().toInt(); }
    QString snack(const char *key) const { return overlay->snackProperties().value(key).toString(); }

    // Returns only once the initialized() task has run, so the caller sees the finished clean-up.
    // The caller owns the service, which therefore goes at the end of the test body, before
    // cleanup() takes the stores away.
    std::unique_ptr<DownloaderService> startService()
    {
        auto service = std::make_unique<DownloaderService>();
        service->start();
        runTask(service->initialized());
        return service;
    }

private slots:
    void init()
    {
        kv = std::make_unique<TempKeyValueStore>();
        // Starting at 3 tells the outcomes apart: 3 means nothing was given back, 2 means one
        // place was, and 1 would mean the same download was given back twice.
        KeyValueStore::instance().write("downloaded_item", "3");
        f = std::make_unique<Fixture>();
        registerRecordAdapters(*f->store);
        videos = f->store->openTypedBox<Video>(RecordBoxes::downloadedVideos);
        locator().put<RecordStore>(f->store);
        overlay = std::make_shared<OverlayHost>();
        locator().put<OverlayHost>(overlay);
        Router::instance().resetForTest();
        Router::instance().push("DownloadsTest", "DownloadsTest");
    }

    void cleanup()
    {
        // Controllers go first, while the locator and the stores still exist, since a test may
        // have registered a service that works on them. The key-value store goes last.
        ControllerRegistry::instance().clear();
        locator().reset();
        Router::instance().resetForTest();
        f.reset();
        kv.reset();
    }

    // Two titles have no task record. 101 has a matching file and gets a complete record made for
    // it; 102 has no file, so its title is removed.
    void importsTitlesWithoutRecords()
    {
        const Video kept = film("101", QStringLiteral("My Film"));
        videos.put(101, kept);
        // The file is found through the title: "My Film" has its space as an underscore in the
        // name, followed by a suffix. Its five bytes become both the downloaded and the total
        // size.
        writeFile(f->folder() + "/My_Film_abcde.mp4", "12345");
        videos.put(102, film("102", QStringLiteral("Gone")));

        auto service = startService();
        DownloadInfo *info = service->download("101");
        QVERIFY(info);
        QCOMPARE(info->status(), DownloadTaskStatus::complete);
        QCOMPARE(info->downloadedBytes(), 5.0);
        QCOMPARE(info->totalBytes(), 5.0);
        const DownloadTaskRecord stored = *f->stored("101");
        QCOMPARE(stored.downloadedBytes, 5);
        QCOMPARE(stored.totalBytes, std::optional<qint64>(5));
        QCOMPARE(stored.filePath, std::optional<QString>(f->folder() + "/My_Film_abcde.mp4"));
        QVERIFY(!videos.get(102));
        QVERIFY(!service->download("102"));
        // Neither making a record for 101 nor removing the title of 102 changes the count.
        QCOMPARE(downloadedItems(), 3);
    }

    // Dropping the download gives a free user one place back, 3 - 1 = 2, while a premium user's
    // count stays at 3.
    void dropsFinishedDownloadsWithoutAFile_data()
    {
        QTest::addColumn<QString>("userStatus");
        QTest::addColumn<int>("itemsLeft");
        QTest::newRow("free user") << "free_user" << 2;
        QTest::newRow("premium user") << "premium" << 3;
    }

    void dropsFinishedDownloadsWithoutAFile()
    {
        QFETCH(QString, userStatus);
        QFETCH(int, itemsLeft);
        KeyValueStore::instance().write("user_status", userStatus);
        // Written for both rows, so user_status is the only difference between them. The far date
        // keeps the premium row from counting as run out.
        KeyValueStore::instance().write("time_out_premium", "2999-01-01T00:00:00Z");
        videos.put(103, film("103", QStringLiteral("T")));
        DownloadTaskRecord record = task("103", fileUrl(), DownloadTaskStatus::complete, 10);
        record.filePath = f->folder() + "/missing.mp4";
        f->seed(record);
        Box<DownloadedModel> table(f->store->openBox(DictionaryDataBaseHelper::tblDownloaded));

        auto service = startService();
        QVERIFY(!service->download("103"));
        QVERIFY(!f->stored("103"));
        QVERIFY(!videos.get(103));
        // Given back once, though both the engine and the service drop it.
        QCOMPARE(downloadedItems(), itemsLeft);
    }

    // A finished download whose file goes while the app runs is not offered
    // to the title page as one.
    void lookupLeavesOutAFinishedDownloadWithoutItsFile()
    {
        videos.put(107, film("107", QStringLiteral("Kept")));
        DownloadTaskRecord record = task("107", fileUrl(), DownloadTaskStatus::complete, 4);
        record.filePath = f->pathOf(record);
        writeFile(*record.filePath, "done");
        f->seed(record);
        // The lookup below is handed no service, so this test registers one through the setup
        // instead of owning it through startService().
        DownloaderServiceSetup().put();
        auto *service = ControllerRegistry::instance().find<DownloaderService>();
        QVERIFY(service);
        runTask(service->initialized());

        DownloaderEntryLookup lookup;
        QCOMPARE(lookup.downloadEntry("107"), service->download("107"));
        QVERIFY(lookup.downloadEntry("107"));
        QVERIFY(!lookup.downloadEntry("999"));
        QFile::remove(*record.filePath);
        // The lookup notices the missing file at once, without a restart. The service itself still
        // holds the entry, which start-up would drop.
        QVERIFY(!lookup.downloadEntry("107"));
        QVERIFY(service->download("107"));
    }

    // The opposite case to a missing file: the file exists but no title belongs to it, so start-up
    // removes the file along with the record.
    void dropsFinishedDownloadsWithoutATitle()
    {
        DownloadTaskRecord record = task("106", fileUrl(), DownloadTaskStatus::complete, 4);
        record.filePath = f->pathOf(record);
        writeFile(*record.filePath, "done");
        f->seed(record);

        auto service = startService();
        QVERIFY(!service->download("106"));
        QVERIFY(!QFileInfo::exists(*record.filePath));
        // A finished download gives its place in the count back.
        QCOMPARE(downloadedItems(), 2);
    }

    void emptyFailedTaskIsDroppedOnce()
    {
        videos.put(104, film("104", QStringLiteral("Empty")));
        // Seeded as paused, so that start-up keeps the entry without starting a transfer whose own
        // reports could mix with the one sent below.
        f->seed(task("104", fileUrl(), DownloadTaskStatus::paused));
        auto service = startService();
        QVERIFY(service->download("104"));

        DownloadProgressUpdate failed;
        failed.status = DownloadTaskStatus::failed;
        service->_handleProgressUpdate("104", failed);
        // The entry goes some time after the handler returns, so this polls while events run. The
        // checks below rely on that removal having happened.
        QTRY_VERIFY(!service->download("104"));
        QCOMPARE(downloadedItems(), 2);
        QCOMPARE(snack("title"), QStringLiteral("خطا"));
        QCOMPARE(snack("message"), QStringLiteral("دانلود Empty با خطا مواجه شد."));
        QVERIFY(!f->stored("104"));
    }

    void reportsForUnknownTasksAreIgnored()
    {
        auto service = startService();
        // Created after start-up, so signals sent while the service initialized are not counted.
        QSignalSpy changed(service.get(), &DownloaderService::downloadsChanged);
        DownloadProgressUpdate done;
        done.status = DownloadTaskStatus::complete;
        service->_handleProgressUpdate("999", done);
        QVERIFY(service->downloads().isEmpty());
        QCOMPARE(changed.count(), 0);
        QVERIFY(overlay->snackProperties().isEmpty());
    }

    void completionNamesTheFileAndReloadsHome()
    {
        auto home = std::make_shared<CountingHomeReload>();
        locator().put<HomeLocalListsReload>(home);
        // With no title, the message falls back to the last part of the reported path,
        // 105_abcde.mp4.
        videos.put(105, film("105", std::nullopt));
        f->seed(task("105", fileUrl(), DownloadTaskStatus::paused));
        auto service = startService();

        DownloadProgressUpdate done;
        done.status = DownloadTaskStatus::complete;
        done.progress = 1;
        done.downloadedBytes = 10;
        done.totalBytes = 10;
        done.filePath = f->folder() + "/105_abcde.mp4";
        service->_handleProgressUpdate("105", done);
        DownloadInfo *info = service->download("105");
        QCOMPARE(info->status(), DownloadTaskStatus::complete);
        // The path is taken from the report as it stands; this test writes no file there.
        QCOMPARE(info->filePath(), done.filePath);
        QCOMPARE(snack("title"), QStringLiteral("موفق"));
        QCOMPARE(snack("message"), QStringLiteral("دانلود 105_abcde.mp4 با موفقیت تمام شد."));
        QCOMPARE(home->calls, 1);
    }

    void clearsTheOldDownloadTable()
    {
        Box<DownloadedModel> table(f->store->openBox(DictionaryDataBaseHelper::tblDownloaded));
        // One row is put in first, so that the zero below shows a clearing and not a table that
        // was empty anyway.
        table.add(DownloadedModel("{}", "t1", "done", "/x", "0", "7"));
        auto service = startService();
        QCOMPARE(table.raw().count(), 0);
    }

    void setupWithoutTheRecordStoreLeavesNoService()
    {
        // Undoes what init() registered. Without a RecordStore in the locator, put() must leave
        // the registry empty rather than register a service that has no store.
        locator().reset();
        ControllerRegistry::instance().clear();
        DownloaderServiceSetup().put();
        QVERIFY(!ControllerRegistry::instance().find<DownloaderService>());
    }
};

QTEST_MAIN(TestDownloaderService)
#include "tst_downloader_service.moc"
