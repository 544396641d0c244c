#pragma once

#include <QHash>
#include <QString>
#include <QVariant>

// The flat persistent key-value store: one JSON file of typed entries.
//
// A value keeps the type it was written with: the boolean true, the text
// "true", the integer 1 and the double 1.0 are four different values, and
// read back as such. Supported values are bool, integers, double, text, text
// lists, and JSON-compatible lists and maps (QVariantList / QVariantMap).
//
// Writes go to disk atomically (write a temporary file, then rename). A file
// that cannot be read is moved aside and the store starts empty. Nothing here
// throws: failures answer false.
class KeyValueStore
{
public:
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
    // A call with another path while a file is open switches to that file.
    bool init(const QString &path = QString());
    bool isInitialized() const { return m_initialized; }
    bool isPersistent() const { return !m_path.isEmpty(); }
    QString path() const { return m_path; }
    QString lastError() const { return m_lastError; }

    // Forces the in-memory mode.
    void initInMemory();

    QVariant read(const QString &key) const;
    bool contains(const QString &key) const;
    bool write(const QString &key, const QVariant &value);
    bool remove(const QString &key);
    bool clear();
    QStringList keys() const;

    // Drops the in-memory state so a test can re-open a file from scratch.
    void resetForTest();

    static QString defaultPath();

private:
    bool load(const QString &path, QHash<QString, QVariant> *values);
    bool flush();
    void fail(const QString &error);

    QString m_path;
    QString m_lastError;
    bool m_initialized = false;
    QHash<QString, QVariant> m_values;
};
