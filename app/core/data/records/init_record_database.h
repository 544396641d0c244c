#pragma once

#include "app/core/services/seams_startup.h"
#include "platform/record_store.h"

#include <QString>
#include <QCoro/QCoroTask>

#include <memory>

// The three general boxes.
namespace RecordBoxes {
// Titles kept for offline playback.
inline const QString downloadedVideos = QStringLiteral("downloaded_videos");
// One JSON task record (text) per key.
inline const QString downloadTasks = QStringLiteral("download_tasks");
inline const QString bookmarkedVideos = QStringLiteral("bookmarked_videos");
}

// The folder of the record store: LUNAVEO_DATA_DIR, else the key-value
// store's folder. While the key-value store works in memory the answer is
// empty and the record store works in memory too.
QString recordStoreHome();

// Registers the eleven adapters in type-id order, each only when its type id
// has none yet.
void registerRecordAdapters(RecordStore &store);

// Opens the record store in `home`, registers the adapters and opens the
// three general boxes, each only when it is not open yet. When another
// process holds the database's lock, closes every box, waits 500 ms and tries
// once more. Fails with the first error when it is no lock failure, else with
// the error of the second try; both are logged.
QCoro::Task<> initRecordDatabase(std::shared_ptr<RecordStore> store, QString home);
// The same for the registered RecordStore in recordStoreHome().
QCoro::Task<> initRecordDatabase();

// The record store step of the registry set-up.
class RecordDatabaseStart : public RecordDatabase
{
public:
    QCoro::Task<> init() override { return initRecordDatabase(); }
};
