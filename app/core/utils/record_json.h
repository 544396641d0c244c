#pragma once

#include <QJsonValue>
#include <QString>
#include <QVariant>
#include <optional>
#include <stdexcept>

#include "platform/json_value.h"

// Reading and writing the app's records as JSON.
//
// Every record reader takes a decoded JSON object as a QVariantMap, the tree
// of the app's one JSON decoder (platform/json_value.h): the HTTP layer hands
// a server's answer over in that form, stored JSON text is decoded by the same
// decoder, and so are the fixtures of the record tests. Inside the tree a JSON
// text is a QString, a whole number a qlonglong, any other number a double,
// true and false a bool, null a QVariant holding nullptr, a list a
// QVariantList and an object a QVariantMap.
//
// Whole numbers and reals stay apart: the JSON text 12 is an integer and 12.0
// a real number, so an integer read refuses 12.0 and the text form of 12.0 is
// "12.0". A tree converted from a Qt JSON value (QJsonObject::toVariantMap)
// has lost that difference; read such a tree only where it cannot matter.
//
// Failures: a strict reader that meets a value of the wrong JSON type throws
// JsonTypeError and returns nothing; no half-filled record escapes. Callers
// (repositories, caches) catch it and turn it into their own failure result.
// Lenient readers never throw; they take the text form of what they find.
//
// Writers return QJsonObject. Qt's JSON object orders its keys by name when it
// is encoded; the field order of each record lives in the record itself.

// Raised by a record reader when a JSON value has a type the record does not
// accept (a number where text is required, an object where a list is). Its
// message is always `<record>: "<key>" must be <expected>, found <kind>`; the
// key of an element of a list is written with "[]" after the list's key.
class JsonTypeError : public std::runtime_error
{
public:
    explicit JsonTypeError(const QString &message) : std::runtime_error(message.toStdString()) {}

    QString message() const { return QString::fromUtf8(what()); }
};

namespace RecordJson {

using JsonValue::decimalText;
using JsonValue::isNull;
using JsonValue::Kind;
using JsonValue::kindOf;
using JsonValue::textForm;

// The error for `key` of `record` when `found` is not what the reader
// `expected` ("text or null", "an object", ...).
JsonTypeError typeError(const QString &record, const QString &key, const QString &expected, const QVariant &found);

// "text", "integer", "real number", "boolean", "list", "object", "null".
QString kindName(Kind kind);

// A present value is one whose key exists with a non-null value.
bool isPresent(const QVariantMap &map, const QString &key);
// True only for the JSON literal true.
bool flag(const QVariantMap &map, const QString &key);

// Lenient reads: the text form of the value under `key` (a text as it is, the
// number 42 as "42"), nullopt or `fallback` when absent or null.
std::optional<QString> textFormAt(const QVariantMap &map, const QString &key);
QString textFormAt(const QVariantMap &map, const QString &key, const QString &fallback);

// Strict reads: absent or null give nullopt; a value of another JSON type
// throws JsonTypeError naming `record` and `key`.
std::optional<QString> optText(const QVariantMap &map, const QString &key, const QString &record);
// A JSON integer; a real number (12.0 included) throws.
std::optional<qint64> optInteger(const QVariantMap &map, const QString &key, const QString &record);
// Any JSON number as a double.
std::optional<double> optReal(const QVariantMap &map, const QString &key, const QString &record);
// Any JSON number cut toward zero (12.9 gives 12), saturating at the 64-bit
// integer range.
std::optional<qint64> optTruncated(const QVariantMap &map, const QString &key, const QString &record);
std::optional<bool> optBool(const QVariantMap &map, const QString &key, const QString &record);
std::optional<QVariantList> optList(const QVariantMap &map, const QString &key, const QString &record);
std::optional<QVariantMap> optMap(const QVariantMap &map, const QString &key, const QString &record);
// One element of the list under `key` that must be an object.
QVariantMap requireMapElement(const QVariant &element, const QString &key, const QString &record);

// A number cut toward zero, saturating at the 64-bit integer range; 0 for NaN.
qint64 truncate(double value);

// Writing: the value, or null when absent.
QJsonValue jsonText(const std::optional<QString> &value);
QJsonValue jsonInteger(const std::optional<qint64> &value);
QJsonValue jsonBool(const std::optional<bool> &value);

} // namespace RecordJson
