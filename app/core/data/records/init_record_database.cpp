/*
 * Brings up the record store at start-up: picks its folder, registers the adapters, then opens the
 * general boxes. The overload without arguments fetches the registered store and hands it to the
 * one that does the work. That one goes through the steps once and, after a lock failure, a second
 * time following a pause. Adapters are registered ahead of the boxes in both rounds, so the boxes
 * find them in place.
 */
#include "app/core/data/records/init_record_database.h"

#include "app/core/data/records/table_models.h"
#include "app/core/data/records/video_adapters.h"
#include "platform/clock.h"
#include "platform/debug_log.h"
#include "platform/key_value_store.h"
#include "toolkit/async.h"
#include "toolkit/service_registry.h"

#include <QFileInfo>

namespace {
// Lets the set-up run again on a store that is already up without opening a box twice.
void openIfClosed(RecordStore &store, const QString &name)
{
    if (!store.isBoxOpen(name))
        store.openBox(name);
}

// The texts of a file lock held by another process.
bool isLockFailure(const QString &error)
{
    // Goes by the wording of the message, case included. A lock error worded otherwise counts as a
    // different failure and gets no second try.
    return error.contains(QLatin1String("lock failed")) || error.contains(QLatin1String("Resource temporarily unavailable"));
}
} // namespace

QString recordStoreHome()
{
    const QString dataDir = qEnvironmentVariable("LUNAVEO_DATA_DIR");
    // An empty variable counts as unset. A filled one wins even while the key-value store works in
    // memory.
    if (!dataDir.isEmpty())
        return dataDir;
    const KeyValueStore &values = KeyValueStore::instance();
    if (!values.isPersistent())
        return QString();
    // Drops the file name: a store at /data/app/values.db gives /data/app.
    return QFileInfo(values.path()).absolutePath();
}

void registerRecordAdapters(RecordStore &store)
{
    const std::shared_ptr<RecordAdapter> adapters[] = {
        std::make_shared<VideoAdapter>(),
        std::make_shared<ArtistDataAdapter>(),
        std::make_shared<TrailerSourcesAdapter>(),
        std::make_shared<VideoTypeEnumAdapter>(),
        std::make_shared<VideoTypeAdapter>(),
        std::make_shared<BookmarkModelAdapter>(),
        std::make_shared<DownloadedModelAdapter>(),
        std::make_shared<FavoriteModelAdapter>(),
        std::make_shared<HistoryModelAdapter>(),
        std::make_shared<NotificationModelAdapter>(),
        std::make_shared<NewsNotificationModelAdapter>(),
    };
    for (const std::shared_ptr<RecordAdapter> &adapter : adapters) {
        // The second try comes through here with the same store, so type ids registered by the
        // first are skipped.
        if (!store.isAdapterRegistered(adapter->typeId()))
            store.registerAdapter(adapter);
    }
}

QCoro::Task<> initRecordDatabase(std::shared_ptr<RecordStore> store, QString home)
{
    QString firstError;
    try {
        store->init(home);
        registerRecordAdapters(*store);
        openIfClosed(*store, RecordBoxes::downloadedVideos);
        openIfClosed(*store, RecordBoxes::downloadTasks);
        openIfClosed(*store, RecordBoxes::bookmarkedVideos);
        co_return;
    } catch (...) {
        firstError = describeException(std::current_exception());
        debugLog(QStringLiteral("🚨 [Database Error] Failed to initialize the record store: ") + firstError);
        // Falling out of this handler leads to the second try. The wait has to sit after the block
        // because C++ does not allow co_await inside a catch handler.
        if (!isLockFailure(firstError))
            throw;
    }

    // Another process held the lock: let go of everything, wait, try once
    // more.
    try {
        debugLog(QStringLiteral("🔧 [Database] Attempting to clear lock files..."));
        // Boxes opened before the failure are closed here, which is why the openBox calls below
        // need no isBoxOpen check.
        store->closeAll();
        co_await Clock::instance().delay(500);
        store->init(home);
        registerRecordAdapters(*store);
        store->openBox(RecordBoxes::downloadedVideos);
        store->openBox(RecordBoxes::bookmarkedVideos);
        store->openBox(RecordBoxes::downloadTasks);
        debugLog(QStringLiteral("🗄️ [Database] Record store works again after the locks were cleared"));
    } catch (...) {
        debugLog(QStringLiteral("🚨 [Database Error] Recovering the record store failed: ")
                 + describeException(std::current_exception()));
        throw;
    }
}

QCoro::Task<> initRecordDatabase()
{
    return initRecordDatabase(locator().getShared<RecordStore>(), recordStoreHome());
}
