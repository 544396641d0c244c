#include "app/core/review/local_review_prompt_store.h"

#include "app/core/services/local_store.h"

#include <cmath>

namespace {
bool isInteger(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

bool isReal(const QVariant &value)
{
    return value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float;
}
} // namespace

QVariant LocalReviewPromptStore::read(const QString &key) const { return localStoreRead(key); }

qint64 LocalReviewPromptStore::readInt(const QString &key) const
{
    const QVariant value = read(key);
    if (isInteger(value))
        return value.toLongLong();
    if (isReal(value)) {
        const double real = value.toDouble();
        return std::isfinite(real) && std::abs(real) < 9.2e18 ? qint64(std::trunc(real)) : 0;
    }
    if (!value.isValid() || value.isNull() || !value.canConvert<QString>())
        return 0;
    bool ok = false;
    const qint64 parsed = value.toString().trimmed().toLongLong(&ok, 10);
    return ok ? parsed : 0;
}

bool LocalReviewPromptStore::readFlag(const QString &key) const
{
    const QVariant value = read(key);
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (isInteger(value) || isReal(value))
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
    if (value.typeId() == QMetaType::QVariantMap)
        return value.toMap();
    return std::nullopt;
}

QCoro::Task<> LocalReviewPromptStore::write(QString key, QVariant value) { co_await localStoreWrite(key, value); }

QCoro::Task<> LocalReviewPromptStore::increment(QString key)
{
    const qint64 next = readInt(key) + 1;
    co_await write(key, next);
}
