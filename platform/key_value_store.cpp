#include "platform/key_value_store.h"

#include <algorithm>
#include <map>
#include <memory>

#include "platform/clock.h"
#include "platform/debug_log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

// Each entry is {"t": type, "v": value}. Integers are kept as text so that
// 64-bit values survive the trip through JSON's doubles.
QJsonValue encodeValue(const QVariant &value);

QJsonObject typed(const char *type, const QJsonValue &v)
{
    return QJsonObject{{QStringLiteral("t"), QString::fromLatin1(type)}, {QStringLiteral("v"), v}};
}

QJsonValue encodeValue(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return typed("bool", value.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return typed("int", QString::number(value.toLongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
        return typed("double", value.toDouble());
    case QMetaType::QString:
        return typed("string", value.toString());
    case QMetaType::QStringList: {
        QJsonArray arr;
        for (const QString &s : value.toStringList())
            arr.append(s);
        return typed("stringlist", arr);
    }
    case QMetaType::QVariantList: {
        QJsonArray arr;
        for (const QVariant &v : value.toList())
            arr.append(encodeValue(v));
        return typed("list", arr);
    }
    case QMetaType::QVariantMap: {
        QJsonObject obj;
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            obj.insert(it.key(), encodeValue(it.value()));
        return typed("map", obj);
    }
    case QMetaType::QJsonValue:
        return encodeValue(value.toJsonValue().toVariant());
    case QMetaType::QJsonObject:
        return encodeValue(value.toJsonObject().toVariantMap());
    case QMetaType::QJsonArray:
        return encodeValue(value.toJsonArray().toVariantList());
    case QMetaType::Nullptr:
    case QMetaType::UnknownType:
        return typed("null", QJsonValue());
    default:
        if (value.canConvert<QString>())
            return typed("string", value.toString());
        return typed("null", QJsonValue());
    }
}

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
        if (n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max())
            *out = int(n);
        else
            *out = n;
    } else if (t == QLatin1String("double") && v.isDouble()) {
        *out = v.toDouble();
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

} // namespace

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

bool isContainerName(const QString &name)
{
    if (name.isEmpty())
        return false;
    return std::all_of(name.cbegin(), name.cend(), [](QChar c) {
        return (c.isLetterOrNumber() && c.unicode() < 128) || c == QLatin1Char('_') || c == QLatin1Char('-');
    });
}
} // namespace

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
    if (switching)
        m_values.clear();
    m_initialized = true;
    m_path.clear();
    if (!QDir().mkpath(QFileInfo(target).absolutePath())) {
        fail(QStringLiteral("cannot create the folder of %1").arg(target));
        return false;
    }
    QHash<QString, QVariant> loaded;
    if (!load(target, &loaded))
        return false;
    // Values written while the store was kept in memory win over the file.
    const bool pending = !m_values.isEmpty();
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it)
        loaded.insert(it.key(), it.value());
    m_values = loaded;
    m_path = target;
    m_lastError.clear();
    if (pending)
        flush();
    return true;
}

void KeyValueStore::fail(const QString &error)
{
    m_lastError = error;
    logWarning(QStringLiteral("[Store] %1; values are kept in memory").arg(error));
}

void KeyValueStore::initInMemory()
{
    m_values.clear();
    m_path.clear();
    m_initialized = true;
}

bool KeyValueStore::load(const QString &path, QHash<QString, QVariant> *values)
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
    const QString aside =
        path + QStringLiteral(".corrupt-") + QString::number(Clock::instance().nowMs());
    if (!QFile::rename(path, aside)) {
        fail(QStringLiteral("unreadable store %1 could not be moved aside").arg(path));
        return false;
    }
    logWarning(QStringLiteral("[Store] unreadable store moved aside to %1").arg(aside));
    return true;
}

bool KeyValueStore::flush()
{
    if (m_path.isEmpty())
        return true;
    QJsonObject entries;
    for (auto it = m_values.begin(); it != m_values.end(); ++it)
        entries.insert(it.key(), encodeValue(it.value()));
    QJsonObject root{{QStringLiteral("format"), 1}, {QStringLiteral("entries"), entries}};
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) {
        logWarning(QStringLiteral("[Store] cannot write %1: %2").arg(m_path, file.errorString()));
        return false;
    }
    file.write(QJsonDocument(root).toJson(QJsonDocument::Compact));
    if (!file.commit()) {
        logWarning(QStringLiteral("[Store] cannot commit %1: %2").arg(m_path, file.errorString()));
        return false;
    }
    return true;
}

QVariant KeyValueStore::read(const QString &key) const { return m_values.value(key); }

bool KeyValueStore::contains(const QString &key) const { return m_values.contains(key); }

bool KeyValueStore::write(const QString &key, const QVariant &value)
{
    if (!m_initialized)
        initInMemory();
    if (!value.isValid() || value.isNull() || value.typeId() == QMetaType::Nullptr)
        return remove(key);
    m_values.insert(key, value);
    return flush();
}

bool KeyValueStore::remove(const QString &key)
{
    if (!m_values.remove(key))
        return true;
    return flush();
}

bool KeyValueStore::clear()
{
    m_values.clear();
    return flush();
}

QStringList KeyValueStore::keys() const { return m_values.keys(); }

void KeyValueStore::resetForTest()
{
    m_values.clear();
    m_path.clear();
    m_lastError.clear();
    m_initialized = false;
}
