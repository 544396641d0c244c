/*
 * Reads typed fields out of a decoded JSON map and turns optional values back into JSON. The
 * strict opt readers share strictAt, which looks up the key, classifies the value and then returns
 * nothing, throws or converts. The textFormAt readers skip the kind check and take the text form
 * instead. No state is kept between calls.
 */
#include "app/core/utils/record_json.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>

namespace RecordJson {

JsonTypeError typeError(const QString &record, const QString &key, const QString &expected, const QVariant &found)
{
    // The four texts are filled in one pass, so a key that itself contains "%1" is not expanded
    // again.
    return JsonTypeError(
        QStringLiteral("%1: \"%2\" must be %3, found %4").arg(record, key, expected, kindName(kindOf(found))));
}

QString kindName(Kind kind)
{
    switch (kind) {
    case Kind::Null: return QStringLiteral("null");
    case Kind::Text: return QStringLiteral("text");
    case Kind::Integer: return QStringLiteral("integer");
    case Kind::Real: return QStringLiteral("real number");
    case Kind::Boolean: return QStringLiteral("boolean");
    case Kind::List: return QStringLiteral("list");
    case Kind::Map: return QStringLiteral("object");
    case Kind::Other: break;
    }
    return QStringLiteral("value of unknown type");
}

namespace {
QVariant valueAt(const QVariantMap &map, const QString &key)
{
    const auto it = map.constFind(key);
    // An absent key becomes an invalid QVariant, which lets callers handle absence and null in one
    // check.
    return it == map.constEnd() ? QVariant() : *it;
}

// Accepts Qt's own JSON types beside a plain QVariantList. A value that is no list can come out as
// an empty one, so strictAt checks the kind before this runs.
QVariantList listOf(const QVariant &v)
{
    if (v.typeId() == QMetaType::QJsonArray)
        return v.value<QJsonArray>().toVariantList();
    if (v.typeId() == QMetaType::QJsonValue)
        return v.value<QJsonValue>().toArray().toVariantList();
    return v.toList();
}

// The counterpart of listOf for objects, with the same need for a kind check beforehand, since a
// non-object can end as an empty map.
QVariantMap mapOf(const QVariant &v)
{
    if (v.typeId() == QMetaType::QJsonObject)
        return v.value<QJsonObject>().toVariantMap();
    if (v.typeId() == QMetaType::QJsonValue)
        return v.value<QJsonValue>().toObject().toVariantMap();
    return v.toMap();
}

// The strict read of one key: nothing when it is absent or null, `convert`
// of its value when it is of one of the `wanted` kinds, and a JsonTypeError
// that names `expected` (or null) for any other kind.
template<typename Convert>
auto strictAt(const QVariantMap &map, const QString &key, const QString &record, std::initializer_list<Kind> wanted,
              const QString &expected, Convert convert) -> std::optional<decltype(convert(QVariant()))>
{
    const QVariant v = valueAt(map, key);
    const Kind kind = kindOf(v);
    // Null leaves before the search because no reader lists it among its wanted kinds; tested
    // later, it would throw.
    if (kind == Kind::Null)
        return std::nullopt;
    if (std::find(wanted.begin(), wanted.end(), kind) == wanted.end())
        throw typeError(record, key, expected + QStringLiteral(" or null"), v);
    // Only accepted kinds get here. Without that, QVariant would quietly convert across types,
    // such as the text "12" to the number 12.
    return convert(v);
}
} // namespace

bool isPresent(const QVariantMap &map, const QString &key)
{
    return !isNull(valueAt(map, key));
}

bool flag(const QVariantMap &map, const QString &key)
{
    const QVariant v = valueAt(map, key);
    // The kind is tested first because toBool alone also gives true for the number 1 or the text
    // "true".
    return kindOf(v) == Kind::Boolean && v.toBool();
}

std::optional<QString> textFormAt(const QVariantMap &map, const QString &key)
{
    return textForm(valueAt(map, key));
}

QString textFormAt(const QVariantMap &map, const QString &key, const QString &fallback)
{
    return textFormAt(map, key).value_or(fallback);
}

std::optional<QString> optText(const QVariantMap &map, const QString &key, const QString &record)
{
    return strictAt(map, key, record, {Kind::Text}, QStringLiteral("text"),
                    [](const QVariant &v) { return v.toString(); });
}

std::optional<qint64> optInteger(const QVariantMap &map, const QString &key, const QString &record)
{
    return strictAt(map, key, record, {Kind::Integer}, QStringLiteral("an integer"),
                    [](const QVariant &v) { return v.toLongLong(); });
}

std::optional<double> optReal(const QVariantMap &map, const QString &key, const QString &record)
{
    // Both kinds are listed because a whole number such as 12 is an Integer, not a Real.
    return strictAt(map, key, record, {Kind::Integer, Kind::Real}, QStringLiteral("a number"),
                    [](const QVariant &v) { return v.toDouble(); });
}

std::optional<qint64> optTruncated(const QVariantMap &map, const QString &key, const QString &record)
{
    return strictAt(map, key, record, {Kind::Integer, Kind::Real}, QStringLiteral("a number"),
                    [](const QVariant &v) {
                        // Integers bypass double, which is exact only up to 2^53: 9007199254740993
                        // would come back as 9007199254740992.
                        return kindOf(v) == Kind::Integer ? v.toLongLong() : truncate(v.toDouble());
                    });
}

std::optional<bool> optBool(const QVariantMap &map, const QString &key, const QString &record)
{
    return strictAt(map, key, record, {Kind::Boolean}, QStringLiteral("a boolean"),
                    [](const QVariant &v) { return v.toBool(); });
}

std::optional<QVariantList> optList(const QVariantMap &map, const QString &key, const QString &record)
{
    return strictAt(map, key, record, {Kind::List}, QStringLiteral("a list"), listOf);
}

std::optional<QVariantMap> optMap(const QVariantMap &map, const QString &key, const QString &record)
{
    return strictAt(map, key, record, {Kind::Map}, QStringLiteral("an object"), mapOf);
}

QVariantMap requireMapElement(const QVariant &element, const QString &key, const QString &record)
{
    // Null is refused here, unlike in optMap. A bad element of "items" is reported under
    // "items[]".
    if (kindOf(element) != Kind::Map)
        throw typeError(record, key + QStringLiteral("[]"), QStringLiteral("an object"), element);
    return mapOf(element);
}

qint64 truncate(double value)
{
    // NaN compares false with both limits below and would reach the cast, where its result is
    // undefined.
    if (std::isnan(value))
        return 0;
    const double cut = std::trunc(value);
    // As a double this literal is 2^63, one past the largest qint64, so >= catches every value too
    // big to cast, infinity included.
    if (cut >= 9223372036854775807.0)
        return std::numeric_limits<qint64>::max();
    if (cut <= -9223372036854775808.0)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(cut);
}

QJsonValue jsonText(const std::optional<QString> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

QJsonValue jsonInteger(const std::optional<qint64> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

QJsonValue jsonBool(const std::optional<bool> &value)
{
    // The test is on the optional, not on the bool inside it, so a stored false is written as
    // false and not as null.
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

} // namespace RecordJson
