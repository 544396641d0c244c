/*
 * Downloads files over HTTP into a ".part" file that is renamed once whole, and keeps each task's
 * state as a JSON record so it can resume after a restart. `initialize` opens the box, settles
 * what the last run left and fills the queue; `pumpQueue` starts `transfer` while there are free
 * places. `transfer` wraps `runTransfer`, records how it ended and pumps again. A job's
 * `ActiveJob` is shared by its transfer, its ticker and `cancel`, which talk through its flags.
 * Transfers, tickers and `cancel` hold a weak pointer to `m_alive` and test it after waiting,
 * before they touch the engine.
 */
#include "app/features/feature_downloads/data/internal_download_engine.h"

#include "app/core/data/records/init_record_database.h"
#include "app/core/models/video.h"
#include "app/features/feature_downloads/data/download_eta_estimator.h"
#include "platform/clock.h"
#include "platform/debug_log.h"
#include "platform/http_transport.h"
#include "platform/record_store.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtEndian>

namespace {
constexpr int kConnectTimeoutMs = 30000;
constexpr int kSendTimeoutMs = 30000;
// Thirty minutes for a transfer; `probeSize` replaces it with thirty seconds for its own requests.
constexpr int kReceiveTimeoutMs = 1800000;
constexpr int kProbeReceiveTimeoutMs = 30000;
constexpr int kProbeSendTimeoutMs = 20000;

// Ends a transfer that `cancel` stopped, or one whose engine is gone.
struct TransferStopped
{
};

// A transfer that cannot go on: an HTTP status, a file error, a body that
// ended early.
class TransferFailure : public std::runtime_error
{
public:
    explicit TransferFailure(const QString &message) : std::runtime_error(message.toStdString()) {}
};

// The box key of a task: its id when that is a number, as title ids are,
// else a stable hash of it. The stored JSON keeps the id itself.
qint64 taskKey(const QString &taskId)
{
    bool ok = false;
    const qint64 number = taskId.toLongLong(&ok);
    // A negative number is hashed like any text, so keys are never below 0.
    if (ok && number >= 0)
        return number;
    const QByteArray digest = QCryptographicHash::hash(taskId.toUtf8(), QCryptographicHash::Sha256);
    // Takes the first eight digest bytes in a fixed byte order, so the key is the same on every
    // machine, and shifts out one bit so that it fits a signed number without turning negative.
    return qint64(qFromLittleEndian<quint64>(digest.constData()) >> 1);
}

// A record operation: a failure is logged as "❌ [Database] Error <op>: ..."
// and answered with `onError`.
template<typename T, typename Work>
T recordOperation(const QString &what, T onError, Work work)
{
    try {
        return work();
    } catch (...) {
        logError(QStringLiteral("[Database] Error %1: %2").arg(what, describeException(std::current_exception())));
        return onError;
    }
}

// Lets 4xx answers come back as responses instead of errors: `runTransfer` has to see a 416 to
// start over, and turns the other ones into failures itself.
bool acceptBelow500(int status)
{
    return status < 500;
}

// The integer after the last "/" of a "content-range" value, when above 0.
std::optional<qint64> rangeTotal(const QString &contentRange)
{
    const int slash = contentRange.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return std::nullopt;
    bool ok = false;
    const qint64 total = contentRange.mid(slash + 1).trimmed().toLongLong(&ok);
    return ok && total > 0 ? std::optional<qint64>(total) : std::nullopt;
}

// The first byte of a "content-range" value such as "bytes 1000-4999/5000".
std::optional<qint64> rangeStart(const QString &contentRange)
{
    QString text = contentRange.trimmed();
    if (!text.startsWith(QLatin1String("bytes"), Qt::CaseInsensitive))
        return std::nullopt;
    text = text.mid(5).trimmed();
    const int dash = text.indexOf(QLatin1Char('-'));
    if (dash <= 0)
        return std::nullopt;
    bool ok = false;
    const qint64 start = text.left(dash).toLongLong(&ok);
    return ok ? std::optional<qint64>(start) : std::nullopt;
}

// Zero and negative values pass through; callers check the range themselves.
std::optional<qint64> headerInteger(const HttpHeaders &headers, const QString &name)
{
    bool ok = false;
    const qint64 value = headers.value(name).trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

void closeStream(const HttpResponse &response)
{
    if (response.stream)
        response.stream->close();
}

// An exception_ptr can only be examined by throwing it again. Both the engine's own stop and the
// HTTP client's cancel error count as cancellation.
bool isCancellation(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const TransferStopped &) {
        return true;
    } catch (const HttpException &e) {
        return e.kind() == HttpErrorKind::cancel;
    } catch (...) {
        return false;
    }
}
} // namespace

DownloadProgressUpdate DownloadProgressUpdate::canceled()
{
    DownloadProgressUpdate update;
    update.status = DownloadTaskStatus::canceled;
    return update;
}

// Held by shared pointer, so the coroutines can still read its flags after it has left
// `m_activeJobs` or the engine is gone.
struct InternalDownloadEngine::ActiveJob
{
    QString taskId;
    HttpCancelToken cancelToken;
    std::unique_ptr<DownloadEtaEstimator> estimator;
    // The last persisted record.
    std::optional<DownloadTaskRecord> record;
    // True only while the body is being read; clearing it ends `tickJob` at its next wake-up.
    bool ticking = false;
    bool ended = false;
    // Set by `cancel`: the task's record is gone and must stay gone.
    bool cancelled = false;
};

InternalDownloadEngine::InternalDownloadEngine(std::shared_ptr<RecordStore> store, OnProgress onProgress)
    : m_store(std::move(store)), onProgress(std::move(onProgress))
{
    HttpClientSettings settings;
    settings.connectTimeoutMs = kConnectTimeoutMs;
    settings.sendTimeoutMs = kSendTimeoutMs;
    settings.receiveTimeoutMs = kReceiveTimeoutMs;
    m_http = HttpClient(settings);
}

InternalDownloadEngine::~InternalDownloadEngine()
{
    // Must come before the cancels: a transfer that resumes because of one then finds the engine
    // expired and returns without touching its members or the map this loop walks.
    m_alive.reset();
    for (const std::shared_ptr<ActiveJob> &job : std::as_const(m_activeJobs)) {
        job->ended = true;
        job->cancelToken.cancel(QStringLiteral("canceled"));
    }
}

QString InternalDownloadEngine::downloadFolder()
{
    QString documents = qEnvironmentVariable("LUNAVEO_DOCUMENTS_DIR");
    if (documents.isEmpty())
        documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documents + QStringLiteral("/Lunaveo/Downloads");
}

QCoro::Task<> InternalDownloadEngine::ensureInitialized()
{
    if (m_initialized)
        co_return;
    // Callers that arrive during a run share it. A run that is done while `m_initialized` is still
    // false has failed, so the next call starts a new one.
    if (!m_initializing.isValid() || m_initializing.isDone())
        m_initializing = SharedTask<>::start(initialize());
    // A local copy keeps the shared run alive through the wait, even if the member is replaced
    // meanwhile.
    const SharedTask<> run = m_initializing;
    co_await run.wait();
}

QCoro::Task<> InternalDownloadEngine::initialize()
{
    _recordsBox = m_store->openBox(RecordBoxes::downloadTasks);
    const QString folder = downloadFolder();
    if (!QDir().mkpath(folder))
        throw TransferFailure(QStringLiteral("cannot create the download folder %1").arg(folder));
    m_folder = folder;
    // Set before the records are read: `listRecords` waits for `ensureInitialized`, which would
    // otherwise wait for this very run and never finish.
    m_initialized = true;

    const QList<DownloadTaskRecord> records = co_await listRecords();
    for (const DownloadTaskRecord &record : records) {
        if (record.status != DownloadTaskStatus::complete)
            continue;
        if (record.filePath.value_or(QString()).isEmpty() || !QFileInfo::exists(*record.filePath)) {
            // A finished task without its file loses its record, and the `canceled` report lets
            // the owner drop what it keeps for it.
            removeRecord(record.taskId);
            onProgress(record.taskId, DownloadProgressUpdate::canceled());
        }
    }
    for (const DownloadTaskRecord &record : records) {
        // Nothing can be running at this point, so such a record was cut off by the end of the
        // last run. It becomes paused and does not restart by itself, while enqueued tasks go back
        // into the queue.
        if (record.status == DownloadTaskStatus::running) {
            const DownloadTaskRecord paused = record.copyWith(DownloadTaskStatus::paused);
            writeRecord(paused);
            report(paused);
        } else if (record.status == DownloadTaskStatus::enqueued && !m_queue.contains(record.taskId)) {
            m_queue.append(record.taskId);
        }
    }
    pumpQueue();
}

std::shared_ptr<RecordBox> InternalDownloadEngine::recordsBox()
{
    // Thrown inside `recordOperation`, so the record methods log it and answer with their
    // fallback.
    if (!_recordsBox)
        throw RecordStoreError(QStringLiteral("the box %1 is not open").arg(RecordBoxes::downloadTasks));
    return _recordsBox;
}

void InternalDownloadEngine::writeRecord(const DownloadTaskRecord &record)
{
    // A failed write is logged and goes no further; a transfer carries on without it.
    recordOperation(QStringLiteral("saveRecord"), false, [&] {
        recordsBox()->put(taskKey(record.taskId), RecordValue::text(QString::fromUtf8(record.toJson())));
        return true;
    });
}

std::optional<DownloadTaskRecord> InternalDownloadEngine::readRecord(const QString &taskId)
{
    return recordOperation(QStringLiteral("loadRecord"), std::optional<DownloadTaskRecord>(), [&] {
        const std::optional<RecordValue> value = recordsBox()->get(taskKey(taskId));
        if (!value)
            return std::optional<DownloadTaskRecord>();
        DownloadTaskRecord record = DownloadTaskRecord::fromJson(value->toText().toUtf8());
        // A hashed id can share its key with another task, so the id inside the JSON decides. A
        // mismatch reads as no record.
        if (record.taskId != taskId)
            return std::optional<DownloadTaskRecord>();
        return std::optional<DownloadTaskRecord>(record);
    });
}

void InternalDownloadEngine::removeRecord(const QString &taskId)
{
    recordOperation(QStringLiteral("deleteRecord"), false, [&] { return recordsBox()->deleteKey(taskKey(taskId)); });
}

QCoro::Task<QList<DownloadTaskRecord>> InternalDownloadEngine::listRecords()
{
    co_await ensureInitialized();
    co_return recordOperation(QStringLiteral("listRecords"), QList<DownloadTaskRecord>(), [&] {
        QList<DownloadTaskRecord> records;
        for (const auto &[key, value] : recordsBox()->entries()) {
            DownloadTaskRecord record = DownloadTaskRecord::fromJson(value.toText().toUtf8());
            // Text that does not parse gives a record with an empty id, which is left out of the
            // list.
            if (!record.taskId.isEmpty())
                records.append(record);
        }
        return records;
    });
}

// This and the next two wait until the box is open and then use the plain functions above, which
// code already past that point calls directly.
QCoro::Task<std::optional<DownloadTaskRecord>> InternalDownloadEngine::loadRecord(QString taskId)
{
    co_await ensureInitialized();
    co_return readRecord(taskId);
}

QCoro::Task<> InternalDownloadEngine::saveRecord(DownloadTaskRecord record)
{
    co_await ensureInitialized();
    writeRecord(record);
}

QCoro::Task<> InternalDownloadEngine::deleteRecord(QString taskId)
{
    co_await ensureInitialized();
    removeRecord(taskId);
}

QString InternalDownloadEngine::pathFor(const QString &fileName)
{
    // Works before `initialize` has run, but only computes the path; creating the folder is left
    // to `initialize`.
    if (m_folder.isEmpty())
        m_folder = downloadFolder();
    return m_folder + QLatin1Char('/') + fileName;
}

QCoro::Task<> InternalDownloadEngine::cancel(QString taskId)
{
    const std::weak_ptr<bool> alive = m_alive;
    co_await ensureInitialized();
    if (alive.expired())
        co_return;
    // Out of the queue first, so that no free place can start the task again while it is being
    // removed.
    m_queue.removeAll(taskId);
    // Taking the job out of the map frees its place at once; its transfer ends later and then
    // finds that the map no longer holds it.
    if (const std::shared_ptr<ActiveJob> job = m_activeJobs.take(taskId)) {
        // Set before the token fires, because the transfer may resume right there and must already
        // see that it may not write its record again.
        job->cancelled = true;
        job->cancelToken.cancel(QStringLiteral("canceled"));
    }
    const std::optional<DownloadTaskRecord> record = readRecord(taskId);
    if (!record) {
        // Without a readable record there is no path to delete and nothing to report; the key is
        // cleared in case it holds text that did not read as this task.
        removeRecord(taskId);
        co_return;
    }
    // `runTransfer` stores the final path before its first wait, so a task that was started has
    // one here. Both the finished file and the partial one go.
    if (const QString path = record->filePath.value_or(QString()); !path.isEmpty()) {
        QFile::remove(path);
        QFile::remove(path + QStringLiteral(".part"));
    }
    removeRecord(taskId);
    onProgress(taskId, DownloadProgressUpdate::canceled());
}

QString InternalDownloadEngine::buildDownloadFileName(const Video &video)
{
    // Fixed, not random: titles stored before task records existed are
    // found by computing the same name again.
    static const QString suffix = QStringLiteral("abcde");
    // A video without a type is named "video_abcde.mp4", whatever its title is.
    if (!video.type || video.type->isEmpty())
        return QStringLiteral("video_") + suffix + QStringLiteral(".mp4");
    QString base;
    if (*video.type == QLatin1String("video")) {
        base = video.title.value_or(QStringLiteral("video"));
    } else {
        base = video.title.value_or(QStringLiteral("s_"));
        // For a series the episode's title follows directly: "Show" and "Ep.1" end up as
        // "ShowEp_1_abcde.mp4".
        if (!video.seriesVideo)
            base += QStringLiteral("_@_");
        else
            base += video.seriesVideo->title.value_or(QStringLiteral("_title_"));
    }
    // White space and dots become underscores, which leaves the one before "mp4" as the only dot.
    // Other characters stay as they are.
    for (QChar &c : base) {
        if (c.isSpace() || c == QLatin1Char('.'))
            c = QLatin1Char('_');
    }
    return base + QLatin1Char('_') + suffix + QStringLiteral(".mp4");
}

void InternalDownloadEngine::pumpQueue()
{
    while (m_activeJobs.size() < maxActiveJobs) {
        if (m_queue.isEmpty())
            return;
        const QString taskId = m_queue.takeFirst();
        if (m_activeJobs.contains(taskId))
            continue;
        const std::optional<DownloadTaskRecord> record = readRecord(taskId);
        if (!record)
            continue;
        // The record is read again because its state may have changed while the id was queued. A
        // finished, failed, canceled or paused task just leaves the queue.
        switch (record->status) {
        case DownloadTaskStatus::complete:
        case DownloadTaskStatus::failed:
        case DownloadTaskStatus::canceled:
        case DownloadTaskStatus::paused:
            continue;
        default:
            break;
        }
        // Registers its job before its first wait, so the count above holds.
        transfer(*record);
    }
}

void InternalDownloadEngine::report(const DownloadTaskRecord &record, DownloadEtaEstimator *estimator,
                                    const std::optional<QString> &path)
{
    DownloadProgressUpdate update;
    update.status = record.status;
    update.progress = record.progress;
    update.downloadedBytes = record.downloadedBytes;
    update.totalBytes = record.totalBytes;
    // Speed and remaining time come only from an estimator; reports made without one keep the
    // defaults for both. An unknown total is passed on as 0.
    if (estimator) {
        update.speed = estimator->currentSpeed();
        update.eta = estimator->estimate(record.downloadedBytes, record.totalBytes.value_or(0));
    }
    update.filePath = path ? path : record.filePath;
    onProgress(record.taskId, update);
}

void InternalDownloadEngine::saveAndReport(const std::shared_ptr<ActiveJob> &job, const DownloadTaskRecord &record,
                                           DownloadEtaEstimator *estimator)
{
    // A cancelled task has no record any more; saving here would bring it back at the next start.
    if (job->cancelled)
        return;
    writeRecord(record);
    report(record, estimator);
}

QCoro::Task<> InternalDownloadEngine::transfer(DownloadTaskRecord record)
{
    const std::weak_ptr<bool> alive = m_alive;
    auto job = std::make_shared<ActiveJob>();
    job->taskId = record.taskId;
    m_activeJobs.insert(record.taskId, job);

    std::exception_ptr error;
    try {
        co_await runTransfer(job, record);
    } catch (...) {
        error = std::current_exception();
    }
    job->ticking = false;
    // The job's flags may be set even when the engine is gone, since the coroutine shares the job.
    // Everything below the next test uses engine members.
    job->ended = true;
    if (alive.expired())
        co_return;

    if (error) {
        if (isCancellation(error)) {
            // Reached when the token was cancelled by something other than `cancel`. The record
            // still exists then and is marked canceled.
            if (!job->cancelled) {
                if (const std::optional<DownloadTaskRecord> stored = readRecord(record.taskId))
                    saveAndReport(job, stored->copyWith(DownloadTaskStatus::canceled));
            }
        } else {
            logError(QStringLiteral("[Download] %1 failed: %2").arg(record.taskId, describeException(error)));
            const std::optional<DownloadTaskRecord> stored = readRecord(record.taskId);
            // Prefers what is stored, then the job's last record, then the one the transfer began
            // with, so the failed record keeps the latest known byte count. The ".part" file
            // stays, and a later transfer resumes from it.
            const DownloadTaskRecord &last = stored ? *stored : job->record.value_or(record);
            saveAndReport(job, last.copyWith(DownloadTaskStatus::failed));
        }
    }
    // Removes only its own job: after `cancel` the map may hold nothing for this id, or a newer
    // job that has to stay.
    if (m_activeJobs.value(record.taskId) == job)
        m_activeJobs.remove(record.taskId);
    pumpQueue();
}

QCoro::Task<> InternalDownloadEngine::runTransfer(std::shared_ptr<ActiveJob> job, DownloadTaskRecord record)
{
    const std::weak_ptr<bool> alive = m_alive;
    // After every wait: the engine may be gone, or `cancel` may have stopped
    // the task while the answer was on its way.
    const auto checkStopped = [&alive, &job] {
        if (alive.expired() || job->cancelled)
            throw TransferStopped();
    };

    // A path already in the record wins over a computed one, so a resumed task finds the same
    // ".part" file.
    const QString finalPath =
        record.filePath && !record.filePath->isEmpty() ? *record.filePath : pathFor(record.filename);
    const QString partPath = finalPath + QStringLiteral(".part");
    job->record = record.copyWith(DownloadTaskStatus::running, std::nullopt, std::nullopt, std::nullopt, finalPath);
    saveAndReport(job, *job->record);

    // The size on disk sets the resume point, not the record's byte count, which is only saved at
    // intervals and can lag behind the file.
    qint64 offset = QFileInfo(partPath).exists() ? QFileInfo(partPath).size() : 0;
    std::optional<qint64> total = record.totalBytes;
    // The size is probed only when the record has none; the answer to the real request can still
    // correct it further down.
    if (!total) {
        total = co_await probeSize(record.url, job->cancelToken);
        checkStopped();
    }
    if (total && *total > 0) {
        job->record = job->record->copyWith(std::nullopt, std::nullopt, std::nullopt, total);
        saveAndReport(job, *job->record);
    }

    const auto request = [&](qint64 from) {
        RequestOptions options;
        options.path = record.url;
        options.responseType = ResponseType::stream;
        options.cancelToken = job->cancelToken;
        options.validateStatus = acceptBelow500;
        options.answerDeadlineMs = 0;
        options.maxBodyBytes = 0;
        // From byte 0 no range is asked for. With 1000 bytes on disk the header reads
        // "bytes=1000-".
        if (from > 0)
            options.headers.set(QStringLiteral("Range"), QStringLiteral("bytes=%1-").arg(from));
        return m_http.fetch(options);
    };

    HttpResponse response = co_await request(offset);
    checkStopped();
    // The range lies outside the file, for instance when all 5000 of 5000 bytes are already there
    // and byte 5000 is asked for. The partial file is dropped and the whole one requested.
    if (response.statusCode == 416) {
        closeStream(response);
        QFile::remove(partPath);
        offset = 0;
        response = co_await request(offset);
        checkStopped();
    } else if (response.statusCode == 200 && offset > 0) {
        // The server ignored the range: the body starts at byte 0.
        QFile::remove(partPath);
        offset = 0;
    }
    if (response.statusCode >= 400) {
        closeStream(response);
        throw TransferFailure(QStringLiteral("HTTP %1").arg(response.statusCode));
    }
    const QString contentRange = response.headers.value(QStringLiteral("content-range"));
    if (response.statusCode == 206 && offset > 0) {
        // Appending a range that starts elsewhere would corrupt the file. One
        // from byte 0 is the whole file again.
        const std::optional<qint64> start = rangeStart(contentRange);
        // When the answer names no readable start, it is taken to begin at the requested offset.
        if (start && *start == 0) {
            QFile::remove(partPath);
            offset = 0;
        } else if (start && *start != offset) {
            closeStream(response);
            throw TransferFailure(
                QStringLiteral("the answer starts at byte %1, not at %2").arg(*start).arg(offset));
        }
    }

    const qint64 startMs = Clock::instance().nowMs();
    job->estimator = std::make_unique<DownloadEtaEstimator>(offset, startMs);
    if (total && *total > 0)
        job->estimator->setTotal(*total);

    // The total in the range header is the size of the whole file and goes first. A content length
    // covers only what is still to come, so the offset is added: 4000 left after 1000 makes 5000.
    if (const std::optional<qint64> fromRange = rangeTotal(contentRange)) {
        total = fromRange;
        job->estimator->setTotal(*total);
    } else if (const std::optional<qint64> length = headerInteger(response.headers, QStringLiteral("content-length"));
               length && *length > 0) {
        total = *length + (offset > 0 ? offset : 0);
        job->estimator->setTotal(*total);
    }
    // Keeps the total from being smaller than what is already on disk.
    if (total && *total < offset)
        total = offset;

    QFile file(partPath);
    // Append keeps the bytes of the earlier run; Truncate makes sure that a fresh start has
    // nothing in front of it.
    if (!file.open(offset == 0 ? QIODevice::WriteOnly | QIODevice::Truncate : QIODevice::WriteOnly | QIODevice::Append)) {
        closeStream(response);
        throw TransferFailure(QStringLiteral("cannot open %1: %2").arg(partPath, file.errorString()));
    }
    job->ticking = true;
    // Not awaited: the ticker runs beside the read loop and stops by the job's flags.
    tickJob(job);

    qint64 bytes = offset;
    qint64 bytesAtSave = offset;
    qint64 lastSaveMs = Clock::instance().nowMs();
    while (true) {
        const std::optional<QByteArray> chunk = co_await response.stream->next();
        checkStopped();
        if (!chunk)
            break;
        // A short write, as on a full disk, ends the transfer; going on would leave a gap in the
        // file.
        if (file.write(*chunk) != chunk->size())
            throw TransferFailure(QStringLiteral("cannot write %1: %2").arg(partPath, file.errorString()));
        bytes += chunk->size();
        const qint64 now = Clock::instance().nowMs();
        // Every chunk is written and counted, but the record is saved and reported only once the
        // interval has passed.
        if (now - lastSaveMs < saveIntervalMs)
            continue;
        job->estimator->setLastBytes(bytes);
        // Speed is measured over the stretch since the last save, so both differences must be
        // taken before the two markers move.
        job->estimator->updateSmoothedSpeed(bytes - bytesAtSave, now - lastSaveMs);
        // 1500 of 5000 bytes is 0.3. With no known total the progress stays 0, and a body longer
        // than announced stops at 1.
        const double progress = total && *total > 0 ? std::clamp(double(bytes) / double(*total), 0.0, 1.0) : 0.0;
        job->record = job->record->copyWith(DownloadTaskStatus::running, progress, bytes, total);
        saveAndReport(job, *job->record, job->estimator.get());
        lastSaveMs = now;
        bytesAtSave = bytes;
    }

    // Stops the ticker first, so that it sends no `running` report after the final one.
    job->ticking = false;
    // Writes are buffered, so an error for the last bytes may show up only here.
    if (!file.flush())
        throw TransferFailure(QStringLiteral("cannot write %1: %2").arg(partPath, file.errorString()));
    file.close();
    // A body that stops short of the announced size is no finished file,
    // however quietly the connection closed.
    if (total && *total > 0 && bytes < *total)
        throw TransferFailure(QStringLiteral("the body ended after %1 of %2 bytes").arg(bytes).arg(*total));
    // QFile::rename refuses to replace an existing file, so an older one has to go first.
    if (QFileInfo::exists(finalPath))
        QFile::remove(finalPath);
    if (!QFile::rename(partPath, finalPath))
        throw TransferFailure(QStringLiteral("cannot move %1 to %2").arg(partPath, finalPath));
    // When the size was never announced, the bytes received become the total.
    job->record = job->record->copyWith(DownloadTaskStatus::complete, 1.0, bytes, total.value_or(bytes), finalPath);
    saveAndReport(job, *job->record);
}

// Reports between saves. The byte count is that of the last saved record, while speed and
// remaining time are asked from the estimator anew at each tick.
QCoro::Task<> InternalDownloadEngine::tickJob(std::shared_ptr<ActiveJob> job)
{
    const std::weak_ptr<bool> alive = m_alive;
    while (true) {
        co_await Clock::instance().delay(tickIntervalMs);
        // Checked right after the delay, because the engine or the transfer may have ended during
        // it. `report` is an engine method and must not run then.
        if (alive.expired() || !job->ticking || job->ended)
            co_return;
        if (job->record && job->estimator && !job->cancelled)
            report(*job->record, job->estimator.get());
    }
}

QCoro::Task<std::optional<qint64>> InternalDownloadEngine::probeSize(QString url, HttpCancelToken cancelToken)
{
    // A playlist has no size of its own.
    if (url.contains(QLatin1String(".m3u8")))
        co_return std::nullopt;
    // A copy of the client, so nothing after the waits below needs the engine to be alive.
    const HttpClient http = m_http;
    RequestOptions options;
    options.receiveTimeoutMs = kProbeReceiveTimeoutMs;
    options.sendTimeoutMs = kProbeSendTimeoutMs;
    options.validateStatus = acceptBelow500;
    options.cancelToken = cancelToken;
    try {
        RequestOptions head = options;
        head.responseType = ResponseType::bytes;
        const HttpResponse response = co_await http.head(url, QVariantMap(), head);
        const std::optional<qint64> length = headerInteger(response.headers, QStringLiteral("content-length"));
        // A missing or zero length is no answer, and neither is a failed request; both fall
        // through to the ranged request. A cancellation is swallowed here too, and the caller's
        // `checkStopped` picks it up.
        if (length && *length >= 1)
            co_return length;
    } catch (...) {
    }
    try {
        RequestOptions ranged = options;
        ranged.responseType = ResponseType::stream;
        // Asks for one byte: an answer of "bytes 0-0/5000" tells the full size of 5000.
        ranged.headers.set(QStringLiteral("Range"), QStringLiteral("bytes=0-0"));
        // Only the headers count: a server that ignores the range would
        // start sending the whole file.
        const HttpResponse response = co_await http.get(url, QVariantMap(), ranged);
        closeStream(response);
        if (const std::optional<qint64> size = rangeTotal(response.headers.value(QStringLiteral("content-range"))))
            co_return size;
        co_return headerInteger(response.headers, QStringLiteral("content-length"));
    } catch (...) {
        // An unknown size does not stop the transfer, which can still learn it from its own
        // answer.
        co_return std::nullopt;
    }
}
