/*
 * Reads members of a JSON object as text, numbers or lists, with different degrees of strictness.
 * In the strict readers an absent or null member gives nullopt or an empty list, while a wrong
 * type throws the error built by typeError. anyText is the lenient way and passes what it finds
 * through textForm. isInteger is shared by the number readers, the text form and the error
 * wording, so they agree on what counts as whole.
 */
#include "app/core/utils/json_read.h"

#include <QJsonDocument>
#include <QLocale>

#include <cmath>
#include <limits>

namespace JsonRead {

JsonTypeError typeError(const QString &key, const QString &expected, const QJsonValue &found)
{
    // All three texts are filled in by one arg call, so a "%2" inside a key is left alone. A
    // typical result is "id": expected text, found an integer.
    return JsonTypeError(QStringLiteral("\"%1\": expected %2, found %3").arg(key, expected, typeName(found)));
}

QString typeName(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null: return QStringLiteral("null");
    case QJsonValue::Bool: return QStringLiteral("a flag");
    // JSON has a single number type, so isInteger makes the distinction that strictInteger's
    // errors need.
    case QJsonValue::Double: return isInteger(value) ? QStringLiteral("an integer") : QStringLiteral("a number");
    case QJsonValue::String: return QStringLiteral("text");
    case QJsonValue::Array: return QStringLiteral("a list");
    case QJsonValue::Object: return QStringLiteral("an object");
    case QJsonValue::Undefined: break;
    }
    return QStringLiteral("nothing");
}

bool isInteger(const QJsonValue &value)
{
    if (!value.isDouble())
        return false;
    // The parser keeps integral numbers as 64-bit integers; toInteger() answers
    // the fallback for every other number.
    const qint64 probe = value.toInteger(std::numeric_limits<qint64>::min());
    if (probe != std::numeric_limits<qint64>::min())
        return true;
    // The fallback is itself a possible integer. Comparing as a double tells a real -2^63 from a
    // fraction such as 1.5.
    return value.toDouble() == -9223372036854775808.0;
}

QString textForm(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String: return value.toString();
    case QJsonValue::Bool: return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double:
        // Parsed integers avoid the double, so 9007199254740993 keeps its last digit.
        if (isInteger(value))
            return QString::number(value.toInteger());
        // Uses the fewest digits that read back as the same double, so 0.1 stays "0.1".
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Null:
    case QJsonValue::Undefined: break;
    }
    return QStringLiteral("null");
}

std::optional<QString> anyText(const QJsonObject &object, const QString &key)
{
    if (!isPresent(object, key))
        return std::nullopt;
    return textForm(object.value(key));
}

QString anyText(const QJsonObject &object, const QString &key, const QString &fallback)
{
    return anyText(object, key).value_or(fallback);
}

std::optional<QString> strictText(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    // The number 5 is refused here, whereas textForm would turn it into "5".
    if (!value.isString())
        throw typeError(key, QStringLiteral("text"), value);
    return value.toString();
}

// Cuts toward zero and clamps, because casting an out-of-range double is undefined: -2.7 gives -2
// and 1e300 gives the largest qint64. The upper literal rounds to 2^63 as a double, which no
// longer fits, hence the >= test.
qint64 truncate(double value)
{
    if (std::isnan(value))
        return 0;
    const double cut = std::trunc(value);
    if (cut >= 9223372036854775807.0)
        return std::numeric_limits<qint64>::max();
    if (cut <= -9223372036854775808.0)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(cut);
}

std::optional<qint64> truncatedInteger(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isDouble())
        throw typeError(key, QStringLiteral("a number"), value);
    // Whole numbers are taken directly, since a detour through double could round those above
    // 2^53.
    if (isInteger(value))
        return value.toInteger();
    return truncate(value.toDouble());
}

std::optional<qint64> strictInteger(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    // 3.5 throws here, where truncatedInteger would answer 3.
    if (!isInteger(value))
        throw typeError(key, QStringLiteral("an integer"), value);
    return value.toInteger();
}

std::optional<double> real(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isDouble())
        throw typeError(key, QStringLiteral("a number"), value);
    return value.toDouble();
}

QJsonArray list(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    // The caller cannot tell a missing list from an empty one.
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isArray())
        throw typeError(key, QStringLiteral("a list"), value);
    return value.toArray();
}

QJsonObject element(const QJsonValue &value, const QString &listKey)
{
    // The error names the list, not the position: an element of "items" is reported as "items[]".
    if (!value.isObject())
        throw typeError(listKey + QStringLiteral("[]"), QStringLiteral("an object"), value);
    return value.toObject();
}

std::optional<QJsonObject> asJsonObject(const QJsonValue &body)
{
    if (body.isObject())
        return body.toObject();
    // The body may also be text that holds an object. Malformed text gives a null document and an
    // array is no object, so both end in nullopt. Only one layer of text is unwrapped.
    if (body.isString() && !body.toString().isEmpty()) {
        const QJsonDocument document = QJsonDocument::fromJson(body.toString().toUtf8());
        if (document.isObject())
            return document.object();
    }
    return std::nullopt;
}

} // namespace JsonRead
