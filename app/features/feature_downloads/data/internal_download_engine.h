#pragma once

#include "app/features/feature_downloads/data/download_task_record.h"
#include "platform/http_client.h"
#include "toolkit/async.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class RecordBox;
class RecordStore;
class DownloadEtaEstimator;
struct Video;

// What the engine tells its listener about one task.
struct DownloadProgressUpdate
{
    DownloadTaskStatus status = DownloadTaskStatus::notFound;
    double progress = 0;
    qint64 downloadedBytes = 0;
    std::optional<qint64> totalBytes;
    // Bytes per second.
    double speed = 0;
    // Remaining time in whole seconds.
    std::optional<qint64> eta;
    std::optional<QString> filePath;

    // Sent when a task and its files are gone.
    static DownloadProgressUpdate canceled();
};

// Downloads title files into "Lunaveo/Downloads" under the documents folder,
// resuming interrupted transfers into a ".part" file with range requests, and
// keeps one task record per download in the box "download_tasks" so tasks
// outlive the app. Tasks enter the queue only from the store at start: an
// `enqueued` task runs, one that was `running` when the app stopped becomes
// `paused` and stays so. At most two transfers run at once. Everything runs
// on the one event loop.
class InternalDownloadEngine
{
public:
    using OnProgress = std::function<void(const QString &taskId, const DownloadProgressUpdate &update)>;

    static constexpr int maxActiveJobs = 2;
    static constexpr qint64 saveIntervalMs = 1000;
    static constexpr qint64 tickIntervalMs = 1000;

    InternalDownloadEngine(std::shared_ptr<RecordStore> store, OnProgress onProgress);
    ~InternalDownloadEngine();
    InternalDownloadEngine(const InternalDownloadEngine &) = delete;
    InternalDownloadEngine &operator=(const InternalDownloadEngine &) = delete;

    // Runs the initialisation once; concurrent callers share the run and a
    // failed run is tried again by the next call.
    QCoro::Task<> ensureInitialized();

    QCoro::Task<QList<DownloadTaskRecord>> listRecords();
    QCoro::Task<std::optional<DownloadTaskRecord>> loadRecord(QString taskId);
    QCoro::Task<> saveRecord(DownloadTaskRecord record);
    QCoro::Task<> deleteRecord(QString taskId);
    QString pathFor(const QString &fileName);
    // Stops and forgets a task and deletes its files.
    QCoro::Task<> cancel(QString taskId);
    static QString buildDownloadFileName(const Video &video);

    // The download folder: LUNAVEO_DOCUMENTS_DIR, else the platform's
    // documents folder, followed by "/Lunaveo/Downloads".
    static QString downloadFolder();

    int activeJobCount() const { return int(m_activeJobs.size()); }

private:
    struct ActiveJob;

    QCoro::Task<> initialize();
    void pumpQueue();
    QCoro::Task<> transfer(DownloadTaskRecord record);
    QCoro::Task<> runTransfer(std::shared_ptr<ActiveJob> job, DownloadTaskRecord record);
    QCoro::Task<std::optional<qint64>> probeSize(QString url, HttpCancelToken cancelToken);
    QCoro::Task<> tickJob(std::shared_ptr<ActiveJob> job);
    void report(const DownloadTaskRecord &record, DownloadEtaEstimator *estimator = nullptr,
                const std::optional<QString> &path = std::nullopt);
    // Saves and reports, unless the task has been cancelled meanwhile.
    void saveAndReport(const std::shared_ptr<ActiveJob> &job, const DownloadTaskRecord &record,
                       DownloadEtaEstimator *estimator = nullptr);
    std::shared_ptr<RecordBox> recordsBox();
    void writeRecord(const DownloadTaskRecord &record);
    std::optional<DownloadTaskRecord> readRecord(const QString &taskId);
    void removeRecord(const QString &taskId);

    std::shared_ptr<RecordStore> m_store;
    OnProgress onProgress;
    HttpClient m_http;
    std::shared_ptr<RecordBox> _recordsBox;
    QString m_folder;
    QHash<QString, std::shared_ptr<ActiveJob>> m_activeJobs;
    QList<QString> m_queue;
    bool m_initialized = false;
    SharedTask<> m_initializing;
    // Coroutines still under way check it after each wait: the engine may be
    // gone by then.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
