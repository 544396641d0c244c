#pragma once

#include <QDateTime>
#include <QJsonValue>
#include <QString>
#include <QVariant>

#include <optional>

// Lenient reading of the dates the server and the local store hold: a
// date-time, an epoch number (above 1e11 milliseconds, above 1e9 seconds,
// smaller numbers are no date), a map with an expiry member, or ISO-8601 text
// (retried with the first blank replaced by "T"). Results given in UTC or with
// an offset come back in local time. An epoch beyond the representable date
// range (±8.64e15 ms) throws std::range_error.
std::optional<QDateTime> parseFlexibleDate(const QVariant &value);
std::optional<QDateTime> parseFlexibleDate(const QJsonValue &value);

// The ISO-8601 text (local time, milliseconds, no zone) of parseFlexibleDate,
// or none when the value does not parse.
std::optional<QString> flexibleDateToIso(const QVariant &value);
std::optional<QString> flexibleDateToIso(const QJsonValue &value);

// An ISO-8601 date or date-time ("2024-01-01", "2024-01-01 10:00:00",
// "…T10:00:00.5Z", "…+03:30"); none when it does not parse. A time without a
// zone is local time.
std::optional<QDateTime> parseIsoDateTime(const QString &text);

// The ISO-8601 text of a date-time in local time.
QString toLocalIso(const QDateTime &value);
