/*
 * Reads and writes single values of the local store and converts them on the way out. All typed
 * readers go through read, and increment combines readInt with write, so stored values may differ
 * in type without breaking the callers.
 */
#include "app/core/review/local_review_prompt_store.h"

#include "app/core/services/local_store.h"
#include "platform/json_value.h"


QVariant LocalReviewPromptStore::read(const QString &key) const { return localStoreRead(key); }

qint64 LocalReviewPromptStore::readInt(const QString &key) const { return storedWholeNumber(read(key)); }

bool LocalReviewPromptStore::readFlag(const QString &key) const
{
    const QVariant value = read(key);
    // The stored type decides the reading; a type not handled below, or an absent value, gives
    // false.
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (JsonValue::isNumber(value))
        return value.toDouble() != 0;
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed().toLower();
        return text == QLatin1String("true") || text == QLatin1String("1");
    }
    return false;
}

std::optional<QVariantMap> LocalReviewPromptStore::readMap(const QString &key) const
{
    const QVariant value = read(key);
    // Map text is not parsed here, so a document stored as JSON text must be fetched through read.
    if (value.typeId() == QMetaType::QVariantMap)
        return value.toMap();
    return std::nullopt;
}

QCoro::Task<> LocalReviewPromptStore::write(QString key, QVariant value) { co_await localStoreWrite(key, value); }

QCoro::Task<> LocalReviewPromptStore::increment(QString key)
{
    // An absent or unreadable counter reads as 0, so its first increment stores 1.
    const qint64 next = readInt(key) + 1;
    co_await write(key, next);
}
