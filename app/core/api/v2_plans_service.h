#pragma once

#include "app/core/models/plan_model.h"

#include <QMap>
#include <QString>
#include <QVariantMap>
#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class LunaveoApiClient;

// The device's time zone as the plan prices see it.
struct DeviceTimeZone
{
    // The current offset from UTC in whole minutes.
    int offsetMinutes = 0;
    // The system's abbreviation of the local zone ("IRST", "GST", "+0330";
    // "UTC" for a UTC clock).
    QString abbreviation;
    // The system's zone id ("Asia/Tehran"); may be empty.
    QString zoneId;
};

// Reads the device's zone; the plans service is given one (tests give a
// fixed zone).
using DeviceTimeZoneReader = std::function<DeviceTimeZone()>;
DeviceTimeZone readSystemTimeZone();

// The zone name sent to the server: "Asia/Tehran" for +03:30 or a Tehran
// abbreviation, "Asia/Dubai" for +04:00 or a Dubai abbreviation; otherwise
// the system's zone id (its abbreviation when it has none), trimmed.
QString deviceTimeZoneName(const DeviceTimeZone &zone);
// Whether the device sits in the home market: +03:30, or +04:00 to +05:00;
// else by the abbreviation or zone id (Tehran, Dubai and their
// abbreviations and offsets written out).
bool isHomeMarketTimeZone(const DeviceTimeZone &zone);

// The plan catalogue of the v2 API, priced for the device: the server is
// told the device's time zone and names the region and currency, which the
// device overrides in store-restricted mode (international, dollars) and in
// the home market (iran, rials).
class V2PlansService
{
public:
    explicit V2PlansService(DeviceTimeZoneReader timeZone = readSystemTimeZone);

    // GET "/plans" with the time-zone fields, and "_" = now in milliseconds
    // when `bustCache` is set or a user is signed in. Plans without an id,
    // and direct-download plans without a stream, are left out; the rest is
    // sorted by the discounted price (unreadable prices count as 0). The
    // client's failures reach the caller.
    QCoro::Task<PlanModel> fetchPlans(bool bustCache = false);

    // {"utc_offset_minutes", "timezone"}: in store-restricted mode "0" and
    // "UTC"; otherwise the device's offset and zone name (left out when
    // empty).
    QVariantMap timeZoneQuery() const;

    // One plan object of the answer as the plans page shows it.
    static PlanData planFromJson(const QVariant &element, bool dollarMode);

private:
    DeviceTimeZoneReader m_timeZone;
};

// The signed-in user's notification preferences. Holds the push switch of
// the last answer (on until one says otherwise); never throws.
class V2NotificationPreferencesService
{
public:

    // GET "/users/me/notification-preferences": the answer object, its
    // "pushEnabled" cached (on when absent); nothing when signed out (no
    // request) or on any failure.
    QCoro::Task<std::optional<QVariantMap>> fetchPreferences();
    // PUT the six fields as given; true on success (the push switch is
    // cached), false when signed out (no request) or on any failure.
    QCoro::Task<bool> updatePreferences(QVariantMap categories, QString language, bool pushEnabled,
                                        std::optional<QString> quietHoursEnd, std::optional<QString> quietHoursStart,
                                        std::optional<QString> timezone);

    bool pushEnabled() const { return m_pushEnabled; }

    // The "categories" of an answer: each switch on only for the boolean true.
    static QMap<QString, bool> categoriesOf(const QVariantMap &preferences);

private:
    bool m_pushEnabled = true;
};
