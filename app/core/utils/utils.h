#pragma once

#include "app/core/resources/data_state.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QCoro/QCoroTask>

#include <optional>

// Answer of the legacy service-region test. A lookup that failed (network
// error, an answer without a country) is not the same as a definite "outside".
enum class ServiceRegion { inside, outside, unknown };

// The build number from the package information.
QString appBuildNumber();
// "macos".
QString appReleasePlatformParam();
// The code, trimmed and lower-cased, is "ir", "af" or "ae".
bool isAllowedRegionCountry(const std::optional<QString> &countryCode);
// The environment key APP_ACCESS as written, "" when absent.
QString appAccessFlag();
// `length` characters drawn uniformly from A-Z, a-z and 0-9 by the system's
// cryptographic generator.
QString randomAlphanumeric(int length);
// Authorises a legacy device once: skipped when "Authorizedd" and "logined"
// are both true; then starts opening the local tables.
QCoro::Task<> ensureUserAuthorized();
// Awaits the opening of the local record tables (the registered LocalTables;
// fails while the app has none).
QCoro::Task<> initLocalTables();
// "user_status" is "premium" and "time_out_premium" is a date-time after now.
bool hasActivePremium();
// The text decodes as JSON (any JSON value).
bool isJson(const QString &text);
// The text has the 8-4-4-4-12 hexadecimal shape of a UUID, any case.
bool isUuid(const QString &text);
// The stored value of `key`, or an invalid QVariant.
QVariant readStoredValue(const QString &key);

namespace Utils {
// v2 mode: inside without a request. Legacy mode: the IP-location lookup
// (the registered IpLocationLookup; unknown while the app has none).
QCoro::Task<ServiceRegion> isInServiceRegion();
// Marks the device as authorised, or, in legacy mode outside the service
// region, as unauthorised with a fresh user tag. A failed region lookup
// changes nothing.
QCoro::Task<> authorizeDevice();

// Makes a picture small enough to upload: the picture turned upright as its
// metadata says, scaled down (never up) towards 1920 × 1080 keeping its
// proportions, written as JPEG at `quality` without any metadata into the
// picture's folder, named by the current epoch milliseconds + ".jpg". The
// source stays. Up to 5 attempts; the written file's path, or nothing.
QCoro::Task<std::optional<QString>> compressImage(QString file, int quality = 20);
// The path compressImage writes to for `file` at `epochMs`.
QString compressedImagePath(const QString &file, qint64 epochMs);

// How long ago `time` was, against the platform clock: "همین الان" under a
// minute (and for a time ahead), then whole minutes, hours, days, weeks
// (under 30 days), months (of 30 days) and years (of 365 days), in Latin
// digits ("3 دقیقه پیش").
QString timeAgo(const QDateTime &time);
}
