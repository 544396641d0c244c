#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>
#include <stdexcept>

#include "app/core/utils/json_type_error.h"


// Small readers shared by the record classes. They keep the JSON type of a
// value: the text "1", the number 1 and the literal true are distinct. Qt's
// parser stores a number written without a fraction (1 or 1.0) as an integer,
// so "integer" below means a number with no fractional part.
namespace JsonRead {

// The error for `key` when `found` is not of the `expected` type.
JsonTypeError typeError(const QString &key, const QString &expected, const QJsonValue &found);

// The name of a value's JSON type, for error messages.
QString typeName(const QJsonValue &value);

// The text form of any JSON value: text as is, numbers in decimal (the
// shortest form that reads back to the same number), true / false, lists and
// objects as compact JSON, null as "null".
QString textForm(const QJsonValue &value);

// True for a number without a fractional part that fits a 64-bit integer.
bool isInteger(const QJsonValue &value);

// A present value is one whose key exists with a non-null value.
inline bool isPresent(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    return !value.isUndefined() && !value.isNull();
}

// Text of any JSON type, or none when absent or null.
std::optional<QString> anyText(const QJsonObject &object, const QString &key);
// Text of any JSON type, or `fallback` when absent or null.
QString anyText(const QJsonObject &object, const QString &key, const QString &fallback);

// A JSON string, or none when absent or null; any other type throws.
std::optional<QString> strictText(const QJsonObject &object, const QString &key);

// A JSON number cut toward zero (saturating at the 64-bit range), or none when
// absent or null; any other type throws.
std::optional<qint64> truncatedInteger(const QJsonObject &object, const QString &key);
// A JSON number without a fractional part, or none when absent or null; any
// other value throws.
std::optional<qint64> strictInteger(const QJsonObject &object, const QString &key);
// A JSON number as a double, or none when absent or null; other types throw.
std::optional<double> real(const QJsonObject &object, const QString &key);

// True only for the JSON literal true.
inline bool flag(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    return value.isBool() && value.toBool();
}

// A list, empty when absent or null; any other type throws.
QJsonArray list(const QJsonObject &object, const QString &key);
// An element of a list of records; anything but an object throws.
QJsonObject element(const QJsonValue &value, const QString &listKey);

// A number cut toward zero, saturating at the 64-bit integer range.
qint64 truncate(double value);

// JSON null for an absent value, the text otherwise.
inline QJsonValue orNull(const std::optional<QString> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

// A body that is an object, or text holding one JSON object; nothing for
// anything else.
std::optional<QJsonObject> asJsonObject(const QJsonValue &body);

} // namespace JsonRead
