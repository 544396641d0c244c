#pragma once

// The typed record store: named boxes of records in one SQLite database.
//
// A box is a table: an auto-increment integer key, the value's bytes, and a
// "tag" column with an index, filled from the record's adapter, so that a box
// can be searched by tag without decoding its records. The bytes are the
// generic value encoding below; a record's bytes are exactly what its adapter
// wrote. Opening a box makes sure its table exists and decodes nothing;
// records are decoded when they are read, so a record that cannot be decoded
// fails only the reads that meet it.
//
// The database runs in WAL mode with synchronous=NORMAL: every write is its
// own transaction (or part of one given to transaction()) and returns after
// its commit, so a killed process loses no committed write. A write lock held
// by another process longer than the busy time-out fails the operation with
// an error whose text contains "lock failed".
//
// Generic value encoding. Each value starts with one kind marker byte:
//
//   0x00            null
//   0x01            text: byte length (uint32, little endian), then UTF-8
//   0x02            integer: int64, little endian
//   0x03            list: element count (uint32, little endian), then each
//                   element as a value
//   0x04            local date-time: milliseconds since the epoch (int64,
//                   little endian); read back in local time
//   0x20 + type id  a record of a registered adapter (type ids 0 to 223),
//                   followed by the bytes the adapter writes
//
// Any other marker, and bytes that end before a value is complete, fail the
// read with RecordStoreError.
//
// Everything runs on the one UI thread; the store is not thread-safe.

#include "platform/stored_record.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

struct sqlite3;

// Every failure of the record store: SQLite errors, undecodable bytes, a
// value of the wrong kind, a missing adapter.
class RecordStoreError : public std::runtime_error
{
public:
    explicit RecordStoreError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

// One value of the generic encoding.
class RecordValue
{
public:
    enum class Kind { null, text, integer, list, dateTime, record };

    RecordValue() = default;
    static RecordValue text(const QString &value);
    static RecordValue integer(qint64 value);
    static RecordValue list(std::vector<RecordValue> values);
    static RecordValue dateTime(const QDateTime &value);
    static RecordValue record(quint8 typeId, std::any value);
    // Null for an absent value.
    static RecordValue optionalText(const std::optional<QString> &value);
    static RecordValue optionalDateTime(const std::optional<QDateTime> &value);

    Kind kind() const { return m_kind; }
    bool isNull() const { return m_kind == Kind::null; }
    static QString kindName(Kind kind);

    // The value as its kind; any other kind throws RecordStoreError.
    QString toText() const;
    qint64 toInteger() const;
    QDateTime toDateTime() const;
    const std::vector<RecordValue> &toList() const;
    quint8 typeId() const;
    const std::any &recordValue() const;

    // The nested record as `T`; another kind or type throws RecordStoreError.
    template<typename T>
    T toRecord() const
    {
        const T *typed = m_kind == Kind::record ? std::any_cast<T>(&m_record) : nullptr;
        if (!typed)
            throw RecordStoreError(QStringLiteral("expected a record of type %1, found %2")
                                       .arg(QString::fromLatin1(typeid(T).name()), describe()));
        return *typed;
    }

    // "text", "record 3" and so on, for error messages.
    QString describe() const;

private:
    void expect(Kind kind) const;

    Kind m_kind = Kind::null;
    QString m_text;
    qint64 m_integer = 0;
    std::vector<RecordValue> m_list;
    QDateTime m_dateTime;
    quint8 m_typeId = 0;
    std::any m_record;
};

class RecordStore;

// Writes values in the generic encoding; nested records through the store's
// adapters.
class RecordWriter
{
public:
    explicit RecordWriter(const RecordStore &store) : m_store(store) {}

    void writeByte(quint8 byte) { m_bytes.append(char(byte)); }
    void write(const RecordValue &value);
    const QByteArray &bytes() const { return m_bytes; }

private:
    void writeUint32(quint32 value);
    void writeInt64(qint64 value);

    const RecordStore &m_store;
    QByteArray m_bytes;
};

// Reads values of the generic encoding; nested records through the store's
// adapters.
class RecordReader
{
public:
    RecordReader(const RecordStore &store, QByteArray bytes) : m_store(store), m_bytes(std::move(bytes)) {}

    quint8 readByte();
    RecordValue read();
    int remaining() const { return int(m_bytes.size()) - m_position; }

private:
    const char *take(int count);
    quint32 readUint32();
    qint64 readInt64();

    const RecordStore &m_store;
    QByteArray m_bytes;
    int m_position = 0;
    int m_depth = 0;
};

// Turns one record type into bytes and back. Adapters hold no state; the
// store keeps one per type id.
class RecordAdapter
{
public:
    virtual ~RecordAdapter() = default;
    virtual quint8 typeId() const = 0;
    // The C++ type of the records (for typed boxes).
    virtual std::type_index recordType() const = 0;
    virtual std::any read(RecordReader &reader) const = 0;
    virtual void write(RecordWriter &writer, const std::any &record) const = 0;
    // The tag a box keeps in its indexed column for this record, if any.
    virtual std::optional<QString> tagOf(const std::any &record) const = 0;
};

// An adapter for records of type `T`.
template<typename T>
class TypedRecordAdapter : public RecordAdapter
{
public:
    virtual T readRecord(RecordReader &reader) const = 0;
    virtual void writeRecord(RecordWriter &writer, const T &record) const = 0;
    virtual std::optional<QString> tagOfRecord(const T &) const { return std::nullopt; }

    std::type_index recordType() const final { return std::type_index(typeid(T)); }
    std::any read(RecordReader &reader) const final { return readRecord(reader); }
    void write(RecordWriter &writer, const std::any &record) const final { writeRecord(writer, cast(record)); }
    std::optional<QString> tagOf(const std::any &record) const final { return tagOfRecord(cast(record)); }

private:
    const T &cast(const std::any &record) const
    {
        const T *typed = std::any_cast<T>(&record);
        if (!typed)
            throw RecordStoreError(QStringLiteral("the adapter of type id %1 was given another type").arg(typeId()));
        return *typed;
    }
};

// One box: a table of the store. Handles stay valid while the store lives:
// a box closed by RecordStore::closeAll() opens again on its next use.
class RecordBox : public std::enable_shared_from_this<RecordBox>
{
public:
    RecordBox(std::weak_ptr<RecordStore> store, QString name);

    QString name() const { return m_name; }
    bool isOpen() const { return m_open; }

    // Adds a value under a new key and answers the key.
    qint64 add(const RecordValue &value);
    void put(qint64 key, const RecordValue &value);
    std::optional<RecordValue> get(qint64 key);
    bool deleteKey(qint64 key);
    void clear();
    int count();
    QList<qint64> keys();
    // Keys whose tag column equals `tag`, in key order; decodes nothing.
    QList<qint64> keysWithTag(const QString &tag);
    // Every entry in key order; the first record that cannot be decoded
    // fails the read.
    QList<std::pair<qint64, RecordValue>> entries();
    // The entries whose tag column equals `tag`, in key order.
    QList<std::pair<qint64, RecordValue>> entriesWithTag(const QString &tag);

    // The value of a typed box entry: QString or a registered record type.
    template<typename T>
    RecordValue valueOf(const T &record) const;
    template<typename T>
    T recordOf(qint64 key, const RecordValue &value);
    // Binds `record` to this box under `key`.
    void bindRecord(StoredRecord &record, qint64 key);

private:
    friend class RecordStore;
    std::shared_ptr<RecordStore> store() const;
    // Opens the box again when it was closed.
    sqlite3 *ready();
    // Decoded entries in key order, optionally where `condition` (with ?1
    // bound to `tag`) holds.
    QList<std::pair<qint64, RecordValue>> select(const QString &condition, const QString &tag);
    std::optional<QString> tagOf(const RecordValue &value) const;

    std::weak_ptr<RecordStore> m_store;
    QString m_name;
    bool m_open = false;
};

// A box of values of type `T` (QString or a registered record type).
// Records that derive from StoredRecord are bound to this box and their key
// when they are added or read.
template<typename T>
class Box
{
public:
    Box() = default;
    explicit Box(std::shared_ptr<RecordBox> box) : m_box(std::move(box)) {}

    bool isValid() const { return bool(m_box); }
    RecordBox &raw() const { return *m_box; }
    std::shared_ptr<RecordBox> handle() const { return m_box; }

    qint64 add(const T &record) { return m_box->add(m_box->valueOf(record)); }
    // Adds `record` and binds it to its new key.
    qint64 add(T &record)
    {
        const qint64 key = m_box->add(m_box->valueOf(record));
        bind(record, key);
        return key;
    }
    void put(qint64 key, const T &record) { m_box->put(key, m_box->valueOf(record)); }
    std::optional<T> get(qint64 key)
    {
        if (const std::optional<RecordValue> value = m_box->get(key))
            return m_box->template recordOf<T>(key, *value);
        return std::nullopt;
    }
    QList<T> values() { return typed(m_box->entries()); }
    QList<T> valuesWithTag(const QString &tag) { return typed(m_box->entriesWithTag(tag)); }

private:
    void bind(T &record, qint64 key);
    QList<T> typed(const QList<std::pair<qint64, RecordValue>> &entries)
    {
        QList<T> records;
        records.reserve(entries.size());
        for (const auto &[key, value] : entries)
            records.append(m_box->template recordOf<T>(key, value));
        return records;
    }

    std::shared_ptr<RecordBox> m_box;
};

// The store: the adapter registry by type id and the boxes of one database
// file. Always held by a shared pointer (boxes refer back to it).
class RecordStore : public std::enable_shared_from_this<RecordStore>
{
public:
    static constexpr const char *databaseFileName = "records.sqlite";
    static constexpr int defaultBusyTimeoutMs = 1000;

    RecordStore();
    ~RecordStore();
    RecordStore(const RecordStore &) = delete;
    RecordStore &operator=(const RecordStore &) = delete;

    // Opens (creating it when missing) the database in the folder `home`;
    // an empty `home` keeps the database in memory. Calling it again with the
    // same folder while the database is open does nothing; after closeAll()
    // it opens the database again. Throws RecordStoreError.
    void init(const QString &home);
    bool isInitialized() const { return m_db != nullptr; }
    QString home() const { return m_home; }
    // The database file; empty in memory.
    QString databasePath() const;
    // How long an operation waits for another process's write lock.
    void setBusyTimeout(int ms);

    // Adapters. Registering a second adapter for a type id throws.
    void registerAdapter(std::shared_ptr<RecordAdapter> adapter);
    bool isAdapterRegistered(quint8 typeId) const;
    const RecordAdapter *adapter(quint8 typeId) const;
    // The type id registered for the C++ type `T`; throws when there is none.
    template<typename T>
    quint8 typeIdOf() const
    {
        const auto it = m_typeIds.find(std::type_index(typeid(T)));
        if (it == m_typeIds.end())
            throw RecordStoreError(QStringLiteral("no adapter registered for %1").arg(QLatin1String(typeid(T).name())));
        return it->second;
    }

    QByteArray encode(const RecordValue &value) const;
    RecordValue decode(const QByteArray &bytes) const;

    // Opens the box `name` (letters, digits and underscores): makes sure its
    // table exists and answers its handle, the same handle every time. An
    // open box is answered as it is. Throws RecordStoreError.
    std::shared_ptr<RecordBox> openBox(const QString &name);
    template<typename T>
    Box<T> openTypedBox(const QString &name)
    {
        return Box<T>(openBox(name));
    }
    bool isBoxOpen(const QString &name) const;
    QStringList openBoxNames() const;
    // How many times a box table was opened, for diagnostics.
    int boxOpenings() const { return m_boxOpenings; }

    // Closes every open box and the database; handles stay valid and open
    // again on their next use.
    void closeAll();

    // Runs `work` in one transaction: every write inside it is committed
    // together, or none when `work` throws (the error is rethrown). Nested
    // calls join the outer transaction.
    void transaction(const std::function<void()> &work);

private:
    friend class RecordBox;
    void connect();
    sqlite3 *database();
    void openTable(RecordBox &box);

    QString m_home;
    bool m_homeSet = false;
    sqlite3 *m_db = nullptr;
    int m_busyTimeoutMs = defaultBusyTimeoutMs;
    int m_transactionDepth = 0;
    int m_boxOpenings = 0;
    std::unordered_map<quint8, std::shared_ptr<RecordAdapter>> m_adapters;
    std::unordered_map<std::type_index, quint8> m_typeIds;
    QHash<QString, std::shared_ptr<RecordBox>> m_boxes;
};

template<typename T>
RecordValue RecordBox::valueOf(const T &record) const
{
    if constexpr (std::is_same_v<T, QString>)
        return RecordValue::text(record);
    else
        return RecordValue::record(store()->template typeIdOf<T>(), std::any(record));
}

template<typename T>
T RecordBox::recordOf(qint64 key, const RecordValue &value)
{
    if constexpr (std::is_same_v<T, QString>) {
        Q_UNUSED(key);
        return value.toText();
    } else {
        T record = value.toRecord<T>();
        if constexpr (std::is_base_of_v<StoredRecord, T>)
            bindRecord(record, key);
        return record;
    }
}

template<typename T>
void Box<T>::bind(T &record, qint64 key)
{
    if constexpr (std::is_base_of_v<StoredRecord, T>)
        m_box->bindRecord(record, key);
    else
        Q_UNUSED(key);
}
