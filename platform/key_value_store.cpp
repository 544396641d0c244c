/*
 * Keeps typed values in a map in memory and copies them to one JSON file in numbered batches. A
 * change alters m_values, then changed() raises m_change and schedule() queues one startRewrite(),
 * which hands a snapshot to the worker thread; finishRewrite(), back on the store's thread, moves
 * m_durable up and resumes the coroutines waiting in flushed(). A store is pending while it has a
 * path and m_change is above m_durable, and that test decides whether anything is written.
 * flushNow() does the same work without the event loop, for quitting, switching files and
 * destruction. init() reads the file back through load() and decodeValue(), the mirror of
 * appendEntry().
 */
#include "platform/key_value_store.h"

#include <algorithm>
#include <map>
#include <memory>

#include "platform/clock.h"
#include "platform/debug_log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThreadPool>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <utility>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

// Each entry is {"t": type, "v": value}. Integers are kept as text so that
// 64-bit values survive the trip through JSON's doubles; doubles that JSON
// cannot hold (infinities, NaN) are kept as the text "inf", "-inf" or "nan".
// The file's text is built in one pass by hand: the keys are already in
// order, and building a QJsonObject first would sort them in again one by one.

void appendJsonString(QByteArray &out, QStringView text)
{
    static const char hex[] = "0123456789abcdef";
    const QByteArray utf8 = text.toUtf8();
    out += '"';
    for (const char c : utf8) {
        // Plain char may be signed, so the byte is compared as unsigned. The bytes of a multi-byte
        // UTF-8 character are all 0x80 or above and pass through unescaped.
        const uchar u = uchar(c);
        if (u >= 0x20 && c != '"' && c != '\\') {
            out += c;
            continue;
        }
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        default:
            out += "\\u00";
            out += hex[u >> 4];
            out += hex[u & 0xf];
        }
    }
    out += '"';
}

// Leaves the entry's object open after "v":. The caller appends the value, and appendEntry() adds
// the closing brace at its end.
void appendTyped(QByteArray &out, const char *type)
{
    out += "{\"t\":\"";
    out += type;
    out += "\",\"v\":";
}

// Appends one complete {"t":...,"v":...} object. Members of lists and maps go through this method
// again, so each carries its own type: a list holding true becomes
// {"t":"list","v":[{"t":"bool","v":true}]}. A type added here needs a matching branch in
// decodeValue(), or load() will reject the whole file.
void appendEntry(QByteArray &out, const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        appendTyped(out, "bool");
        out += value.toBool() ? "true" : "false";
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        appendTyped(out, "int");
        out += '"';
        out += QByteArray::number(value.toLongLong());
        out += '"';
        break;
    case QMetaType::Double:
    case QMetaType::Float: {
        // The tag keeps a real number apart from an integer: 1.0 is written as the bare number 1
        // under "double" and still reads back as a double. The shortest form that parses to the
        // same double is used, so no precision is lost.
        appendTyped(out, "double");
        const double d = value.toDouble();
        if (qIsNaN(d))
            out += "\"nan\"";
        else if (qIsInf(d))
            out += d > 0 ? "\"inf\"" : "\"-inf\"";
        else
            out += QByteArray::number(d, 'g', QLocale::FloatingPointShortest);
        break;
    }
    case QMetaType::QString:
        appendTyped(out, "string");
        appendJsonString(out, value.toString());
        break;
    case QMetaType::QStringList: {
        // The members are known to be texts, so they are written as bare strings without a type of
        // their own.
        appendTyped(out, "stringlist");
        out += '[';
        bool first = true;
        for (const QString &s : value.toStringList()) {
            if (!std::exchange(first, false))
                out += ',';
            appendJsonString(out, s);
        }
        out += ']';
        break;
    }
    case QMetaType::QVariantList: {
        appendTyped(out, "list");
        out += '[';
        bool first = true;
        for (const QVariant &v : value.toList()) {
            if (!std::exchange(first, false))
                out += ',';
            appendEntry(out, v);
        }
        out += ']';
        break;
    }
    case QMetaType::QVariantMap: {
        appendTyped(out, "map");
        out += '{';
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            if (it != map.cbegin())
                out += ',';
            appendJsonString(out, it.key());
            out += ':';
            appendEntry(out, it.value());
        }
        out += '}';
        break;
    }
    // The three JSON types are turned into plain variants and encoded as those, so they read back
    // as the plain types. These cases return rather than break because the inner call has already
    // written the closing brace.
    case QMetaType::QJsonValue:
        appendEntry(out, value.toJsonValue().toVariant());
        return;
    case QMetaType::QJsonObject:
        appendEntry(out, value.toJsonObject().toVariantMap());
        return;
    case QMetaType::QJsonArray:
        appendEntry(out, value.toJsonArray().toVariantList());
        return;
    case QMetaType::Nullptr:
    case QMetaType::UnknownType:
        appendTyped(out, "null");
        out += "null";
        break;
    default:
        // Another type is kept only as its text and reads back as a QString; one with no text form
        // becomes a null entry.
        if (value.canConvert<QString>()) {
            appendTyped(out, "string");
            appendJsonString(out, value.toString());
        } else {
            appendTyped(out, "null");
            out += "null";
        }
    }
    out += '}';
}

QByteArray encodeDocument(const QMap<QString, QVariant> &values)
{
    QByteArray out;
    // A guess of 64 bytes per entry that saves reallocations; longer entries simply make the array
    // grow.
    out.reserve(64 + values.size() * 64);
    out += "{\"format\":1,\"entries\":{";
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (it != values.cbegin())
            out += ',';
        appendJsonString(out, it.key());
        out += ':';
        appendEntry(out, it.value());
    }
    out += "}}";
    return out;
}

// Rebuilds one value from its entry. Both the tag and the JSON type of "v" must match a branch, so
// an "int" holding a bare number is refused. A failure in any nested member fails the whole value,
// and then *out is left untouched.
bool decodeValue(const QJsonValue &json, QVariant *out)
{
    if (!json.isObject())
        return false;
    const QJsonObject obj = json.toObject();
    const QString t = obj.value(QStringLiteral("t")).toString();
    const QJsonValue v = obj.value(QStringLiteral("v"));
    if (t == QLatin1String("bool") && v.isBool()) {
        *out = v.toBool();
    } else if (t == QLatin1String("int") && v.isString()) {
        bool ok = false;
        const qlonglong n = v.toString().toLongLong(&ok);
        if (!ok)
            return false;
        // The width an integer was written with is not stored. One that fits an int comes back as
        // an int, a larger one as a qlonglong: 2147483647 is an int, 2147483648 is not.
        if (n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max())
            *out = int(n);
        else
            *out = n;
    } else if (t == QLatin1String("double") && v.isDouble()) {
        *out = v.toDouble();
    } else if (t == QLatin1String("double") && v.isString()) {
        const QString text = v.toString();
        if (text == QLatin1String("nan"))
            *out = qQNaN();
        else if (text == QLatin1String("inf"))
            *out = qInf();
        else if (text == QLatin1String("-inf"))
            *out = -qInf();
        else
            return false;
    } else if (t == QLatin1String("string") && v.isString()) {
        *out = v.toString();
    } else if (t == QLatin1String("stringlist") && v.isArray()) {
        QStringList list;
        for (const QJsonValue &s : v.toArray())
            list << s.toString();
        *out = list;
    } else if (t == QLatin1String("list") && v.isArray()) {
        QVariantList list;
        for (const QJsonValue &item : v.toArray()) {
            QVariant decoded;
            if (!decodeValue(item, &decoded))
                return false;
            list << decoded;
        }
        *out = list;
    } else if (t == QLatin1String("map") && v.isObject()) {
        QVariantMap map;
        const QJsonObject o = v.toObject();
        for (auto it = o.begin(); it != o.end(); ++it) {
            QVariant decoded;
            if (!decodeValue(it.value(), &decoded))
                return false;
            map.insert(it.key(), decoded);
        }
        *out = map;
    } else if (t == QLatin1String("null")) {
        *out = QVariant::fromValue(nullptr);
    } else {
        return false;
    }
    return true;
}

// Writes `bytes` over `path` atomically: a synced temporary file renamed over
// the old one, then the folder synced so the rename itself survives a power
// loss.
bool writeFileAtomically(const QString &path, const QByteArray &bytes, QString *error)
{
    // QSaveFile collects the bytes in a temporary file, and the old file stays as it is until
    // commit(). Each early return before that leaves the old contents in place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    // flush() hands Qt's own buffer to the system; without it the fsync below would miss the bytes
    // still held in the process.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        file.cancelWriting();
        return false;
    }
#ifdef Q_OS_UNIX
    // The data must be on disk before commit() renames the file, or a power loss could leave the
    // new name pointing at incomplete contents.
    if (::fsync(file.handle()) != 0) {
        *error = QStringLiteral("cannot sync %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        file.cancelWriting();
        return false;
    }
#endif
    if (!file.commit()) {
        *error = QStringLiteral("cannot commit %1: %2").arg(path, file.errorString());
        return false;
    }
#ifdef Q_OS_UNIX
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A failure here is reported although the new file is already in place: the rename is not yet
    // known to last, so the changes stay pending and are written again.
    if (fd < 0 || ::fsync(fd) != 0) {
        *error = QStringLiteral("cannot sync the folder of %1: %2")
                     .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        // The message is built before close(), which may overwrite errno.
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    ::close(fd);
#endif
    return true;
}

} // namespace

// One rewrite: a snapshot of the values (shared, not copied, until the store
// changes again) written by the worker. `done` is read only after the worker
// has finished (its completion is posted, or the pool waited for).
struct KeyValueStore::Rewrite
{
    QString path;
    QMap<QString, QVariant> values;
    // The number of the newest change in the snapshot. Once the rewrite succeeds, every change up
    // to this one is on disk.
    quint64 change = 0;
    bool ok = false;
    // Set by the first finishRewrite() call, so a completion still queued after flushNow() has
    // handled the rewrite does nothing.
    bool finished = false;
    QString error;

    // Runs on the worker, or on the store's thread from flushNow(). It touches only this object's
    // members, so it needs no lock.
    void run()
    {
        ok = writeFileAtomically(path, encodeDocument(values), &error);
        // Lets go of the shared map as soon as it is written. While the snapshot holds it, the
        // store's next change has to copy the whole map first.
        values = {};
    }
};

// Suspends flushed() until finishRewrite() settles the change numbered `change`. It lives in the
// waiting coroutine's frame, so the pointer to `result` stored in the waiter stays valid until
// that coroutine is resumed.
struct KeyValueStore::RewriteAwaiter
{
    KeyValueStore *store;
    quint64 change;
    bool result = false;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        store->m_waiters.push_back(Waiter{change, handle, &result});
    }
    bool await_resume() const noexcept { return result; }
};

KeyValueStore::KeyValueStore() = default;

KeyValueStore::~KeyValueStore()
{
    // A coroutine still waiting here is not resumed: the store it waits on is
    // going away, and at process exit what it would run next may be gone too
    // (the last flush would otherwise resume it among destroyed statics).
    m_waiters.clear();
    flushNow();
    // The pool's destructor waits for its thread, so it goes before the context object that the
    // worker posts its completion to.
    m_worker.reset();
    m_context.reset();
}

KeyValueStore &KeyValueStore::instance()
{
    static KeyValueStore store;
    return store;
}

namespace {
std::map<QString, std::unique_ptr<KeyValueStore>> &namedContainers()
{
    static std::map<QString, std::unique_ptr<KeyValueStore>> containers;
    return containers;
}

// Accepts ASCII letters and digits, "_" and "-" only. The name becomes part of a file path, so
// "video_settings" passes while "../x" fails on its dots and slash, and an empty name is refused.
bool isContainerName(const QString &name)
{
    if (name.isEmpty())
        return false;
    return std::all_of(name.cbegin(), name.cend(), [](QChar c) {
        return (c.isLetterOrNumber() && c.unicode() < 128) || c == QLatin1Char('_') || c == QLatin1Char('-');
    });
}
} // namespace

// The mode is chosen on the first call for a name and not looked at again here: a container first
// asked for while the default store is in memory stays there even if that store opens a file
// later. A refused name is entered in the map too, so its warning is logged once rather than on
// every call.
KeyValueStore &KeyValueStore::container(const QString &name)
{
    auto &containers = namedContainers();
    auto it = containers.find(name);
    if (it != containers.end())
        return *it->second;
    auto store = std::make_unique<KeyValueStore>();
    const KeyValueStore &main = instance();
    if (!isContainerName(name)) {
        logWarning(QStringLiteral("[Store] refused container name, kept in memory"));
        store->initInMemory();
    } else if (main.isPersistent()) {
        store->init(QFileInfo(main.path()).absolutePath() + QLatin1Char('/') + name + QStringLiteral(".json"));
    } else {
        store->initInMemory();
    }
    return *containers.emplace(name, std::move(store)).first->second;
}

// Destroying each store writes what it still has pending. References handed out by container() are
// invalid afterwards.
void KeyValueStore::resetContainersForTest() { namedContainers().clear(); }

QString KeyValueStore::defaultPath()
{
    QString dir = qEnvironmentVariable("LUNAVEO_DATA_DIR");
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (dir.isEmpty())
        dir = QDir::homePath() + QStringLiteral("/.local/share/lunaveo");
    return dir + QStringLiteral("/store.json");
}

bool KeyValueStore::init(const QString &path)
{
    if (!m_path.isEmpty() && (path.isEmpty() || path == m_path))
        return true;
    const bool switching = !m_path.isEmpty();
    const QString target = path.isEmpty() ? defaultPath() : path;
    if (switching) {
        // Has to run while m_path still names the old file. Emptying the map afterwards keeps the
        // old file's values from being merged into the new one below.
        flushNow();
        m_values.clear();
    }
    m_initialized = true;
    // With no path nothing is pending, so each failure return below leaves the store working in
    // memory. The path is set again only after the load has succeeded.
    m_path.clear();
    if (!QDir().mkpath(QFileInfo(target).absolutePath())) {
        fail(QStringLiteral("cannot create the folder of %1").arg(target));
        return false;
    }
    QMap<QString, QVariant> loaded;
    if (!load(target, &loaded))
        return false;
    // Values written while the store was kept in memory win over the file.
    const bool unsaved = !m_values.isEmpty();
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it)
        loaded.insert(it.key(), it.value());
    m_values = loaded;
    m_path = target;
    m_lastError.clear();
    m_lastRewriteFailed = false;
    m_failedRewrites = 0;
    // What was loaded counts as already on disk. If values from memory were merged in, changed()
    // then raises m_change above this: with both at 3, m_change becomes 4 and a rewrite is due.
    m_durable = m_change;
    if (unsaved)
        changed();
    return true;
}

void KeyValueStore::fail(const QString &error)
{
    m_lastError = error;
    logWarning(QStringLiteral("[Store] %1; values are kept in memory").arg(error));
}

void KeyValueStore::initInMemory()
{
    // Must come before the path is cleared, since a store without a path has nothing pending and
    // would write nothing.
    flushNow();
    m_values.clear();
    m_path.clear();
    m_initialized = true;
}

// Fills `values` from the file. A missing file is a success with no values, and so is a damaged
// one that could be moved aside. False means the file must be left alone, and init() then stays in
// memory.
bool KeyValueStore::load(const QString &path, QMap<QString, QVariant> *values)
{
    QFile file(path);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly)) {
        fail(QStringLiteral("cannot open %1: %2").arg(path, file.errorString()));
        return false;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    bool ok = error.error == QJsonParseError::NoError && doc.isObject()
              && doc.object().value(QStringLiteral("entries")).isObject();
    if (ok) {
        const QJsonObject entries = doc.object().value(QStringLiteral("entries")).toObject();
        // One entry that cannot be decoded ends the loop and condemns the whole file, so a partly
        // read store is never used and later written over the original.
        for (auto it = entries.begin(); it != entries.end() && ok; ++it) {
            QVariant decoded;
            ok = decodeValue(it.value(), &decoded);
            values->insert(it.key(), decoded);
        }
    }
    if (ok)
        return true;
    // Keep the damaged file for inspection and start empty. When it cannot be
    // moved, it is not overwritten either: the store stays in memory.
    values->clear();
    // The time in the name keeps earlier damaged files apart. QFile::rename() does not overwrite
    // an existing file, so a clash of names counts as a failed move.
    const QString aside =
        path + QStringLiteral(".corrupt-") + QString::number(Clock::instance().nowMs());
    if (!QFile::rename(path, aside)) {
        fail(QStringLiteral("unreadable store %1 could not be moved aside").arg(path));
        return false;
    }
    logWarning(QStringLiteral("[Store] unreadable store moved aside to %1").arg(aside));
    return true;
}

QObject *KeyValueStore::context()
{
    if (!m_context) {
        m_context = std::make_unique<QObject>();
        m_worker = std::make_unique<QThreadPool>();
        // A single thread, so two rewrites never run side by side on the pool.
        m_worker->setMaxThreadCount(1);
        // The last changes reach the file before the application's objects go.
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, m_context.get(),
                         [this] { flushNow(); });
    }
    return m_context.get();
}

// Call this only after m_values has been altered: without an application object schedule() writes
// the map before returning, and a later edit would miss that rewrite.
void KeyValueStore::changed()
{
    ++m_change;
    schedule();
}

void KeyValueStore::schedule()
{
    // One queued or running rewrite is enough. Changes made before a queued one starts are part of
    // its snapshot, so ten writes in one turn cause one rewrite; changes made while one runs are
    // picked up when finishRewrite() calls this again.
    if (!pending() || m_scheduled || m_running)
        return;
    // Without an event loop there is no turn to batch in: write at once.
    if (!QCoreApplication::instance()) {
        flushNow();
        return;
    }
    m_scheduled = true;
    QMetaObject::invokeMethod(context(), [this] { startRewrite(); }, Qt::QueuedConnection);
}

std::shared_ptr<KeyValueStore::Rewrite> KeyValueStore::makeRewrite() const
{
    auto rewrite = std::make_shared<Rewrite>();
    rewrite->path = m_path;
    rewrite->values = m_values;
    rewrite->change = m_change;
    return rewrite;
}

void KeyValueStore::startRewrite()
{
    m_scheduled = false;
    // Checked again because flushNow() may have written everything between the queuing and this
    // turn.
    if (!pending() || m_running)
        return;
    auto rewrite = makeRewrite();
    m_running = rewrite;
    // Also creates m_worker on first use, so it has to be called before the pool is used below.
    QObject *target = context();
    // The store waits for the worker before it lets `target` go, so the
    // posted completion finds it alive or is dropped with it.
    m_worker->start([this, rewrite, target] {
        // The captured pointer keeps the rewrite alive here. `this` is only passed along to the
        // completion, so no store member is read off the store's thread.
        rewrite->run();
        QMetaObject::invokeMethod(target, [this, rewrite] { finishRewrite(rewrite); }, Qt::QueuedConnection);
    });
}

// Settles one rewrite, whether posted by the worker or called from flushNow(). The pointer is
// taken by value because flushNow() passes m_running itself, which is reset in here.
void KeyValueStore::finishRewrite(std::shared_ptr<Rewrite> rewrite)
{
    if (rewrite->finished)
        return;
    rewrite->finished = true;
    if (m_running == rewrite)
        m_running.reset();
    // A rewrite of a file the store has since left counts for nothing here.
    const bool current = rewrite->path == m_path;
    if (current && rewrite->ok) {
        m_durable = std::max(m_durable, rewrite->change);
        ++m_rewriteCount;
        if (m_lastRewriteFailed)
            logInfo(QStringLiteral("[Store] %1 written again after %2 failed rewrites")
                        .arg(m_path)
                        .arg(m_failedRewrites));
        m_lastRewriteFailed = false;
        m_failedRewrites = 0;
    } else if (current) {
        m_lastError = rewrite->error;
        // Logged for the first failure in a row only; later ones just raise the count that the
        // recovery message reports.
        if (!m_lastRewriteFailed)
            logWarning(QStringLiteral("[Store] %1; the changes are kept in memory and go with the next rewrite")
                           .arg(rewrite->error));
        m_lastRewriteFailed = true;
        ++m_failedRewrites;
    }
    // Changes made while this rewrite ran go with the next one. After a
    // failure, the next one waits for the next change (or flushed(), or quit),
    // so a file that cannot be written is not retried in a loop.
    if (!m_lastRewriteFailed || m_change > rewrite->change)
        schedule();

    // Waiters are taken out of m_waiters before any is resumed, since resumed code may await
    // flushed() again and add to that vector. Say a rewrite of change 5 fails with m_durable at 3:
    // a waiter for 5 gets false because 5 is above 3, while a waiter for 7 stays for the next
    // rewrite.
    std::vector<Waiter> ready;
    for (auto it = m_waiters.begin(); it != m_waiters.end();) {
        if (it->change <= rewrite->change || !pending()) {
            *it->result = it->change <= m_durable;
            ready.push_back(*it);
            it = m_waiters.erase(it);
        } else {
            ++it;
        }
    }
    for (const Waiter &waiter : ready)
        waiter.handle.resume();
}

bool KeyValueStore::flushNow()
{
    if (m_running) {
        // Blocks until the worker has ended, after which the rewrite's ok and error may be read.
        // The completion it posted is still queued and will find the rewrite finished.
        m_worker->waitForDone();
        finishRewrite(m_running);
    }
    // Code resumed by a finished rewrite may change the store again; at quit
    // there is no later turn for that change, so it goes now too. A rewrite
    // that fails ends the loop: its changes stay in memory.
    while (pending()) {
        auto rewrite = makeRewrite();
        rewrite->run();
        finishRewrite(rewrite);
        if (!rewrite->ok)
            break;
    }
    // False for a store without a file, even when it holds no values.
    return !m_path.isEmpty() && !pending();
}

QCoro::Task<bool> KeyValueStore::flushed()
{
    if (!pending())
        co_return !m_path.isEmpty();
    // Fixes the change to wait for, so later writes do not prolong the wait. If a rewrite of
    // change 4 is running and the target is 5, its end leaves this waiter in place and schedules
    // the rewrite that will hold 5.
    const quint64 target = m_change;
    schedule();
    // Without an event loop, schedule() has already written (or failed).
    if (!m_scheduled && !m_running)
        co_return target <= m_durable;
    co_return co_await RewriteAwaiter{this, target};
}

QVariant KeyValueStore::read(const QString &key) const { return m_values.value(key); }

bool KeyValueStore::contains(const QString &key) const { return m_values.contains(key); }

bool KeyValueStore::write(const QString &key, const QVariant &value)
{
    // A write before init() switches to memory instead of failing; a later init() merges these
    // values over the file's.
    if (!m_initialized)
        initInMemory();
    // A null is never stored under a key: writing one removes the key, so contains() is false
    // afterwards.
    if (!value.isValid() || value.isNull() || value.typeId() == QMetaType::Nullptr)
        return remove(key);
    m_values.insert(key, value);
    changed();
    // Tells how the latest finished rewrite went. With an event loop that is not yet the one
    // holding this change; await flushed() for that.
    return !m_lastRewriteFailed;
}

bool KeyValueStore::remove(const QString &key)
{
    // An absent key changes nothing, so no rewrite is caused.
    if (m_values.remove(key))
        changed();
    return !m_lastRewriteFailed;
}

bool KeyValueStore::removeKeys(const QStringList &keys)
{
    // Counts the keys really removed. A key that is absent or listed twice adds nothing the second
    // time, and a total of 0 causes no rewrite.
    qsizetype removed = 0;
    for (const QString &key : keys)
        removed += m_values.remove(key);
    if (removed)
        changed();
    return !m_lastRewriteFailed;
}

bool KeyValueStore::clear()
{
    if (!m_values.isEmpty()) {
        m_values.clear();
        changed();
    }
    return !m_lastRewriteFailed;
}

QStringList KeyValueStore::keys() const { return m_values.keys(); }

void KeyValueStore::resetForTest()
{
    // Comes first because it needs the path and the values that are dropped next. The change
    // numbers are left as they are; init() sets them level again.
    flushNow();
    m_values.clear();
    m_path.clear();
    m_lastError.clear();
    m_initialized = false;
    m_lastRewriteFailed = false;
    m_failedRewrites = 0;
}
