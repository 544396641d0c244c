// One 256 MiB download from the sandbox over loopback, through the download
// engine as the downloader runs it (a task left waiting in the store):
//
//   bench_download
//
// It starts a sandbox of its own and writes into a temporary documents
// folder. Figures, each next to its goal:
//   - resident memory growth at the peak, from before the transfer (the body
//     goes to disk chunk by chunk): under 32 MiB;
//   - throughput: at least 100 MiB/s (on a 2-core machine);
//   - record writes per second of transfer: at most one.

#include "app/core/data/records/init_record_database.h"
#include "app/features/feature_downloads/data/internal_download_engine.h"
#include "bench/support/resident_memory.h"
#include "bench/support/sandbox_process.h"
#include "platform/record_store.h"
#include "toolkit/async.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {
constexpr qint64 kFileBytes = 256LL * 1024 * 1024;
constexpr double kGrowthGoalMiB = 32;
constexpr double kSpeedGoalMiBs = 100;
constexpr double kWritesPerSecondGoal = 1;
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ScopedSandbox sandbox;
    if (!sandbox.base())
        return 2;
    qputenv("LUNAVEO_DOCUMENTS_DIR", sandbox.filePath(QStringLiteral("documents")).toUtf8());

    auto store = std::make_shared<RecordStore>();
    store->init(QString());
    DownloadTaskRecord record;
    record.taskId = QStringLiteral("1");
    record.url = *sandbox.base() + QStringLiteral("/downloads/files/bench.mp4?size=%1").arg(kFileBytes);
    record.filename = QStringLiteral("bench_abcde.mp4");
    record.status = DownloadTaskStatus::enqueued;
    store->openBox(RecordBoxes::downloadTasks)->put(1, RecordValue::text(QString::fromUtf8(record.toJson())));

    // Every save during the body is followed by one report with new bytes;
    // the 1 s ticks repeat the last saved bytes.
    int bodySaves = 0;
    qint64 lastBytes = 0;
    bool ended = false;
    bool complete = false;
    QEventLoop loop;
    InternalDownloadEngine engine(store, [&](const QString &, const DownloadProgressUpdate &update) {
        if (update.status == DownloadTaskStatus::running && update.downloadedBytes != lastBytes) {
            ++bodySaves;
            lastBytes = update.downloadedBytes;
        }
        if (update.status == DownloadTaskStatus::complete || update.status == DownloadTaskStatus::failed) {
            ended = true;
            complete = update.status == DownloadTaskStatus::complete;
            loop.quit();
        }
    });

    const qint64 beforeKiB = ownStatusKiB("VmRSS");
    resetOwnPeak();
    QElapsedTimer timer;
    timer.start();
    startDetached(engine.ensureInitialized(), QStringLiteral("ensureInitialized"));
    if (!ended)
        loop.exec();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    const double growthMiB = double(ownStatusKiB("VmHWM") - beforeKiB) / 1024.0;

    const QString path = engine.pathFor(record.filename);
    const bool whole = complete && QFileInfo(path).size() == kFileBytes;
    const double speed = double(kFileBytes) / (1024.0 * 1024.0) / seconds;
    const double writesPerSecond = double(bodySaves) / seconds;
    QFile::remove(path);

    const bool growthMet = growthMiB < kGrowthGoalMiB;
    const bool speedMet = speed >= kSpeedGoalMiBs;
    const bool writesMet = writesPerSecond <= kWritesPerSecondGoal;
    std::printf("256 MiB download: %s in %.2f s\n", whole ? "complete" : "NOT COMPLETE", seconds);
    std::printf("resident memory growth at the peak: %.1f MiB (goal < %.0f MiB) %s\n", growthMiB, kGrowthGoalMiB,
                growthMet ? "ok" : "MISSED");
    std::printf("throughput: %.0f MiB/s (goal >= %.0f MiB/s) %s\n", speed, kSpeedGoalMiBs, speedMet ? "ok" : "MISSED");
    std::printf("record writes in the body: %d, %.2f a second (goal <= %.0f) %s\n", bodySaves, writesPerSecond,
                kWritesPerSecondGoal, writesMet ? "ok" : "MISSED");
    return whole && growthMet && speedMet && writesMet ? 0 : 1;
}
