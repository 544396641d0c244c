/*
 * Mirrors the engine's stored tasks as observable entries in `m_downloads`, one for each task id.
 * `start` comes first: it opens the title box, builds the engine with a callback into
 * `_handleProgressUpdate`, and launches `_initialize`, which fills the map from the task records
 * and then from titles that have none. After that, engine reports change existing entries and
 * never create one. Removal goes through `forgetDownload`, which lets the engine cancel before the
 * entry, the title and the old rows go. The coroutines here that touch members after a wait test a
 * QPointer to the service first.
 */
#include "app/features/feature_downloads/data/downloader_service.h"

#include "app/core/data/records/dictionary_database_helper.h"
#include "app/core/data/records/init_record_database.h"
#include "app/core/data/records/table_models.h"
#include "app/core/services/user_info_service.h"
#include "app/core/services/seams_home.h"
#include "app/core/widgets/my_snack_bar.h"
#include "platform/debug_log.h"
#include "toolkit/controller_registry.h"
#include "toolkit/service_registry.h"

#include <QFileInfo>

DownloadInfo::DownloadInfo(QString taskId, QString filename, std::optional<Video> video, QObject *parent)
    : QObject(parent), m_taskId(std::move(taskId)), m_filename(std::move(filename)), m_video(std::move(video))
{
}

// Like the other setters, compares before it assigns, so a report that repeats a value emits no
// signal and bindings stay quiet.
void DownloadInfo::setStatus(DownloadTaskStatus value)
{
    if (m_status == value)
        return;
    m_status = value;
    emit statusChanged();
}

void DownloadInfo::setProgress(double value)
{
    if (m_progress == value)
        return;
    m_progress = value;
    emit progressChanged();
}

void DownloadInfo::setFilePath(std::optional<QString> value)
{
    if (m_filePath == value)
        return;
    m_filePath = std::move(value);
    emit filePathChanged();
}

// Byte counts are kept as double for the property system; whole numbers stay exact up to 2^53.
void DownloadInfo::setTotalBytes(double value)
{
    if (m_totalBytes == value)
        return;
    m_totalBytes = value;
    emit totalBytesChanged();
}

void DownloadInfo::setDownloadedBytes(double value)
{
    if (m_downloadedBytes == value)
        return;
    m_downloadedBytes = value;
    emit downloadedBytesChanged();
}

void DownloadInfo::setSpeed(double value)
{
    if (m_speed == value)
        return;
    m_speed = value;
    emit speedChanged();
}

void DownloadInfo::setEta(qint64 value)
{
    if (m_eta == value)
        return;
    m_eta = value;
    emit etaChanged();
}

// Only an absent title falls back to the file name; a title that is present but empty is returned
// as it is.
QString DownloadInfo::displayName() const
{
    if (m_video && m_video->title)
        return *m_video->title;
    return m_filename;
}

namespace {
// The emptiness test comes first, so the path is dereferenced only when it holds a value.
bool fileMissing(const std::optional<QString> &path)
{
    return path.value_or(QString()).isEmpty() || !QFileInfo::exists(*path);
}

void lowerDownloadedItems()
{
    startDetached(UserInfoService::decrementDownloadedItems(), QStringLiteral("decrementDownloadedItems"));
}
} // namespace

DownloaderService::DownloaderService() = default;

DownloaderService::~DownloaderService()
{
    // The engine's reports end with it.
    _engine.reset();
    // The entries are also children of the service. Deleting them here takes them off its child
    // list, so the QObject destructor does not delete them a second time.
    qDeleteAll(m_downloads);
}

void DownloaderService::start()
{
    m_store = locator().getShared<RecordStore>();
    if (!m_store || !m_store->isBoxOpen(RecordBoxes::downloadedVideos))
        throw RecordStoreError(QStringLiteral("the box %1 is not open").arg(RecordBoxes::downloadedVideos));
    _videoBox = m_store->openTypedBox<Video>(RecordBoxes::downloadedVideos);
    // The callback holds a bare `this`. That works because the service owns the engine and the
    // destructor resets it before anything else goes.
    _engine = std::make_unique<InternalDownloadEngine>(
        m_store, [this](const QString &taskId, const DownloadProgressUpdate &update) {
            _handleProgressUpdate(taskId, update);
        });
    m_initializing = SharedTask<>::start(_initialize());
    // A failed start-up is only logged: the service stays in use with the entries it had loaded by
    // then.
    m_initializing.onFinished(this, [run = m_initializing] {
        if (run.failed())
            logWarning(QStringLiteral("[Downloads] start-up did not finish"));
    });
}

QCoro::Task<> DownloaderService::initialized() const
{
    // Before `start` there is no run to wait for, so the call returns at once.
    if (!m_initializing.isValid())
        co_return;
    co_await m_initializing.wait();
}

// Titles are keyed by number, so "12" reads key 12 while "abc" can have no title. A read that
// throws is logged and answered like a missing title.
std::optional<Video> DownloaderService::storedVideo(const QString &taskId)
{
    bool ok = false;
    const qint64 key = taskId.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    try {
        return _videoBox.get(key);
    } catch (...) {
        logError(QStringLiteral("[Database] Error get: ") + describeException(std::current_exception()));
        return std::nullopt;
    }
}

void DownloaderService::addEntry(const DownloadTaskRecord &record, std::optional<Video> video)
{
    // The entry gets its values before it enters the map, so whoever handles `downloadsChanged`
    // sees it filled. An unknown total stays at 0.
    auto *info = new DownloadInfo(record.taskId, record.filename, std::move(video), this);
    info->setStatus(record.status);
    info->setProgress(record.progress);
    info->setFilePath(record.filePath);
    info->setDownloadedBytes(double(record.downloadedBytes));
    if (record.totalBytes)
        info->setTotalBytes(double(*record.totalBytes));
    m_downloads.insert(record.taskId, info);
    emit downloadsChanged();
}

QCoro::Task<> DownloaderService::_initialize()
{
    QPointer<DownloaderService> self(this);
    InternalDownloadEngine *engine = _engine.get();
    co_await engine->ensureInitialized();
    if (!self)
        co_return;

    // Task records.
    const QList<DownloadTaskRecord> records = co_await engine->listRecords();
    if (!self)
        co_return;
    // Set in the same turn as the loop below, with no wait between them. From here on a `canceled`
    // report for an unknown task is ignored instead of being collected in `m_droppedBeforeLoad`.
    m_entriesLoaded = true;
    QSet<QString> tracked;
    for (const DownloadTaskRecord &record : records) {
        tracked.insert(record.taskId);
        if (!m_downloads.contains(record.taskId))
            addEntry(record, storedVideo(record.taskId));
    }

    // Titles downloaded before task records existed: found by the name their
    // file was stored under.
    const QList<qint64> keys = _videoBox.raw().keys();
    // Runs over a copy of the keys, because the loop deletes from the box.
    for (const qint64 key : keys) {
        const QString taskId = QString::number(key);
        if (tracked.contains(taskId))
            continue;
        const std::optional<Video> video = storedVideo(taskId);
        if (!video)
            continue;
        const QString filename = InternalDownloadEngine::buildDownloadFileName(*video);
        const QString path = engine->pathFor(filename);
        const QFileInfo file(path);
        if (!file.exists()) {
            _videoBox.raw().deleteKey(key);
            continue;
        }
        // The file on disk is the only evidence left, so its size serves as both counts: 700 bytes
        // becomes 700 of 700, complete.
        DownloadTaskRecord record;
        record.taskId = taskId;
        record.url = video->quality_1080.value_or(video->quality_720.value_or(QString()));
        record.filename = filename;
        record.status = DownloadTaskStatus::complete;
        record.progress = 1.0;
        record.filePath = path;
        record.downloadedBytes = file.size();
        record.totalBytes = file.size();
        co_await engine->saveRecord(record);
        if (!self)
            co_return;
        tracked.insert(taskId);
        // Looked up again after the wait: a second insert under the same id would replace the
        // pointer in the map and leave the first entry behind.
        if (!m_downloads.contains(taskId))
            addEntry(record, video);
    }

    // Finished downloads whose file or title is gone.
    QStringList stale;
    // Ids are gathered first and removed afterwards, since `removeDownload` takes entries out of
    // the map this loop walks.
    for (DownloadInfo *info : std::as_const(m_downloads)) {
        if (info->status() != DownloadTaskStatus::complete)
            continue;
        if (fileMissing(info->filePath()) || (!info->video() && !storedVideo(info->taskId())))
            stale << info->taskId();
    }
    for (const QString &taskId : std::as_const(stale)) {
        co_await removeDownload(taskId);
        if (!self)
            co_return;
    }
    // Finished downloads whose file had gone before the entries were loaded:
    // the engine has dropped their records already; the title, its old rows
    // and its place in the count go the same way.
    const QSet<QString> dropped = std::exchange(m_droppedBeforeLoad, {});
    for (const QString &taskId : dropped) {
        if (m_downloads.contains(taskId))
            continue;
        // No entry exists to read a status from, so the finished state is passed in and the count
        // is lowered.
        co_await forgetDownload(taskId, true);
        if (!self)
            co_return;
    }

    clearOldDownloadTable();
    DownloadNotificationService::update(true);
}

void DownloaderService::clearOldDownloadTable()
{
    try {
        if (!m_store->isBoxOpen(DictionaryDataBaseHelper::tblDownloaded))
            return;
        const std::shared_ptr<RecordBox> table = m_store->openBox(DictionaryDataBaseHelper::tblDownloaded);
        if (table->count() > 0)
            table->clear();
    } catch (...) {
        // The old table is a leftover; whatever is wrong with it stays there.
    }
}

// A row belongs to the task when either its tag or its task id matches. Rows without a stored key
// cannot be addressed and stay.
void DownloaderService::deleteOldDownloadRows(const QString &taskId)
{
    try {
        if (!m_store->isBoxOpen(DictionaryDataBaseHelper::tblDownloaded))
            return;
        Box<DownloadedModel> table(m_store->openBox(DictionaryDataBaseHelper::tblDownloaded));
        for (const DownloadedModel &row : table.values()) {
            if ((row.tag == taskId || row.task_id == taskId) && row.storedKey())
                table.raw().deleteKey(*row.storedKey());
        }
    } catch (...) {
    }
}

QCoro::Task<> DownloaderService::removeDownload(QString taskId)
{
    DownloadInfo *info = m_downloads.value(taskId);
    // Read before the engine is asked to cancel: its `canceled` report reaches this same entry and
    // overwrites the status. Read later, a finished download would no longer lower the count.
    const bool wasComplete = info && info->status() == DownloadTaskStatus::complete;
    co_await forgetDownload(taskId, wasComplete);
}

QCoro::Task<> DownloaderService::forgetDownload(QString taskId, bool wasComplete)
{
    QPointer<DownloaderService> self(this);
    co_await _engine->cancel(taskId);
    if (!self)
        co_return;
    if (DownloadInfo *entry = m_downloads.take(taskId)) {
        // Deleted from the event loop, not here, because a signal handler of the entry may still
        // be running further up the stack.
        entry->deleteLater();
        emit downloadsChanged();
    }
    bool ok = false;
    if (const qint64 key = taskId.toLongLong(&ok); ok) {
        try {
            _videoBox.raw().deleteKey(key);
        } catch (...) {
            logError(QStringLiteral("[Database] Error delete: ") + describeException(std::current_exception()));
        }
    }
    deleteOldDownloadRows(taskId);
    if (wasComplete)
        co_await UserInfoService::decrementDownloadedItems();
}

void DownloaderService::_handleProgressUpdate(const QString &taskId, const DownloadProgressUpdate &update)
{
    DownloadInfo *info = m_downloads.value(taskId);
    if (!info) {
        // The engine's start drops finished tasks whose file has gone before
        // there are entries to apply that to; the start finishes the removal.
        if (!m_entriesLoaded && update.status == DownloadTaskStatus::canceled)
            m_droppedBeforeLoad.insert(taskId);
        return;
    }
    info->setStatus(update.status);
    info->setProgress(update.progress);
    info->setDownloadedBytes(double(update.downloadedBytes));
    // A report without a total keeps the last known one.
    if (update.totalBytes)
        info->setTotalBytes(double(*update.totalBytes));
    info->setSpeed(update.speed);
    // While a task is running or queued, a missing estimate leaves the last one standing; in any
    // other state the remaining time goes to 0.
    if (update.eta)
        info->setEta(*update.eta);
    else if (update.status != DownloadTaskStatus::running && update.status != DownloadTaskStatus::enqueued)
        info->setEta(0);
    if (update.filePath)
        info->setFilePath(update.filePath);

    const DownloadTaskStatus status = update.status;
    DownloadNotificationService::update(status == DownloadTaskStatus::complete || status == DownloadTaskStatus::failed
                                        || status == DownloadTaskStatus::canceled
                                        || status == DownloadTaskStatus::paused);

    if (status == DownloadTaskStatus::complete) {
        if (HomeLocalListsReload *home = findSeam<HomeLocalListsReload>())
            home->headerloader();
        MySnackBar::showTitled(QStringLiteral("موفق"),
                               QStringLiteral("دانلود ") + info->displayName() + QStringLiteral(" با موفقیت تمام شد."));
    } else if (status == DownloadTaskStatus::failed) {
        MySnackBar::showTitled(QStringLiteral("خطا"),
                               QStringLiteral("دانلود ") + info->displayName() + QStringLiteral(" با خطا مواجه شد."));
        // A task that never got a byte is dropped, and its place in the
        // download count given back.
        if (update.downloadedBytes < 1 && info->downloadedBytes() <= 0 && info->progress() <= 0) {
            // Runs until its first wait with the status at `failed`, so `removeDownload` does not
            // lower the count itself. The call after it does that, once. A task that failed after
            // 4096 bytes skips this branch and keeps its entry.
            startDetached(removeDownload(taskId), QStringLiteral("removeDownload"));
            lowerDownloadedItems();
        }
    }
}

void DownloaderServiceSetup::put()
{
    auto *service = new DownloaderService();
    try {
        service->start();
    } catch (...) {
        // The service is registered only after `start` succeeded; on failure it is deleted, and
        // `downloadEntry` then finds no service and answers null.
        delete service;
        logWarning(QStringLiteral("[Locator] DownloaderService not registered, the app runs without downloads: ")
                   + describeException(std::current_exception()));
        return;
    }
    ControllerRegistry::instance().put<DownloaderService>(service, true);
}

// Asks the disk at every lookup of a finished download. It only hides the entry; the record and
// the title are left for the next start to remove.
QObject *DownloaderEntryLookup::downloadEntry(const QString &taskId) const
{
    DownloaderService *service = ControllerRegistry::instance().find<DownloaderService>();
    DownloadInfo *info = service ? service->download(taskId) : nullptr;
    // A finished download whose file has gone since the start is no download:
    // nothing may offer it as playable.
    if (info && info->status() == DownloadTaskStatus::complete && fileMissing(info->filePath()))
        return nullptr;
    return info;
}

void registerDownloadsRow(ServiceRegistry &registry)
{
    registry.put<DownloaderSetup>(std::make_shared<DownloaderServiceSetup>());
    registry.put<DownloadEntryLookup>(std::make_shared<DownloaderEntryLookup>());
}
