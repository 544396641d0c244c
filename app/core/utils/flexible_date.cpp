/*
 * Turns loosely typed values into local date-times and writes them back as ISO text.
 * parseFlexibleDate chooses by type: numbers go to fromEpoch, maps are searched by recursion, and
 * what remains becomes text for parseIsoDateTime. The QJsonValue overload converts its value and
 * joins the same path. Unusable input gives nullopt, but an epoch above the maximum throws, so
 * callers that must not fail need a catch.
 */
#include "app/core/utils/flexible_date.h"
#include "platform/json_value.h"

#include <QRegularExpression>

#include <QJsonDocument>
#include <QVariantMap>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

constexpr qint64 kMillisecondThreshold = 100000000000LL; // above: milliseconds
constexpr qint64 kSecondThreshold = 1000000000LL;        // above: seconds
constexpr qint64 kMaxEpochMs = 8640000000000000LL;

// 1700000000 is read as seconds and becomes 1700000000000 ms, while 1700000000000 is kept as it
// is. Both limits are strict, so 1000000000 itself is no date, nor is any negative number. The
// multiplication cannot overflow, since n is at most 100000000000 there.
std::optional<QDateTime> fromEpoch(qint64 n)
{
    qint64 ms = 0;
    if (n > kMillisecondThreshold)
        ms = n;
    else if (n > kSecondThreshold)
        ms = n * 1000;
    else
        return std::nullopt;
    if (ms > kMaxEpochMs)
        throw std::range_error("epoch value outside the date range");
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toLocalTime();
}

QString plainText(const QVariant &value)
{
    // A list becomes JSON text starting with "[", which the ISO pattern rejects, so even a list
    // holding one date string gives no date.
    if (value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QStringList)
        return QString::fromUtf8(QJsonDocument::fromVariant(value).toJson(QJsonDocument::Compact));
    return value.toString();
}

} // namespace

std::optional<QDateTime> parseIsoDateTime(const QString &value)
{
    // Groups 1 to 3 are the date, 4 to 7 the time, 8 the whole zone and 9 to 11 the sign, hours
    // and minutes of an offset. Dashes and colons may be missing, so "20240101T1000" matches too.
    // A zone can only follow a time.
    static const QRegularExpression pattern(QStringLiteral(
        "^([+-]?\\d{4,6})-?(\\d\\d)-?(\\d\\d)"
        "(?:[ T](\\d\\d)(?::?(\\d\\d)(?::?(\\d\\d)(?:[.,](\\d+))?)?)?"
        "( ?[zZ]| ?([-+])(\\d\\d)(?::?(\\d\\d))?)?)?\\z"));
    const QRegularExpressionMatch m = pattern.match(value);
    if (!m.hasMatch())
        return std::nullopt;
    // The pattern checks digits only; an impossible day such as 2024-02-30 is caught here.
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid())
        return std::nullopt;
    // Groups that took no part are empty and convert to 0, so a date alone means midnight.
    const int hour = m.captured(4).toInt();
    const int minute = m.captured(5).toInt();
    const int second = m.captured(6).toInt();
    const QString fraction = m.captured(7);
    // Cut or padded to three digits: "5" becomes 500 and "123456" becomes 123.
    const int ms = fraction.isEmpty() ? 0 : fraction.left(3).leftJustified(3, QLatin1Char('0')).toInt();
    const QTime time(hour, minute, second, ms);
    if (!time.isValid())
        return std::nullopt;
    if (m.captured(8).isEmpty())
        return QDateTime(date, time, Qt::LocalTime);
    QDateTime utc(date, time, Qt::UTC);
    if (!m.captured(9).isEmpty()) {
        const int offsetMinutes = m.captured(10).toInt() * 60 + m.captured(11).toInt();
        const int sign = m.captured(9) == QLatin1String("-") ? -1 : 1;
        // The offset is subtracted to reach UTC: 10:00+03:30 is 210 minutes ahead and becomes
        // 06:30.
        utc = utc.addSecs(-qint64(sign) * offsetMinutes * 60);
    }
    return utc;
}

QString toLocalIso(const QDateTime &value)
{
    // parseIsoDateTime reads text without a zone as local, so this text gives back the same moment
    // while the system's time zone stays the same.
    return value.toLocalTime().toString(Qt::ISODateWithMs);
}

std::optional<QDateTime> parseFlexibleDate(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    if (value.typeId() == QMetaType::QDateTime) {
        const QDateTime date = value.toDateTime();
        return date.isValid() ? std::optional<QDateTime>(date) : std::nullopt;
    }
    if (JsonValue::isInteger(value))
        return fromEpoch(value.toLongLong());
    if (JsonValue::kindOf(value) == JsonValue::Kind::Real) {
        const double number = value.toDouble();
        if (!std::isfinite(number))
            return std::nullopt;
        if (number <= double(kSecondThreshold))
            return std::nullopt;
        // Checked before the cast, because converting a double outside the qint64 range is
        // undefined.
        if (number > double(kMaxEpochMs))
            throw std::range_error("epoch value outside the date range");
        return fromEpoch(static_cast<qint64>(std::trunc(number)));
    }
    if (value.typeId() == QMetaType::QVariantMap) {
        const QVariantMap map = value.toMap();
        // The order sets the priority, and a member that does not parse lets the next one try.
        for (const char *key : {"expiresAt", "expires_at", "currentPeriodEnd", "current_period_end", "expiresAtIso"}) {
            const auto it = map.constFind(QString::fromLatin1(key));
            if (it == map.constEnd())
                continue;
            if (auto date = parseFlexibleDate(it.value()))
                return date;
        }
        return std::nullopt;
    }
    const QString text = plainText(value).trimmed();
    if (text.isEmpty() || text == QLatin1String("{}") || text == QLatin1String("null"))
        return std::nullopt;
    std::optional<QDateTime> date = parseIsoDateTime(text);
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    if (!date && blank >= 0) {
        QString retried = text;
        retried[blank] = QLatin1Char('T');
        date = parseIsoDateTime(retried);
    }
    // A zoned text comes back in local time; a text without zone is local.
    if (date && date->timeSpec() != Qt::LocalTime)
        date = date->toLocalTime();
    return date;
}

std::optional<QDateTime> parseFlexibleDate(const QJsonValue &value)
{
    // JSON integers arrive as 64-bit integers, fractions as doubles.
    if (value.isDouble()) {
        // The minimum marks "not a whole number". A real value equal to it takes the double path,
        // where it is no date either.
        const qint64 whole = value.toInteger(std::numeric_limits<qint64>::min());
        if (whole != std::numeric_limits<qint64>::min())
            return parseFlexibleDate(QVariant(whole));
        return parseFlexibleDate(QVariant(value.toDouble()));
    }
    return parseFlexibleDate(value.toVariant());
}

std::optional<QString> flexibleDateToIso(const QVariant &value)
{
    if (auto date = parseFlexibleDate(value))
        return toLocalIso(*date);
    return std::nullopt;
}

std::optional<QString> flexibleDateToIso(const QJsonValue &value)
{
    if (auto date = parseFlexibleDate(value))
        return toLocalIso(*date);
    return std::nullopt;
}
