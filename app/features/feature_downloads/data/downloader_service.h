#pragma once

#include "app/core/models/video.h"
#include "app/core/services/seams_startup.h"
#include "app/core/services/seams_title.h"
#include "app/features/feature_downloads/data/internal_download_engine.h"
#include "platform/record_store.h"

#include <QHash>
#include <QSet>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

// One download as the screens see it. The first three fields are fixed; the
// rest are observable one by one.
class DownloadInfo : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString taskId READ taskId CONSTANT)
    Q_PROPERTY(QString filename READ filename CONSTANT)
    Q_PROPERTY(QString status READ statusName NOTIFY statusChanged)
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(QString filePath READ filePathText NOTIFY filePathChanged)
    Q_PROPERTY(double totalBytes READ totalBytes NOTIFY totalBytesChanged)
    Q_PROPERTY(double downloadedBytes READ downloadedBytes NOTIFY downloadedBytesChanged)
    Q_PROPERTY(double speed READ speed NOTIFY speedChanged)
    Q_PROPERTY(qint64 eta READ eta NOTIFY etaChanged)

public:
    DownloadInfo(QString taskId, QString filename, std::optional<Video> video, QObject *parent = nullptr);

    QString taskId() const { return m_taskId; }
    QString filename() const { return m_filename; }
    const std::optional<Video> &video() const { return m_video; }

    DownloadTaskStatus status() const { return m_status; }
    QString statusName() const { return downloadTaskStatusName(m_status); }
    double progress() const { return m_progress; }
    std::optional<QString> filePath() const { return m_filePath; }
    QString filePathText() const { return m_filePath.value_or(QString()); }
    double totalBytes() const { return m_totalBytes; }
    double downloadedBytes() const { return m_downloadedBytes; }
    double speed() const { return m_speed; }
    // Remaining seconds; 0 when none.
    qint64 eta() const { return m_eta; }

    void setStatus(DownloadTaskStatus value);
    void setProgress(double value);
    void setFilePath(std::optional<QString> value);
    void setTotalBytes(double value);
    void setDownloadedBytes(double value);
    void setSpeed(double value);
    void setEta(qint64 value);

    // The title text of the video, else the file name.
    QString displayName() const;

signals:
    void statusChanged();
    void progressChanged();
    void filePathChanged();
    void totalBytesChanged();
    void downloadedBytesChanged();
    void speedChanged();
    void etaChanged();

private:
    QString m_taskId;
    QString m_filename;
    std::optional<Video> m_video;
    DownloadTaskStatus m_status = DownloadTaskStatus::notFound;
    double m_progress = 0;
    std::optional<QString> m_filePath;
    double m_totalBytes = 0;
    double m_downloadedBytes = 0;
    double m_speed = 0;
    qint64 m_eta = 0;
};

// The notification of a download's state. Desktop builds show none.
namespace DownloadNotificationService {
inline void update(bool /*terminal*/) {}
}

// The app-wide facade over the download engine: restores what is known about
// downloads at start (task records, titles downloaded before task records
// existed, the old download table), keeps one DownloadInfo per task, applies
// the engine's reports to it, tells the user when a download ends, and
// removes downloads with their files and rows. Nothing on this platform
// starts a download; the title page only looks up its title's entry.
class DownloaderService : public QObject
{
    Q_OBJECT

public:
    DownloaderService();
    ~DownloaderService() override;

    // Takes the open box "downloaded_videos" of the registered record store,
    // creates the engine and starts `_initialize` in the background. Throws
    // when the box is not open (the record store did not start).
    void start();

    // Task id to entry; entries are owned by the service.
    const QHash<QString, DownloadInfo *> &downloads() const { return m_downloads; }
    DownloadInfo *download(const QString &taskId) const { return m_downloads.value(taskId); }

    QCoro::Task<> removeDownload(QString taskId);
    void _handleProgressUpdate(const QString &taskId, const DownloadProgressUpdate &update);

    // The background start; awaitable for tests.
    QCoro::Task<> initialized() const;

signals:
    void downloadsChanged();

private:
    QCoro::Task<> _initialize();
    void addEntry(const DownloadTaskRecord &record, std::optional<Video> video);
    void clearOldDownloadTable();
    void deleteOldDownloadRows(const QString &taskId);
    // Cancels the task, drops its entry, title and old rows, and gives its
    // place in the count back when it had finished.
    QCoro::Task<> forgetDownload(QString taskId, bool wasComplete);
    std::optional<Video> storedVideo(const QString &taskId);

    std::shared_ptr<RecordStore> m_store;
    Box<Video> _videoBox;
    std::unique_ptr<InternalDownloadEngine> _engine;
    QHash<QString, DownloadInfo *> m_downloads;
    SharedTask<> m_initializing;
    bool m_entriesLoaded = false;
    QSet<QString> m_droppedBeforeLoad;
};

// The registry set-up's last step: builds the service and puts it in the
// controller registry; the title page's lookup seam comes with it.
class DownloaderServiceSetup : public DownloaderSetup
{
public:
    void put() override;
};

class DownloaderEntryLookup : public DownloadEntryLookup
{
public:
    QObject *downloadEntry(const QString &taskId) const override;
};

// The downloads row of the service registry.
void registerDownloadsRow(ServiceRegistry &registry);
