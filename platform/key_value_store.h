#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QCoro/QCoroTask>

#include <coroutine>
#include <memory>
#include <vector>

class QObject;
class QThreadPool;

// The flat persistent key-value store: one JSON file of typed entries.
//
// A value keeps the type it was written with: the boolean true, the text
// "true", the integer 1 and the double 1.0 are four different values, and
// read back as such. Supported values are bool, integers, double, text, text
// lists, and JSON-compatible lists and maps (QVariantList / QVariantMap).
//
// A change is made in memory at once (a read right after a write sees it);
// the file follows in batches: it is rewritten at most once per event-loop
// turn for all the changes made in it, on a worker thread, and once more when
// the application quits or the store is destroyed. A caller that needs its
// change on disk awaits flushed(). Without an application object (no event
// loop) every change is written at once.
//
// Each rewrite is atomic: a temporary file is synced and renamed over the old
// one, then the folder is synced, so after a crash or a power loss the file
// holds the values of one complete rewrite, and never loses one that was
// reported done. A rewrite that fails is logged; its changes stay in memory
// and go with the next rewrite. A file that cannot be read is moved aside and
// the store starts empty. Nothing here throws.
//
// Used from one thread (the one with the event loop).
class KeyValueStore
{
public:
    KeyValueStore();
    // Writes what is still pending, as at quit.
    ~KeyValueStore();
    KeyValueStore(const KeyValueStore &) = delete;
    KeyValueStore &operator=(const KeyValueStore &) = delete;

    // The process-wide default container.
    static KeyValueStore &instance();

    // A named container ("video_settings", ...): a file of its own,
    // "<name>.json" beside the default store's file, opened and loaded
    // synchronously on the first call of the run, so its first read already
    // sees what was saved. While the default store works in memory (or was
    // never opened on a file) a named container does the same. Names are
    // the app's own constants: anything but letters, digits, "_" and "-" is
    // refused with an in-memory container.
    static KeyValueStore &container(const QString &name);
    // Forgets every named container (tests re-open them from their files).
    static void resetContainersForTest();

    // Opens the file. With an empty path the file is "store.json" in
    // LUNAVEO_DATA_DIR, else the user's data folder. Idempotent: once the
    // file is open, a call with an empty path or the same path does nothing.
    //
    // Answers false (and sets lastError()) when the file cannot be used; the
    // store then keeps its values in memory. A later call tries the file
    // again and, when it opens, keeps the values written in the meantime.
    // A call with another path while a file is open writes what is pending
    // to the old file, then switches to the new one.
    bool init(const QString &path = QString());
    bool isInitialized() const { return m_initialized; }
    bool isPersistent() const { return !m_path.isEmpty(); }
    QString path() const { return m_path; }
    QString lastError() const { return m_lastError; }

    // Forces the in-memory mode (after writing what is pending to the file).
    void initInMemory();

    QVariant read(const QString &key) const;
    bool contains(const QString &key) const;
    // The changes below take effect in memory at once and reach the file with
    // the next rewrite. They answer false while the file cannot be written
    // (the last rewrite failed); the change is kept all the same.
    bool write(const QString &key, const QVariant &value);
    bool remove(const QString &key);
    // Removes every key of `keys` in one change (one rewrite for all).
    bool removeKeys(const QStringList &keys);
    bool clear();
    // In key order.
    QStringList keys() const;

    // Completes once every change made before the call is on disk, starting
    // a rewrite when none is due. Answers true then; false when the store has
    // no file or the rewrite that held the changes failed (they stay in
    // memory and go with the next rewrite).
    QCoro::Task<bool> flushed();
    // Writes what is pending now, on this thread, and answers whether the
    // file holds every change. Called when the application quits.
    bool flushNow();
    // Rewrites that reached the disk since the store was made.
    int rewriteCount() const { return m_rewriteCount; }

    // Writes what is pending, then drops the in-memory state so a test can
    // re-open a file from scratch.
    void resetForTest();

    static QString defaultPath();

private:
    struct Rewrite;
    struct RewriteAwaiter;
    struct Waiter
    {
        quint64 change;
        std::coroutine_handle<> handle;
        bool *result;
    };

    bool load(const QString &path, QMap<QString, QVariant> *values);
    void fail(const QString &error);
    void changed();
    void schedule();
    void startRewrite();
    void finishRewrite(std::shared_ptr<Rewrite> rewrite);
    std::shared_ptr<Rewrite> makeRewrite() const;
    bool pending() const { return !m_path.isEmpty() && m_change > m_durable; }
    QObject *context();

    QString m_path;
    QString m_lastError;
    bool m_initialized = false;
    QMap<QString, QVariant> m_values;

    // Changes are numbered; m_durable is the last one known to be on disk.
    quint64 m_change = 0;
    quint64 m_durable = 0;
    bool m_scheduled = false;
    bool m_lastRewriteFailed = false;
    int m_failedRewrites = 0;
    int m_rewriteCount = 0;
    std::shared_ptr<Rewrite> m_running;
    std::vector<Waiter> m_waiters;
    // Made on first use, on the thread of the event loop.
    std::unique_ptr<QObject> m_context;
    std::unique_ptr<QThreadPool> m_worker;
};
