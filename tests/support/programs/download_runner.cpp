// Starts the record store and the downloader as the app's start does, and
// prints what becomes of one task:
//
//   download_runner <store folder> <task id>
//
//   entry <status> <bytes>   the task's entry once the downloader has
//                            started ("entry none" without one)
//   bytes <n>                the entry's downloaded bytes moved on
//   status <name> <bytes>    its status changed (with the bytes of the
//                            same report)
//
// It ends once the task has ended (complete, failed, canceled), or right
// after the "entry" line when the task is not running. Files go under
// LUNAVEO_DOCUMENTS_DIR. A test may kill it at any moment.

#include "app/core/data/records/init_record_database.h"
#include "app/features/feature_downloads/data/downloader_service.h"
#include "platform/key_value_store.h"
#include "tests/support/run_task.h"
#include "toolkit/controller_registry.h"
#include "toolkit/service_registry.h"

#include <QCoreApplication>

#include <cstdio>

namespace {
void say(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

bool ended(DownloadTaskStatus status)
{
    return status == DownloadTaskStatus::complete || status == DownloadTaskStatus::failed
           || status == DownloadTaskStatus::canceled;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: download_runner <store folder> <task id>\n");
        return 2;
    }
    const QString taskId = QString::fromLocal8Bit(argv[2]);
    int result = 0;
    try {
        KeyValueStore::instance().initInMemory();
        auto store = std::make_shared<RecordStore>();
        locator().put<RecordStore>(store);
        runTask(initRecordDatabase(store, QString::fromLocal8Bit(argv[1])));
        DownloaderServiceSetup().put();
        DownloaderService *service = ControllerRegistry::instance().find<DownloaderService>();
        if (!service)
            throw std::runtime_error("the downloader did not start");
        runTask(service->initialized());

        DownloadInfo *info = service->download(taskId);
        if (!info) {
            say(QStringLiteral("entry none"));
        } else {
            say(QStringLiteral("entry %1 %2").arg(info->statusName()).arg(qint64(info->downloadedBytes())));
            if (info->status() == DownloadTaskStatus::running || info->status() == DownloadTaskStatus::enqueued) {
                QObject::connect(info, &DownloadInfo::downloadedBytesChanged, &app,
                                 [info] { say(QStringLiteral("bytes %1").arg(qint64(info->downloadedBytes()))); });
                // Queued: the line shows the entry once the whole report is in.
                QObject::connect(info, &DownloadInfo::statusChanged, &app, [info, &app] {
                    say(QStringLiteral("status %1 %2").arg(info->statusName()).arg(qint64(info->downloadedBytes())));
                    if (ended(info->status()))
                        app.quit();
                }, Qt::QueuedConnection);
                result = app.exec();
            }
        }
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        result = 1;
    }
    // The downloader and its engine go before the application object.
    ControllerRegistry::instance().clear();
    locator().reset();
    return result;
}
