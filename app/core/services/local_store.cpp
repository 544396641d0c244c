/*
 * Forwards reads, writes and removals to the shared KeyValueStore and interprets stored values for
 * callers. Changes are applied to the store before the wait for flushed(). Flag and text reads
 * demand the exact type, while the other conversions accept several.
 */
#include "app/core/services/local_store.h"

#include "platform/json_value.h"
#include "platform/key_value_store.h"

#include <cmath>

QVariant localStoreRead(const QString &key) { return KeyValueStore::instance().read(key); }

QCoro::Task<> localStoreWrite(QString key, QVariant value)
{
    auto &store = KeyValueStore::instance();
    store.write(key, value);
    co_await store.flushed();
}

QCoro::Task<> localStoreRemove(QString key)
{
    auto &store = KeyValueStore::instance();
    store.remove(key);
    co_await store.flushed();
}

QCoro::Task<> localStoreRemoveKeys(QStringList keys)
{
    auto &store = KeyValueStore::instance();
    store.removeKeys(keys);
    co_await store.flushed();
}

bool isBooleanTrue(const QVariant &value)
{
    return value.typeId() == QMetaType::Bool && value.toBool();
}

bool localStoreFlag(const QString &key)
{
    return isBooleanTrue(localStoreRead(key));
}

QString localStoreText(const QString &key)
{
    const QVariant value = localStoreRead(key);
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

QString localStoreAsText(const QString &key)
{
    const QVariant value = localStoreRead(key);
    return value.isValid() && !value.isNull() ? value.toString() : QString();
}

qint64 storedWholeNumber(const QVariant &value)
{
    if (JsonValue::isInteger(value))
        return value.toLongLong();
    if (JsonValue::kindOf(value) == JsonValue::Kind::Real) {
        // A qint64 ends near 9.22e18 and converting a larger double is undefined, so the bound
        // stays below it. Truncation goes toward zero: -2.7 becomes -2, and NaN gives 0.
        const double number = value.toDouble();
        return std::isfinite(number) && std::abs(number) < 9.2e18 ? qint64(std::trunc(number)) : 0;
    }
    if (!value.isValid() || value.isNull() || !value.canConvert<QString>())
        return 0;
    bool ok = false;
    // The whole trimmed text must be a decimal integer: " 42 " gives 42, "4.5" gives 0.
    const qint64 parsed = value.toString().trimmed().toLongLong(&ok, 10);
    return ok ? parsed : 0;
}
