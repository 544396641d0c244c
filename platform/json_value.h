#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <optional>

// The app's one JSON decoder, and the tree it yields.
//
// A decoded JSON value is a QVariant: a JSON text is a QString, a whole number
// a qlonglong, any other number a double, true and false a bool, null a
// QVariant holding nullptr, a list a QVariantList and an object a QVariantMap.
//
// Whole numbers and reals stay apart: the JSON text 12 is a whole number and
// the JSON text 12.0 is a real, so a reader can refuse 12.0 where it wants an
// integer, and the text form of 12.0 is "12.0". Qt's own JSON parser keeps
// only a number's value (it reads 12.0 as the integer 12), so JSON that the
// app reads, answers of the server and stored text alike, is decoded here.
namespace JsonValue {

enum class Kind { Null, Text, Integer, Real, Boolean, List, Map, Other };

// The JSON type of a value of the tree. An invalid QVariant counts as null.
Kind kindOf(const QVariant &value);
bool isNull(const QVariant &value);
// A whole number of any integer type; a number of any type, whole or real.
bool isInteger(const QVariant &value);
bool isNumber(const QVariant &value);

// Parses JSON text into the tree. Numbers written without a fraction or
// exponent that fit in 64 bits are whole numbers, all others doubles. Answers
// nullopt and sets `error` on malformed input, invalid UTF-8, or nesting
// deeper than 512 levels. Duplicate keys: the last one wins.
std::optional<QVariant> decode(const QByteArray &text, QString *error = nullptr);
// As decode, and the top level must be an object.
std::optional<QVariantMap> decodeObject(const QByteArray &text, QString *error = nullptr);

// A body that may or may not be JSON: null when blank, the decoded value when
// it is JSON, else the body as text.
QVariant decodeBody(const QByteArray &body);

// An object handed over either decoded (a map of the tree) or as text holding
// one JSON object; nothing for anything else.
std::optional<QVariantMap> objectIn(const QVariant &value);

// The text form of a value: a text as it is, a whole number in decimal, a real
// number as decimalText, a boolean as "true" or "false", a list or object as
// compact JSON; nullopt for null.
std::optional<QString> textForm(const QVariant &value);
// A real number as decimal text that always shows a fraction: 7 gives "7.0",
// 7.5 gives "7.5", 1e21 gives "1e+21".
QString decimalText(double value);

} // namespace JsonValue
