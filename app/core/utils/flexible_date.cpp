#include "flexible_date.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QVariantHash>
#include <QVariantMap>

#include <cmath>

namespace {
constexpr qint64 maxEpochMs = 8640000000000000LL;
constexpr qint64 millisecondsAbove = 100000000000LL;
constexpr qint64 secondsAbove = 1000000000LL;

std::optional<QDateTime> fromEpochNumber(qint64 n)
{
    qint64 ms = 0;
    if (n > millisecondsAbove)
        ms = n;
    else if (n > secondsAbove)
        ms = n * 1000;
    else
        return std::nullopt;
    if (ms > maxEpochMs)
        throw FlexibleDateRangeError("date value out of range: " + std::to_string(n));
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toLocalTime();
}

bool isIntegerType(int typeId)
{
    switch (typeId) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

bool isFloatType(int typeId)
{
    return typeId == QMetaType::Double || typeId == QMetaType::Float;
}

std::optional<QDateTime> parseText(QString text)
{
    text = text.trimmed();
    if (text.isEmpty() || text == QLatin1String("{}") || text == QLatin1String("null"))
        return std::nullopt;
    QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid()) {
        const int blank = text.indexOf(QLatin1Char(' '));
        if (blank >= 0) {
            text[blank] = QLatin1Char('T');
            parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
        }
    }
    if (!parsed.isValid())
        return std::nullopt;
    if (parsed.timeSpec() != Qt::LocalTime)
        parsed = parsed.toLocalTime();
    return parsed;
}

std::optional<QDateTime> parseMap(const QVariantMap &map)
{
    static const char *const keys[] = {"expiresAt", "expires_at", "currentPeriodEnd", "current_period_end",
                                       "expiresAtIso"};
    for (const char *key : keys) {
        const auto it = map.constFind(QLatin1String(key));
        if (it == map.constEnd())
            continue;
        if (auto parsed = parseFlexibleDate(it.value()))
            return parsed;
    }
    return std::nullopt;
}
} // namespace

std::optional<QDateTime> parseFlexibleDate(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    const int type = value.typeId();
    if (type == QMetaType::QDateTime) {
        const QDateTime dateTime = value.toDateTime();
        return dateTime.isValid() ? std::optional<QDateTime>(dateTime) : std::nullopt;
    }
    if (isIntegerType(type))
        return fromEpochNumber(value.toLongLong());
    if (type == QMetaType::ULongLong) {
        const qulonglong n = value.toULongLong();
        if (n > qulonglong(maxEpochMs))
            throw FlexibleDateRangeError("date value out of range: " + std::to_string(n));
        return fromEpochNumber(qint64(n));
    }
    if (isFloatType(type)) {
        const double d = std::trunc(value.toDouble());
        if (!std::isfinite(d))
            throw FlexibleDateRangeError("date value is not a finite number");
        if (d <= double(secondsAbove))
            return std::nullopt;
        if (d > double(maxEpochMs))
            throw FlexibleDateRangeError("date value out of range: " + std::to_string(value.toDouble()));
        return fromEpochNumber(qint64(d));
    }
    if (type == QMetaType::QVariantMap)
        return parseMap(value.toMap());
    if (type == QMetaType::QVariantHash) {
        const QVariantHash hash = value.toHash();
        QVariantMap map;
        for (auto it = hash.constBegin(); it != hash.constEnd(); ++it)
            map.insert(it.key(), it.value());
        return parseMap(map);
    }
    if (type == QMetaType::QJsonObject)
        return parseMap(value.toJsonObject().toVariantMap());
    if (type == QMetaType::QJsonValue) {
        const QJsonValue json = value.toJsonValue();
        return json.isNull() || json.isUndefined() ? std::nullopt : parseFlexibleDate(json.toVariant());
    }
    return parseText(value.toString());
}

std::optional<QString> flexibleDateToIso(const QVariant &value)
{
    const std::optional<QDateTime> parsed = parseFlexibleDate(value);
    if (!parsed)
        return std::nullopt;
    return parsed->toString(Qt::ISODateWithMs);
}
