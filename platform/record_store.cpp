/*
 * Keeps typed values in an SQLite database, one table per box. On the way in, RecordWriter encodes
 * a value, registered adapters write the fields of records, and the bytes go into a row with an
 * optional tag; RecordReader takes the same path back. The store owns the connection, the adapters
 * and the box handles, while boxes point back weakly. init() must come before any use of a table,
 * and a record's adapter must be registered before it is written or read. After closeAll() old
 * handles still work, since table operations reopen what they need.
 */
#include "platform/record_store.h"

#include <QDir>
#include <QRegularExpression>
#include <QtEndian>

#include <sqlite3.h>

namespace {
// The first byte of each encoded value. These numbers are in stored rows, so changing one makes
// existing data unreadable.
constexpr quint8 markerNull = 0x00;
constexpr quint8 markerText = 0x01;
constexpr quint8 markerInteger = 0x02;
constexpr quint8 markerList = 0x03;
constexpr quint8 markerDateTime = 0x04;
constexpr quint8 markerRecord = 0x20;
// A record's marker is 0x20 plus its type id and must fit in one byte, so the highest id is 223.
// Id 224 would wrap round to 0x00, the marker for null.
constexpr int maxTypeId = 0xFF - markerRecord;
// Records nest (an episode holds its series); deeper nesting than this is
// taken for damaged bytes rather than risking the stack.
constexpr int maxNesting = 64;

// An SQLite failure as a store error. Busy and locked results (another
// connection holds the lock longer than the busy time-out) say "lock failed".
[[noreturn]] void fail(sqlite3 *db, int rc, const QString &what)
{
    // The connection has the more exact message; without one, only the general text for the code
    // is left.
    const QString message = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    // Extended codes keep the primary code in the low byte: SQLITE_BUSY_SNAPSHOT is 517, and 517 &
    // 0xFF gives 5, SQLITE_BUSY.
    const int primary = rc & 0xFF;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        throw RecordStoreError(QStringLiteral("%1: lock failed: %2").arg(what, message));
    throw RecordStoreError(QStringLiteral("%1: %2").arg(what, message));
}

// Rows that the SQL returns are dropped, so this suits statements that only have to succeed.
void exec(sqlite3 *db, const char *sql, const QString &what)
{
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        fail(db, rc, what);
}

// One prepared statement, finalized when it goes out of scope.
class Statement
{
public:
    // `what` names the operation in later error messages. When preparing fails the destructor does
    // not run, but SQLite has then left the statement null, so nothing leaks.
    Statement(sqlite3 *db, const QString &sql, QString what) : m_db(db), m_what(std::move(what))
    {
        const QByteArray text = sql.toUtf8();
        const int rc = sqlite3_prepare_v2(db, text.constData(), int(text.size()), &m_statement, nullptr);
        if (rc != SQLITE_OK)
            fail(db, rc, m_what);
    }
    // Finalizing also ends a read that was not stepped to its end, as in get(), and does nothing
    // for a null statement.
    ~Statement() { sqlite3_finalize(m_statement); }
    // A copy would finalize the same statement twice.
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    // Parameters are numbered from 1, while the columns read below are numbered from 0.
    void bind(int index, qint64 value) { check(sqlite3_bind_int64(m_statement, index, value)); }
    void bind(int index, const QString &value)
    {
        const QByteArray text = value.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes at once; `text` is gone when this method
        // returns, before the statement is stepped.
        check(sqlite3_bind_text(m_statement, index, text.constData(), int(text.size()), SQLITE_TRANSIENT));
    }
    // An absent value is stored as SQL NULL, which differs from an empty text.
    void bind(int index, const std::optional<QString> &value)
    {
        if (value)
            bind(index, *value);
        else
            check(sqlite3_bind_null(m_statement, index));
    }
    void bindBlob(int index, const QByteArray &value)
    {
        check(sqlite3_bind_blob(m_statement, index, value.constData(), int(value.size()), SQLITE_TRANSIENT));
    }

    // True while there is a row; false when the statement is done.
    bool step()
    {
        const int rc = sqlite3_step(m_statement);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        // fail() does not return, so no value is needed after it.
        fail(m_db, rc, m_what);
    }
    // Columns can be read only while the last step() returned true.
    qint64 integer(int column) const { return sqlite3_column_int64(m_statement, column); }
    QByteArray blob(int column) const
    {
        // The pointer belongs to SQLite and lasts only until the next step, so the bytes are
        // copied out. An empty blob comes back as a null pointer and becomes an empty array.
        const void *data = sqlite3_column_blob(m_statement, column);
        const int size = sqlite3_column_bytes(m_statement, column);
        return data ? QByteArray(static_cast<const char *>(data), size) : QByteArray();
    }

private:
    void check(int rc)
    {
        if (rc != SQLITE_OK)
            fail(m_db, rc, m_what);
    }

    sqlite3 *m_db;
    QString m_what;
    sqlite3_stmt *m_statement = nullptr;
};

// A double quote inside the name is not escaped, so the name must have passed isValidBoxName()
// first.
QString quoted(const QString &name) { return QLatin1Char('"') + name + QLatin1Char('"'); }

// Table names cannot be bound as parameters and become part of the SQL text, hence the narrow
// pattern. SQLite reserves names that begin with "sqlite_", in any letter case.
bool isValidBoxName(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return pattern.match(name).hasMatch() && !name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive);
}
} // namespace

// --- RecordValue -------------------------------------------------------------

RecordValue RecordValue::text(const QString &value)
{
    RecordValue v;
    v.m_kind = Kind::text;
    v.m_text = value;
    return v;
}

RecordValue RecordValue::integer(qint64 value)
{
    RecordValue v;
    v.m_kind = Kind::integer;
    v.m_integer = value;
    return v;
}

RecordValue RecordValue::list(std::vector<RecordValue> values)
{
    RecordValue v;
    v.m_kind = Kind::list;
    v.m_list = std::move(values);
    return v;
}

RecordValue RecordValue::dateTime(const QDateTime &value)
{
    // An invalid date-time has no moment to write as milliseconds, so it is refused when the value
    // is made and not later during encoding.
    if (!value.isValid())
        throw RecordStoreError(QStringLiteral("an invalid date-time cannot be stored"));
    RecordValue v;
    v.m_kind = Kind::dateTime;
    v.m_dateTime = value;
    return v;
}

RecordValue RecordValue::record(quint8 typeId, std::any value)
{
    RecordValue v;
    v.m_kind = Kind::record;
    v.m_typeId = typeId;
    v.m_record = std::move(value);
    return v;
}

// No text becomes the null value, so an empty text and a missing one stay distinct in the stored
// bytes.
RecordValue RecordValue::optionalText(const std::optional<QString> &value)
{
    return value ? text(*value) : RecordValue();
}

RecordValue RecordValue::optionalDateTime(const std::optional<QDateTime> &value)
{
    return value ? dateTime(*value) : RecordValue();
}

QString RecordValue::kindName(Kind kind)
{
    switch (kind) {
    case Kind::null:
        return QStringLiteral("null");
    case Kind::text:
        return QStringLiteral("text");
    case Kind::integer:
        return QStringLiteral("integer");
    case Kind::list:
        return QStringLiteral("list");
    case Kind::dateTime:
        return QStringLiteral("date-time");
    case Kind::record:
        return QStringLiteral("record");
    }
    return QString();
}

QString RecordValue::describe() const
{
    if (m_kind == Kind::record)
        return QStringLiteral("record of type id %1").arg(m_typeId);
    return kindName(m_kind);
}

// The typed accessors below call this first, so a wrong kind throws and is never converted:
// toText() on an integer reports "expected text, found integer".
void RecordValue::expect(Kind kind) const
{
    if (m_kind != kind)
        throw RecordStoreError(QStringLiteral("expected %1, found %2").arg(kindName(kind), describe()));
}

QString RecordValue::toText() const
{
    expect(Kind::text);
    return m_text;
}

qint64 RecordValue::toInteger() const
{
    expect(Kind::integer);
    return m_integer;
}

QDateTime RecordValue::toDateTime() const
{
    expect(Kind::dateTime);
    return m_dateTime;
}

// The reference points into this value and must not outlive it.
const std::vector<RecordValue> &RecordValue::toList() const
{
    expect(Kind::list);
    return m_list;
}

quint8 RecordValue::typeId() const
{
    expect(Kind::record);
    return m_typeId;
}

const std::any &RecordValue::recordValue() const
{
    expect(Kind::record);
    return m_record;
}

// --- Writer and reader -------------------------------------------------------

void RecordWriter::writeUint32(quint32 value)
{
    char bytes[4];
    // The byte order is fixed, so the stored form does not depend on the machine: 5 becomes 05 00
    // 00 00.
    qToLittleEndian(value, bytes);
    m_bytes.append(bytes, 4);
}

void RecordWriter::writeInt64(qint64 value)
{
    char bytes[8];
    qToLittleEndian(value, bytes);
    m_bytes.append(bytes, 8);
}

// Appends the marker and then the content, calling itself for list elements. The text "ab" becomes
// 01, the length 02 00 00 00, then 61 62.
void RecordWriter::write(const RecordValue &value)
{
    switch (value.kind()) {
    case RecordValue::Kind::null:
        writeByte(markerNull);
        return;
    case RecordValue::Kind::text: {
        const QByteArray utf8 = value.toText().toUtf8();
        writeByte(markerText);
        // The length counts UTF-8 bytes, not characters: "é" has length 2.
        writeUint32(quint32(utf8.size()));
        m_bytes.append(utf8);
        return;
    }
    case RecordValue::Kind::integer:
        writeByte(markerInteger);
        writeInt64(value.toInteger());
        return;
    case RecordValue::Kind::list:
        writeByte(markerList);
        writeUint32(quint32(value.toList().size()));
        for (const RecordValue &element : value.toList())
            write(element);
        return;
    case RecordValue::Kind::dateTime:
        writeByte(markerDateTime);
        // Only the moment is kept, to the millisecond. The time zone is not written, and read()
        // gives the same moment in local time.
        writeInt64(value.toDateTime().toMSecsSinceEpoch());
        return;
    case RecordValue::Kind::record: {
        const quint8 typeId = value.typeId();
        const RecordAdapter *adapter = m_store.adapter(typeId);
        if (!adapter || typeId > maxTypeId)
            throw RecordStoreError(QStringLiteral("no adapter registered for type id %1").arg(typeId));
        // Type id 3 gives marker 0x23.
        writeByte(quint8(markerRecord + typeId));
        // The adapter writes the fields through this same writer, and no length is stored around
        // them. Its read() must therefore consume exactly what its write() produced, or everything
        // after the record is read from the wrong place.
        adapter->write(*this, value.recordValue());
        return;
    }
    }
}

// All reading goes through here, so no read can pass the end of the bytes. The count is compared
// with what remains before the position moves, and a failed call leaves the position unchanged.
const char *RecordReader::take(int count)
{
    if (count < 0 || remaining() < count)
        throw RecordStoreError(QStringLiteral("record bytes end early"));
    const char *data = m_bytes.constData() + m_position;
    m_position += count;
    return data;
}

quint8 RecordReader::readByte() { return quint8(*take(1)); }

quint32 RecordReader::readUint32() { return qFromLittleEndian<quint32>(take(4)); }

qint64 RecordReader::readInt64() { return qFromLittleEndian<qint64>(take(8)); }

// Reads one value from the current position and leaves the position just behind it, so adapters
// can call it once per field.
RecordValue RecordReader::read()
{
    const quint8 marker = readByte();
    switch (marker) {
    case markerNull:
        return RecordValue();
    case markerText: {
        const quint32 length = readUint32();
        // Compared as unsigned before the casts to int: a damaged length of 0xFFFFFFFF would turn
        // into -1.
        if (length > quint32(remaining()))
            throw RecordStoreError(QStringLiteral("record bytes end early"));
        return RecordValue::text(QString::fromUtf8(take(int(length)), int(length)));
    }
    case markerInteger:
        return RecordValue::integer(readInt64());
    case markerList: {
        const quint32 count = readUint32();
        // Every element takes at least its marker byte.
        if (count > quint32(remaining()))
            throw RecordStoreError(QStringLiteral("record bytes end early"));
        std::vector<RecordValue> elements;
        // The check above also bounds this: without it, four damaged bytes could ask for room for
        // billions of elements.
        elements.reserve(count);
        for (quint32 i = 0; i < count; ++i)
            elements.push_back(read());
        return RecordValue::list(std::move(elements));
    }
    case markerDateTime:
        return RecordValue::dateTime(QDateTime::fromMSecsSinceEpoch(readInt64()));
    default:
        break;
    }
    // Markers 0x05 to 0x1F have no meaning and end up here.
    if (marker < markerRecord)
        throw RecordStoreError(QStringLiteral("unknown value marker 0x%1").arg(marker, 2, 16, QLatin1Char('0')));
    const quint8 typeId = quint8(marker - markerRecord);
    const RecordAdapter *adapter = m_store.adapter(typeId);
    if (!adapter)
        throw RecordStoreError(QStringLiteral("no adapter registered for type id %1").arg(typeId));
    // Counts the records being read at this moment: up before the adapter reads the fields, which
    // may hold further records, and down once it is done.
    if (++m_depth > maxNesting)
        throw RecordStoreError(QStringLiteral("records nested too deeply"));
    std::any record = adapter->read(*this);
    --m_depth;
    return RecordValue::record(typeId, std::move(record));
}

// --- StoredRecord ------------------------------------------------------------

QString StoredRecord::storedBoxName() const
{
    // The box is held weakly, so a record does not keep it alive; with no box left the name is
    // empty.
    const std::shared_ptr<RecordBox> box = m_box.lock();
    return box ? box->name() : QString();
}

// Needs both a key and a living box, which bindRecord() sets. The record keeps its key afterwards,
// so a second call normally finds no row and returns false.
bool StoredRecord::deleteFromBox() const
{
    const std::shared_ptr<RecordBox> box = m_box.lock();
    if (!m_key || !box)
        throw RecordStoreError(QStringLiteral("the record is not in a box"));
    return box->deleteKey(*m_key);
}

// --- RecordBox ---------------------------------------------------------------

RecordBox::RecordBox(std::weak_ptr<RecordStore> store, QString name) : m_store(std::move(store)), m_name(std::move(name)) {}

// The store holds its boxes in m_boxes, so a strong pointer back would keep both alive for ever. A
// box that outlives its store throws here.
std::shared_ptr<RecordStore> RecordBox::store() const
{
    std::shared_ptr<RecordStore> store = m_store.lock();
    if (!store)
        throw RecordStoreError(QStringLiteral("%1: the record store is gone").arg(m_name));
    return store;
}

// Table operations start here. A box whose flag closeAll() has cleared gets its table checked
// again, and database() reconnects when needed. The returned connection still belongs to the
// store.
sqlite3 *RecordBox::ready()
{
    const std::shared_ptr<RecordStore> owner = store();
    if (!m_open)
        owner->openTable(*this);
    return owner->database();
}

// Only links the object to its row, so that deleteFromBox() can work; nothing is written.
void RecordBox::bindRecord(StoredRecord &record, qint64 key)
{
    record.m_box = weak_from_this();
    record.m_key = key;
}

// The tag is stored in its own column beside the bytes, so rows can be picked by it without
// decoding them. Values that are not records have none.
std::optional<QString> RecordBox::tagOf(const RecordValue &value) const
{
    if (value.kind() != RecordValue::Kind::record)
        return std::nullopt;
    const RecordAdapter *adapter = store()->adapter(value.typeId());
    return adapter ? adapter->tagOf(value.recordValue()) : std::nullopt;
}

qint64 RecordBox::add(const RecordValue &value)
{
    sqlite3 *db = ready();
    // Encoding comes before the insert, so a value that cannot be encoded throws with the table
    // unchanged.
    const QByteArray bytes = store()->encode(value);
    Statement insert(db, QStringLiteral("INSERT INTO %1 (value, tag) VALUES (?1, ?2)").arg(quoted(m_name)),
                     m_name + QStringLiteral(": add"));
    insert.bindBlob(1, bytes);
    insert.bind(2, tagOf(value));
    insert.step();
    // SQLite keeps this number per connection, so it must be read before anything else inserts.
    return sqlite3_last_insert_rowid(db);
}

// REPLACE removes an existing row and inserts a new one, so the old tag goes too. The key also
// moves the automatic numbering: after put() under 10 in a fresh box, the next add() gets 11.
void RecordBox::put(qint64 key, const RecordValue &value)
{
    sqlite3 *db = ready();
    const QByteArray bytes = store()->encode(value);
    Statement upsert(db,
                     QStringLiteral("INSERT OR REPLACE INTO %1 (key, value, tag) VALUES (?1, ?2, ?3)").arg(quoted(m_name)),
                     m_name + QStringLiteral(": put"));
    upsert.bind(1, key);
    upsert.bindBlob(2, bytes);
    upsert.bind(3, tagOf(value));
    upsert.step();
}

// A missing key gives none, a stored null gives a null value, and bytes that do not decode throw
// with the box and key in the message.
std::optional<RecordValue> RecordBox::get(qint64 key)
{
    Statement select(ready(), QStringLiteral("SELECT value FROM %1 WHERE key = ?1").arg(quoted(m_name)),
                     m_name + QStringLiteral(": read"));
    select.bind(1, key);
    if (!select.step())
        return std::nullopt;
    try {
        return store()->decode(select.blob(0));
    } catch (const RecordStoreError &error) {
        throw RecordStoreError(
            QStringLiteral("%1: record %2 cannot be read: %3").arg(m_name).arg(key).arg(QString::fromUtf8(error.what())));
    }
}

bool RecordBox::deleteKey(qint64 key)
{
    sqlite3 *db = ready();
    Statement remove(db, QStringLiteral("DELETE FROM %1 WHERE key = ?1").arg(quoted(m_name)),
                     m_name + QStringLiteral(": delete"));
    remove.bind(1, key);
    remove.step();
    // This is the count of the last finished change on the connection, so it has to be read right
    // after the delete. False means that no row had the key.
    return sqlite3_changes(db) > 0;
}

// The table and its numbering stay, so add() does not hand out the deleted keys again.
void RecordBox::clear()
{
    sqlite3 *db = ready();
    Statement remove(db, QStringLiteral("DELETE FROM %1").arg(quoted(m_name)), m_name + QStringLiteral(": clear"));
    remove.step();
}

int RecordBox::count()
{
    Statement counting(ready(), QStringLiteral("SELECT count(*) FROM %1").arg(quoted(m_name)),
                       m_name + QStringLiteral(": count"));
    // count(*) yields one row even for an empty table, so the result of step() needs no test.
    counting.step();
    return int(counting.integer(0));
}

// Nothing is decoded here, so the keys can be listed even when a record's bytes are unreadable or
// its adapter is not registered.
QList<qint64> RecordBox::keys()
{
    Statement select(ready(), QStringLiteral("SELECT key FROM %1 ORDER BY key").arg(quoted(m_name)),
                     m_name + QStringLiteral(": keys"));
    QList<qint64> keys;
    while (select.step())
        keys.append(select.integer(0));
    return keys;
}

// Rows stored without a tag have NULL there and match no tag, not even an empty one.
QList<qint64> RecordBox::keysWithTag(const QString &tag)
{
    Statement select(ready(), QStringLiteral("SELECT key FROM %1 WHERE tag = ?1 ORDER BY key").arg(quoted(m_name)),
                     m_name + QStringLiteral(": keys by tag"));
    select.bind(1, tag);
    QList<qint64> keys;
    while (select.step())
        keys.append(select.integer(0));
    return keys;
}

QList<std::pair<qint64, RecordValue>> RecordBox::entries() { return select(QString(), QString()); }

QList<std::pair<qint64, RecordValue>> RecordBox::entriesWithTag(const QString &tag)
{
    return select(QStringLiteral("tag = ?1"), tag);
}

// `condition` goes into the SQL as it stands, so it must be fixed text, with the tag given as ?1.
// An empty condition selects all rows.
QList<std::pair<qint64, RecordValue>> RecordBox::select(const QString &condition, const QString &tag)
{
    sqlite3 *db = ready();
    const std::shared_ptr<RecordStore> owner = store();
    QString sql = QStringLiteral("SELECT key, value FROM %1").arg(quoted(m_name));
    if (!condition.isEmpty())
        sql += QStringLiteral(" WHERE ") + condition;
    sql += QStringLiteral(" ORDER BY key");
    Statement select(db, sql, m_name + QStringLiteral(": read"));
    // Without the condition the statement has no ?1, and binding to it would fail as out of range.
    if (!condition.isEmpty())
        select.bind(1, tag);
    QList<std::pair<qint64, RecordValue>> found;
    while (select.step()) {
        const qint64 key = select.integer(0);
        try {
            // One record that cannot be decoded fails the whole call; no partial list is returned.
            found.append({key, owner->decode(select.blob(1))});
        } catch (const RecordStoreError &error) {
            throw RecordStoreError(QStringLiteral("%1: record %2 cannot be read: %3")
                                       .arg(m_name)
                                       .arg(key)
                                       .arg(QString::fromUtf8(error.what())));
        }
    }
    return found;
}

// --- RecordStore -------------------------------------------------------------

RecordStore::RecordStore() = default;

RecordStore::~RecordStore()
{
    // The v2 call lets a statement that is still open finish with the connection before SQLite
    // frees it.
    if (m_db)
        sqlite3_close_v2(m_db);
}

// The same folder again keeps the open connection. Another folder closes everything first, so
// existing box handles get their tables in the new database at their next use. An empty `home`
// selects a database in memory.
void RecordStore::init(const QString &home)
{
    if (m_db && m_homeSet && home == m_home)
        return;
    if (m_db)
        closeAll();
    m_home = home;
    // Tells an empty home that was chosen from none set at all. If connect() throws, the home
    // stays set and the next use of the database tries again.
    m_homeSet = true;
    connect();
}

QString RecordStore::databasePath() const
{
    return m_home.isEmpty() ? QString() : QDir(m_home).filePath(QLatin1String(databaseFileName));
}

void RecordStore::setBusyTimeout(int ms)
{
    // Kept as well as applied, because each later connection takes it over in connect().
    m_busyTimeoutMs = ms;
    if (m_db)
        sqlite3_busy_timeout(m_db, ms);
}

void RecordStore::connect()
{
    if (m_db)
        return;
    if (!m_homeSet)
        throw RecordStoreError(QStringLiteral("the record store is not initialised"));
    const bool inMemory = m_home.isEmpty();
    if (!inMemory && !QDir().mkpath(m_home))
        throw RecordStoreError(QStringLiteral("cannot create the folder %1").arg(m_home));
    const QByteArray path = inMemory ? QByteArray(":memory:") : databasePath().toUtf8();
    // SQLite usually hands back a connection even when opening fails. It holds the error message
    // and still has to be closed, which the catch block does.
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    try {
        const QString what = QStringLiteral("opening the record store");
        if (rc != SQLITE_OK)
            fail(db, rc, what);
        sqlite3_extended_result_codes(db, 1);
        // Set before the first statement runs, so the setup below also waits for a lock held by
        // another connection.
        sqlite3_busy_timeout(db, m_busyTimeoutMs);
        // Reading the schema first: a file that is not a database fails here,
        // before anything could be written to it.
        exec(db, "SELECT count(*) FROM sqlite_master", what);
        // Write-ahead logging lets others read while one connection writes; a database in memory
        // cannot use it.
        if (!inMemory)
            exec(db, "PRAGMA journal_mode=WAL", what);
        exec(db, "PRAGMA synchronous=NORMAL", what);
    } catch (...) {
        sqlite3_close_v2(db);
        throw;
    }
    // Assigned only after the whole setup succeeded, so a half-prepared connection is never kept.
    m_db = db;
}

sqlite3 *RecordStore::database()
{
    connect();
    return m_db;
}

// The store takes the adapter over. Ids outside the marker range, and ids already taken, are
// refused before anything is changed.
void RecordStore::registerAdapter(std::shared_ptr<RecordAdapter> adapter)
{
    const quint8 typeId = adapter->typeId();
    if (typeId > maxTypeId)
        throw RecordStoreError(QStringLiteral("type id %1 is out of range").arg(typeId));
    if (m_adapters.count(typeId))
        throw RecordStoreError(QStringLiteral("an adapter is already registered for type id %1").arg(typeId));
    // This must come before the next line, which moves the pointer away.
    m_typeIds[adapter->recordType()] = typeId;
    m_adapters[typeId] = std::move(adapter);
}

bool RecordStore::isAdapterRegistered(quint8 typeId) const { return m_adapters.count(typeId) > 0; }

// The adapter still belongs to the store; null means that none is registered for the id.
const RecordAdapter *RecordStore::adapter(quint8 typeId) const
{
    const auto it = m_adapters.find(typeId);
    return it == m_adapters.end() ? nullptr : it->second.get();
}

// Encoding and decoding use only the adapters, so both work without an open database.
QByteArray RecordStore::encode(const RecordValue &value) const
{
    RecordWriter writer(*this);
    writer.write(value);
    return writer.bytes();
}

RecordValue RecordStore::decode(const QByteArray &bytes) const
{
    RecordReader reader(*this, bytes);
    return reader.read();
}

std::shared_ptr<RecordBox> RecordStore::openBox(const QString &name)
{
    if (!isValidBoxName(name))
        throw RecordStoreError(QStringLiteral("\"%1\" is not a box name").arg(name));
    // The reference is the entry in m_boxes itself, so a new handle is stored by the assignment.
    // Later calls with the name get the same handle, also after closeAll().
    std::shared_ptr<RecordBox> &handle = m_boxes[name];
    // weak_from_this() gives a usable pointer only if a shared pointer owns the store.
    if (!handle)
        handle = std::make_shared<RecordBox>(weak_from_this(), name);
    if (!handle->m_open)
        openTable(*handle);
    return handle;
}

void RecordStore::openTable(RecordBox &box)
{
    sqlite3 *db = database();
    const QString what = box.m_name + QStringLiteral(": open");
    Statement exists(db, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1"), what);
    exists.bind(1, box.m_name);
    if (!exists.step()) {
        // Only a missing table needs the write lock.
        transaction([&] {
            // IF NOT EXISTS is still needed: another connection may have created the table between
            // the look-up and the lock.
            const QByteArray create = QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (key INTEGER PRIMARY KEY "
                                                     "AUTOINCREMENT, value BLOB NOT NULL, tag TEXT)")
                                          .arg(quoted(box.m_name))
                                          .toUtf8();
            exec(db, create.constData(), what);
            // The index serves the searches by tag; for a box named "notes" it is called
            // "notes__tag".
            const QByteArray index = QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (tag)")
                                         .arg(quoted(box.m_name + QStringLiteral("__tag")), quoted(box.m_name))
                                         .toUtf8();
            exec(db, index.constData(), what);
        });
    }
    box.m_open = true;
    // Counts each real opening, including one after closeAll(), but not openBox() on a box that is
    // already open.
    ++m_boxOpenings;
}

bool RecordStore::isBoxOpen(const QString &name) const
{
    const auto it = m_boxes.constFind(name);
    return it != m_boxes.constEnd() && (*it)->m_open;
}

QStringList RecordStore::openBoxNames() const
{
    QStringList names;
    for (auto it = m_boxes.constBegin(); it != m_boxes.constEnd(); ++it) {
        if ((*it)->m_open)
            names << it.key();
    }
    // The box container gives no useful order, so the names are sorted for a stable result.
    names.sort();
    return names;
}

// Boxes are only marked closed and stay in m_boxes, so handles held elsewhere reopen at their next
// use. A database in memory loses its contents here.
void RecordStore::closeAll()
{
    for (const std::shared_ptr<RecordBox> &box : std::as_const(m_boxes))
        box->m_open = false;
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
    // Closing the connection ends any open transaction, so the count starts afresh.
    m_transactionDepth = 0;
}

// Runs `work` so that its writes are kept together or not at all. A call made inside another one
// joins the outer transaction: it neither commits nor rolls back, and its exception undoes
// everything once it reaches the outermost call.
void RecordStore::transaction(const std::function<void()> &work)
{
    sqlite3 *db = database();
    if (m_transactionDepth > 0) {
        work();
        return;
    }
    const QString what = QStringLiteral("transaction");
    // IMMEDIATE takes the write lock now, so a busy database fails before `work` has run. The
    // depth rises only afterwards, so a failed BEGIN leaves it at 0.
    exec(db, "BEGIN IMMEDIATE", what);
    ++m_transactionDepth;
    try {
        work();
        exec(db, "COMMIT", what);
    } catch (...) {
        m_transactionDepth = 0;
        // Called directly and not through exec(), so that a failing rollback cannot replace the
        // exception being passed on. It also covers a failed COMMIT, which can leave the
        // transaction open.
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    m_transactionDepth = 0;
}
