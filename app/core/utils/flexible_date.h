#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>
#include <stdexcept>

// Thrown by parseFlexibleDate for a number outside the representable date
// range (more than 8.64e15 ms from the epoch) or one that is not finite.
class FlexibleDateRangeError : public std::range_error
{
public:
    explicit FlexibleDateRangeError(const std::string &what) : std::range_error(what) {}
};

// Reads any date the server or the store may hold, leniently:
// - a date-time as it is;
// - an integer n: above 1e11 milliseconds since the epoch, above 1e9 seconds,
//   otherwise absent; a fractional number is truncated first;
// - a map: the first of "expiresAt", "expires_at", "currentPeriodEnd",
//   "current_period_end", "expiresAtIso" that parses;
// - anything else as trimmed text: "", "{}" and "null" are absent; ISO-8601,
//   with a blank accepted in place of the "T".
// Instants and texts with a zone come back in local time; a text without a
// zone stays as written (local).
std::optional<QDateTime> parseFlexibleDate(const QVariant &value);

// The ISO-8601 text (local time, milliseconds, no zone suffix for local
// values) of parseFlexibleDate(value), or absent.
std::optional<QString> flexibleDateToIso(const QVariant &value);
