#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QVariant>
#include <optional>
#include <stdexcept>

#include "app/core/utils/json_type_error.h"

// Reading and writing the app's records as JSON.
//
// Every record reader takes a decoded JSON object as a QVariantMap (an
// overload takes a QJsonObject and converts it). Inside that tree a JSON text
// is a QString, a whole number a qlonglong, any other number a double, true and
// false a bool, null a QVariant holding nullptr, a list a QVariantList and an
// object a QVariantMap.
//
// Whole numbers and reals: the JSON text 1 and the JSON text 1.0 are different
// values for some readers (a lenient integer read accepts 1 and refuses 1.0;
// the text form of 1 is "1" and of 1.0 is "1.0"). Qt's JSON parser keeps only
// the number's value, so a tree made by QJsonDocument sees 1.0 as the whole
// number 1. RecordJson::decode parses the JSON text itself and keeps the
// difference: a number written with a fraction or an exponent stays a double.
// Callers that hold the raw answer text use decode; a tree converted from a
// QJsonObject treats every number with a whole value as a whole number.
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

enum class Kind { Null, Text, Integer, Real, Boolean, List, Map, Other };

// The JSON type of a value of the tree. An invalid QVariant counts as null.
Kind kindOf(const QVariant &value);
// "text", "integer", "real number", "boolean", "list", "object", "null".
QString kindName(Kind kind);
bool isNull(const QVariant &value);

// Parses JSON text into the tree described above. Numbers written without a
// fraction or exponent that fit in 64 bits are whole numbers, all others
// doubles. Answers nullopt and sets `error` on malformed input, invalid UTF-8,
// or nesting deeper than 512 levels. Duplicate keys: the last one wins.
std::optional<QVariant> decode(const QByteArray &text, QString *error = nullptr);
// As decode, and the top level must be an object.
std::optional<QVariantMap> decodeObject(const QByteArray &text, QString *error = nullptr);

// The tree of a Qt JSON value (whole-valued numbers become whole numbers).
QVariant fromJsonValue(const QJsonValue &value);
QVariantMap fromJsonObject(const QJsonObject &object);

// The text form of a value: a text as it is, a whole number in decimal, a real
// number as decimalText, a boolean as "true" or "false", a list or object as
// compact JSON; nullopt for null.
std::optional<QString> textForm(const QVariant &value);
// The text form of the value under `key`; nullopt when absent or null.
std::optional<QString> textFormAt(const QVariantMap &map, const QString &key);
// A real number as decimal text that always shows a fraction: 7 gives "7.0",
// 7.5 gives "7.5", 1e21 gives "1e+21".
QString decimalText(double value);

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
