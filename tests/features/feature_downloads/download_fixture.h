#pragma once

// What the download tests share: the sandbox's file pattern, a store and a
// download folder of their own, and a listener that the tests wait on.

#include "app/core/data/records/init_record_database.h"
#include "app/features/feature_downloads/data/internal_download_engine.h"
#include "platform/record_store.h"
#include "tests/support/sandbox.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>

namespace DownloadTest {

// Bytes [start, start + count) of a file the sandbox serves under
// /downloads/files/.
inline QByteArray servedBytes(qint64 start, qint64 count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    for (qint64 i = 0; i < count; ++i) {
        const qint64 at = start + i;
        bytes[i] = char((at % 251) ^ ((at / 251) % 256));
    }
    return bytes;
}

inline QString fileUrl(const QString &query = QString(), const QString &name = QStringLiteral("film.mp4"))
{
    return Sandbox::instance().url() + QStringLiteral("/downloads/files/") + name
           + (query.isEmpty() ? QString() : QLatin1Char('?') + query);
}

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

inline DownloadTaskRecord task(const QString &id, const QString &url, DownloadTaskStatus status,
                               std::optional<qint64> total = std::nullopt)
{
    DownloadTaskRecord record;
    record.taskId = id;
    record.url = url;
    record.filename = id + QStringLiteral("_abcde.mp4");
    record.status = status;
    record.totalBytes = total;
    return record;
}

// Every update the engine reported, in order.
class Listener
{
public:
    struct Entry
    {
        QString taskId;
        DownloadProgressUpdate update;
        qint64 atMs;
    };
    QList<Entry> entries;

    void add(const QString &taskId, const DownloadProgressUpdate &update)
    {
        entries.append({taskId, update, Clock::instance().nowMs()});
        if (m_onUpdate)
            m_onUpdate();
    }
    std::optional<DownloadProgressUpdate> last(const QString &taskId) const
    {
        for (auto it = entries.crbegin(); it != entries.crend(); ++it) {
            if (it->taskId == taskId)
                return it->update;
        }
        return std::nullopt;
    }
    // The task's last report says its transfer is over.
    bool ended(const QString &taskId) const
    {
        const auto found = last(taskId);
        return found
               && (found->status == DownloadTaskStatus::complete || found->status == DownloadTaskStatus::failed
                   || found->status == DownloadTaskStatus::canceled);
    }
    bool hasStatus(const QString &taskId, DownloadTaskStatus status) const
    {
        const auto found = last(taskId);
        return found && found->status == status;
    }
    // Runs the event loop until `done` holds after an update; false when it
    // did not within `timeoutMs` (a guard against a hang, not a timing).
    bool waitFor(const std::function<bool()> &done, int timeoutMs = 60000)
    {
        if (done())
            return true;
        QEventLoop loop;
        m_onUpdate = [&] {
            if (done())
                loop.quit();
        };
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
        m_onUpdate = nullptr;
        return done();
    }

private:
    std::function<void()> m_onUpdate;
};

// A record store in memory with the box "download_tasks" open, and a download
// folder of the test's own (LUNAVEO_DOCUMENTS_DIR).
struct Fixture
{
    QTemporaryDir documents;
    std::shared_ptr<RecordStore> store = std::make_shared<RecordStore>();
    Listener listener;

    Fixture()
    {
        qputenv("LUNAVEO_DOCUMENTS_DIR", documents.path().toUtf8());
        store->init(QString());
        store->openBox(RecordBoxes::downloadTasks);
    }
    ~Fixture() { qunsetenv("LUNAVEO_DOCUMENTS_DIR"); }

    QString folder() const { return documents.path() + QStringLiteral("/Lunaveo/Downloads"); }
    QString pathOf(const DownloadTaskRecord &record) const { return folder() + QLatin1Char('/') + record.filename; }

    void seed(const DownloadTaskRecord &record)
    {
        const bool numeric = [&] {
            bool ok = false;
            record.taskId.toLongLong(&ok);
            return ok;
        }();
        if (!numeric)
            qFatal("seeded task ids are numbers");
        store->openBox(RecordBoxes::downloadTasks)
            ->put(record.taskId.toLongLong(), RecordValue::text(QString::fromUtf8(record.toJson())));
    }
    std::optional<DownloadTaskRecord> stored(const QString &taskId)
    {
        const auto value = store->openBox(RecordBoxes::downloadTasks)->get(taskId.toLongLong());
        if (!value)
            return std::nullopt;
        return DownloadTaskRecord::fromJson(value->toText().toUtf8());
    }

    std::unique_ptr<InternalDownloadEngine> engine()
    {
        return std::make_unique<InternalDownloadEngine>(
            store, [this](const QString &id, const DownloadProgressUpdate &update) { listener.add(id, update); });
    }
};

// The requests the sandbox logged for the download file `name`.
inline QJsonArray fileRequests(const QString &name = QStringLiteral("film.mp4"))
{
    return Sandbox::instance().requests(0, QStringLiteral("/downloads/files/") + name);
}

// "METHOD range" of each request, "-" for no range.
inline QStringList rangesOf(const QJsonArray &requests)
{
    QStringList out;
    for (const QJsonValue &request : requests) {
        const QJsonObject entry = request.toObject();
        const QString range = entry.value("headers").toObject().value("range").toString();
        out << entry.value("method").toString() + QLatin1Char(' ') + (range.isEmpty() ? QStringLiteral("-") : range);
    }
    return out;
}

} // namespace DownloadTest
