#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QVariant>
#include <optional>
#include <stdexcept>

#include "app/core/utils/json_type_error.h"
#include "platform/json_value.h"

// Reading and writing the app's records as JSON.
//
// Every record reader takes a decoded JSON object as a QVariantMap (an
// overload takes a QJsonObject and converts it). Inside that tree a JSON text
// is a QString, a whole number a qlonglong, any other number a double, true and
// false a bool, null a QVariant holding nullptr, a list a QVariantList and an
// object a QVariantMap.
//
// Whole numbers and reals: the tree comes from the one decoder
// (platform/json_value.h), which keeps the JSON text 1 and the JSON text 1.0
// apart (a lenient integer read accepts 1 and refuses 1.0; the text form of 1
// is "1" and of 1.0 is "1.0"). A tree converted from a QJsonObject treats
// every number with a whole value as a whole number.
//
// Failures: a strict reader that meets a value of the wrong JSON type throws
// JsonTypeError and returns nothing; no half-filled record escapes. Callers
// (repositories, caches) catch it and turn it into their own failure result.
// Lenient readers never throw; they take the text form of what they find.
//
// Writers return QJsonObject. Qt's JSON object orders its keys by name when it
// is encoded; the field order of each record lives in the record itself.

namespace RecordJson {

// The error for `key` of `record` when `found` is not of the `expected` type.
JsonTypeError typeError(const QString &record, const QString &key, const QString &expected, const QVariant &found);

using JsonValue::decimalText;
using JsonValue::decode;
using JsonValue::decodeObject;
using JsonValue::isNull;
using JsonValue::Kind;
using JsonValue::kindOf;
using JsonValue::textForm;

// "text", "integer", "real number", "boolean", "list", "object", "null".
QString kindName(Kind kind);

// The tree of a Qt JSON value (whole-valued numbers become whole numbers).
QVariant fromJsonValue(const QJsonValue &value);
QVariantMap fromJsonObject(const QJsonObject &object);

// The text form of the value under `key`; nullopt when absent or null.
std::optional<QString> textFormAt(const QVariantMap &map, const QString &key);
// Strict reads: absent or null give nullopt; a value of another JSON type
// throws JsonTypeError naming `record` and `key`.
std::optional<QString> optText(const QVariantMap &map, const QString &key, const QString &record);
std::optional<qint64> optInteger(const QVariantMap &map, const QString &key, const QString &record);
std::optional<bool> optBool(const QVariantMap &map, const QString &key, const QString &record);
std::optional<QVariantList> optList(const QVariantMap &map, const QString &key, const QString &record);
std::optional<QVariantMap> optMap(const QVariantMap &map, const QString &key, const QString &record);
// One element of a list that must be an object.
QVariantMap requireMapElement(const QVariant &element, const QString &key, const QString &record);

// Writing: a text or null.
QJsonValue jsonText(const std::optional<QString> &value);
QJsonValue jsonInteger(const std::optional<qint64> &value);
QJsonValue jsonBool(const std::optional<bool> &value);

} // namespace RecordJson
