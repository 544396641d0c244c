/*
 * Builds the priced plan catalogue and handles the notification preferences. A plans fetch sends
 * the device's zone, accepts the answer as a bare list or an object, settles the region and
 * currency, and only then converts the plans, because the region decides which price each of them
 * shows. The zone comes from a reader held by the service, which is asked for the query and again
 * after the answer unless the store-restricted mode is on. The preferences service keeps one push
 * flag, which changes after a request has succeeded and stays as it was after a failure.
 */
#include "app/core/api/v2_plans_service.h"

#include "app/core/api/lunaveo_api_client.h"
#include "app/core/api/v2_service_support.h"
#include "app/core/services/local_store.h"
#include "app/core/services/store_access_gate_headers.h"
#include "app/core/services/stored_keys.h"
#include "app/core/services/user_info_service.h"
#include "platform/clock.h"
#include "platform/debug_log.h"
#include "toolkit/async.h"

#include <QDateTime>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

using namespace RecordJson;
using namespace V2Services;

namespace {
const QString kPlansRecord = QStringLiteral("V2PlansService");
const QString kTehran = QStringLiteral("Asia/Tehran");
const QString kDubai = QStringLiteral("Asia/Dubai");

// The order of the keys is their priority. One value is picked and then turned into text, so when
// the picked value has no text form the later keys are not tried.
std::optional<QString> firstTextOf(const QVariantMap &json, std::initializer_list<const char *> keys)
{
    return textForm(firstPresent(json, keys));
}

// The plan's description: a "features" text, else the direct-download label
// of a "features" object, else "plan_desc", else "".
QString descriptionOf(const QVariantMap &json)
{
    const QVariant features = json.value(QStringLiteral("features"));
    if (kindOf(features) == Kind::Text) {
        const QString text = features.toString().trimmed();
        // A blank text is not returned, and being no object either, it leads on to "plan_desc".
        if (!text.isEmpty())
            return text;
    }
    if (kindOf(features) == Kind::Map) {
        const QVariantMap map = features.toMap();
        // The first key with a text that is not blank wins; a label of another type or of blanks
        // lets the second key have its turn.
        for (const char *key : {"directDownloadLabel", "direct_download_label"}) {
            const QVariant label = map.value(QString::fromLatin1(key));
            if (kindOf(label) == Kind::Text && !label.toString().trimmed().isEmpty())
                return label.toString().trimmed();
        }
    }
    return textFormAt(json, QStringLiteral("plan_desc")).value_or(QString());
}

double priceValue(const std::optional<QString> &price)
{
    bool ok = false;
    const double value = price.value_or(QString()).trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

// A response header's value. Qt joins a header sent twice into one value
// ("a, b"); the first one counts.
QString headerValue(const HttpHeaders &headers, const QString &name)
{
    return headers.value(name).section(QLatin1Char(','), 0, 0).trimmed();
}

QString nonEmpty(const QString &first, const QString &second, const QString &fallback)
{
    if (!first.isEmpty())
        return first;
    if (!second.isEmpty())
        return second;
    return fallback;
}
} // namespace

// Reads the offset in force now, daylight saving included, so the result can go out of date and is
// worth reading afresh. Qt gives seconds: 12600 / 60 = 210 for +03:30.
DeviceTimeZone readSystemTimeZone()
{
    const QDateTime now = QDateTime::currentDateTime();
    DeviceTimeZone zone;
    zone.offsetMinutes = now.offsetFromUtc() / 60;
    zone.abbreviation = now.timeZoneAbbreviation();
    zone.zoneId = QString::fromUtf8(QTimeZone::systemTimeZoneId());
    return zone;
}

QString deviceTimeZoneName(const DeviceTimeZone &zone)
{
    // The offset is tested before any name: 210 is 3 * 60 + 30 and 240 is 4 * 60. A device in
    // "Asia/Baku" at 240 is therefore sent as "Asia/Dubai".
    if (zone.offsetMinutes == 210)
        return kTehran;
    if (zone.offsetMinutes == 240)
        return kDubai;
    // These names matter when the offset has not settled it: "IRDT" at 270 minutes passes both
    // tests above and still gives Tehran.
    static const QStringList tehran = {QStringLiteral("IRST"), QStringLiteral("IRDT"), QStringLiteral("+0330"),
                                       QStringLiteral("+03:30")};
    static const QStringList dubai = {QStringLiteral("GST"),   QStringLiteral("ASIA/DUBAI"), QStringLiteral("+0400"),
                                      QStringLiteral("+04:00"), QStringLiteral("GMT+4"),     QStringLiteral("GMT+04:00"),
                                      QStringLiteral("UTC+4"), QStringLiteral("UTC+04:00")};
    // The lists hold capitals, so the abbreviation is raised to match; the fallback below returns
    // it in its own case.
    const QString abbreviation = zone.abbreviation.trimmed().toUpper();
    if (tehran.contains(abbreviation))
        return kTehran;
    if (dubai.contains(abbreviation))
        return kDubai;
    const QString id = zone.zoneId.trimmed();
    return id.isEmpty() ? zone.abbreviation.trimmed() : id;
}

bool isHomeMarketTimeZone(const DeviceTimeZone &zone)
{
    // Both ends count, so 240, 270 and 300 are inside and 225 is not. This is wider than the
    // naming above: a zone at 300 is in the home market, yet is normally sent under its own id.
    if (zone.offsetMinutes == 210 || (zone.offsetMinutes >= 240 && zone.offsetMinutes <= 300))
        return true;
    static const QStringList names = {
        QStringLiteral("ASIA/TEHRAN"), QStringLiteral("IRAN"),  QStringLiteral("ASIA/DUBAI"), QStringLiteral("IRST"),
        QStringLiteral("IRDT"),        QStringLiteral("GST"),   QStringLiteral("+0330"),      QStringLiteral("+03:30"),
        QStringLiteral("+0400"),       QStringLiteral("+04:00")};
    // Anchored at both ends: "GMT+3:30" and "UTC+03:30" match, "GMT+3" does not.
    static const QRegularExpression tehranOffset(QStringLiteral("^(?:GMT|UTC)\\+0?3:30$"));
    // Matches "UTC+4", "GMT+04" and "UTC+04:00", but not "UTC+4:30", since only zero minutes may
    // follow.
    static const QRegularExpression dubaiOffset(QStringLiteral("^(?:GMT|UTC)\\+0?4(?::00)?$"));
    for (const QString &name : {zone.abbreviation, zone.zoneId}) {
        const QString upper = name.trimmed().toUpper();
        if (upper.isEmpty())
            continue;
        // The list wants the whole name, while the two contains tests also accept a city with more
        // text around it, such as "TEHRAN STANDARD TIME".
        if (names.contains(upper) || upper.contains(QLatin1String("TEHRAN")) || upper.contains(QLatin1String("DUBAI"))
            || tehranOffset.match(upper).hasMatch() || dubaiOffset.match(upper).hasMatch())
            return true;
    }
    return false;
}

// The reader is later called without a check, so it must hold a function: an empty std::function
// would throw std::bad_function_call at the first use.
V2PlansService::V2PlansService(DeviceTimeZoneReader timeZone) : m_timeZone(std::move(timeZone))
{
}

QVariantMap V2PlansService::timeZoneQuery() const
{
    // Returns before the reader is asked, so in this mode the device's real zone does not go into
    // the query.
    if (isStoreRestrictedMode())
        return {{QStringLiteral("utc_offset_minutes"), QStringLiteral("0")}, {QStringLiteral("timezone"), QStringLiteral("UTC")}};
    const DeviceTimeZone zone = m_timeZone();
    // Sent as text, with a sign for negative offsets alone: +03:30 is "210" and -05:00 is "-300".
    QVariantMap query{{QStringLiteral("utc_offset_minutes"), QString::number(zone.offsetMinutes)}};
    const QString name = deviceTimeZoneName(zone);
    if (!name.isEmpty())
        query.insert(QStringLiteral("timezone"), name);
    return query;
}

PlanData V2PlansService::planFromJson(const QVariant &element, bool dollarMode)
{
    PlanData plan;
    // An element that is no object gives a plan without an id, which the fetch then leaves out.
    if (kindOf(element) != Kind::Map)
        return plan;
    const QVariantMap json = element.toMap();

    plan.id = firstTextOf(json, {"id"});
    plan.planTitle = firstTextOf(json, {"name", "plan_title"});
    plan.planDesc = descriptionOf(json);
    const std::optional<QString> basePrice = firstTextOf(json, {"originalPrice", "plan_price", "price"});
    std::optional<QString> discounted =
        firstTextOf(json, {"priceOff", "plan_price_off", "discountedPrice", "finalPrice", "price_after_discount"});
    // Without a discount field the discounted price equals the base price, so it stays unset only
    // when both are missing.
    if (!discounted)
        discounted = basePrice;
    plan.priceUsd = firstTextOf(json, {"priceUsd"});
    // In dollar mode a plan with a dollar price shows it; one without keeps
    // its own prices in its own currency.
    const bool inDollars = dollarMode && plan.priceUsd.has_value();
    // With priceUsd "5", originalPrice "900" and priceOff "700", dollar mode shows "5" for both
    // prices, so no discount appears; otherwise they are "900" and "700".
    plan.planPrice = inDollars ? plan.priceUsd : basePrice;
    plan.planPriceOff = inDollars ? plan.priceUsd : discounted;
    plan.currency = inDollars ? std::optional<QString>(QStringLiteral("USD")) : firstTextOf(json, {"currency"});
    plan.planTimeDay = firstTextOf(json, {"durationDays", "plan_time_day"});
    plan.planDownMax = firstTextOf(json, {"maxDownloads", "plan_down_max"});
    plan.planAiTokens = firstTextOf(json, {"aiTokensPerPeriod", "plan_ai_tokens"});
    plan.planWatchPartyMinutes = firstTextOf(json, {"watchPartyMinutesPerPeriod", "plan_watch_party_minutes"});
    plan.planWatchPartyMaxMembers = firstTextOf(json, {"watchPartyMaxMembers", "plan_watch_party_max_members"});
    plan.planSelected = firstTextOf(json, {"plan_selected"}).value_or(QStringLiteral("0"));
    // The fetch uses this together with the stream count below: a direct-download plan with fewer
    // than one stream is dropped there.
    plan.hasDirectDownload = hasDirectDownloadIn(json);
    plan.maxConcurrentStreams = concurrentStreamsIn(json);
    const QVariant addon = json.value(QStringLiteral("adm_addon"));
    // Tests the mode and not the plan's own currency: in dollar mode a plan without a dollar price
    // keeps its other prices but gets no add-on.
    if (!dollarMode && kindOf(addon) == Kind::Map)
        plan.admAddon = PlanAdmAddon::fromJson(addon.toMap());
    const QVariant prices = json.value(QStringLiteral("alternatePrices"));
    if (kindOf(prices) == Kind::List) {
        for (const QVariant &entry : prices.toList()) {
            if (kindOf(entry) != Kind::Map)
                continue;
            const PlanAlternatePrice price = PlanAlternatePrice::fromJson(entry.toMap());
            // Dollar prices alone are kept, in any letter case, whichever mode is on.
            if (price.currency.toUpper() == QLatin1String("USD"))
                plan.alternatePrices.append(price);
        }
    }
    return plan;
}

QCoro::Task<PlanModel> V2PlansService::fetchPlans(bool bustCache)
{
    QVariantMap query = timeZoneQuery();
    // The changing number makes each request's address differ, so a cache that goes by address
    // cannot answer with an earlier list. A stored user id of blanks counts as signed out.
    if (bustCache || !localStoreAsText(StoredKeys::v2UserId).trimmed().isEmpty())
        query.insert(QStringLiteral("_"), QString::number(Clock::instance().nowMs()));
    const HttpResponse response = co_await apiClient().get(QStringLiteral("/plans"), query);

    QVariantList elements;
    QString bodyRegion;
    QString bodyCurrency;
    // A bare list brings no region or currency of its own. Any other shape leaves all three values
    // empty, and the result is a model without plans, not an error.
    if (kindOf(response.data) == Kind::List) {
        elements = response.data.toList();
    } else if (kindOf(response.data) == Kind::Map) {
        const QVariantMap answer = response.data.toMap();
        bodyRegion = textFormAt(answer, QStringLiteral("pricingRegion")).value_or(QString()).trimmed();
        bodyCurrency = textFormAt(answer, QStringLiteral("displayCurrency")).value_or(QString()).trimmed();
        const QVariant list = firstPresent(answer, {"plans", "data"});
        if (kindOf(list) == Kind::List)
            elements = list.toList();
    }

    // The mode and the zone are read after the wait, so they are the current ones and may differ
    // from what the query said.
    const bool restricted = isStoreRestrictedMode();
    const bool homeMarket = !restricted && isHomeMarketTimeZone(m_timeZone());
    QString region;
    QString currency;
    if (restricted) {
        region = QStringLiteral("international");
        currency = QStringLiteral("USD");
    } else if (homeMarket) {
        region = QStringLiteral("iran");
        currency = QStringLiteral("IRR");
    } else {
        // The header comes before the body, and the body before the fixed value: no header and
        // "iran" in the body give "iran".
        region = nonEmpty(headerValue(response.headers, QStringLiteral("x-pricing-region")), bodyRegion,
                          QStringLiteral("international"));
        const bool international = region.compare(QLatin1String("international"), Qt::CaseInsensitive) == 0;
        // The last fallback follows the region just found, so "iran" without a named currency
        // gives IRR. That is why the region has to be settled first.
        currency = nonEmpty(headerValue(response.headers, QStringLiteral("x-display-currency")), bodyCurrency,
                            international ? QStringLiteral("USD") : QStringLiteral("IRR"));
    }
    // Follows the region and not the currency; in the home market the region is "iran", which
    // turns dollar mode off.
    const bool dollarMode = restricted || region.toLower() == QLatin1String("international");

    QList<PlanData> plans;
    for (const QVariant &element : elements) {
        PlanData plan = planFromJson(element, dollarMode);
        if (!plan.id || (plan.hasDirectDownload && plan.maxConcurrentStreams < 1))
            continue;
        plans.append(plan);
    }
    // Compares numbers, so "9" comes before "10". Being stable, the sort keeps the answer's order
    // among equal prices, and plans without a readable price come first in that order.
    std::stable_sort(plans.begin(), plans.end(), [](const PlanData &a, const PlanData &b) {
        return priceValue(a.planPriceOff ? a.planPriceOff : a.planPrice)
               < priceValue(b.planPriceOff ? b.planPriceOff : b.planPrice);
    });

    PlanModel model;
    model.status = QStringLiteral("success");
    model.title = QStringLiteral("پلن‌های اشتراک");
    model.pricingRegion = region;
    model.displayCurrency = currency;
    model.data = plans;
    co_return model;
}


QCoro::Task<std::optional<QVariantMap>> V2NotificationPreferencesService::fetchPreferences()
{
    if (!UserInfoService::isLoggedIn())
        co_return std::nullopt;
    try {
        // Inside the try, so a failure to set up the client is logged and answered with nothing,
        // just like a failed request.
        co_await apiClient().init();
        const QString path = QStringLiteral("/users/me/notification-preferences");
        const HttpResponse response = co_await apiClient().get(path);
        const QVariantMap answer = requireObject(response.data, QStringLiteral("V2NotificationPreferencesService"), path);
        const QVariant push = answer.value(QStringLiteral("pushEnabled"));
        // Anything but a boolean counts as on, even the text "false". The answer itself is
        // returned unchanged.
        m_pushEnabled = kindOf(push) == Kind::Boolean ? push.toBool() : true;
        co_return answer;
    } catch (...) {
        logWarning(QStringLiteral("fetch notification prefs: ") + describeException(std::current_exception()));
    }
    co_return std::nullopt;
}

// The end of the quiet hours comes before their start, and the last three parameters share one
// type, so swapped arguments would compile without a warning.
QCoro::Task<bool> V2NotificationPreferencesService::updatePreferences(QVariantMap categories, QString language,
                                                                    bool pushEnabled,
                                                                    std::optional<QString> quietHoursEnd,
                                                                    std::optional<QString> quietHoursStart,
                                                                    std::optional<QString> timezone)
{
    if (!UserInfoService::isLoggedIn())
        co_return false;
    // An unset value goes out as JSON null instead of being left out, so the body has all six keys
    // each time.
    const auto orNull = [](const std::optional<QString> &value) {
        return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
    };
    try {
        co_await apiClient().init();
        const QJsonObject body{{QStringLiteral("pushEnabled"), pushEnabled},
                               {QStringLiteral("categories"), QJsonObject::fromVariantMap(categories)},
                               {QStringLiteral("quietHoursStart"), orNull(quietHoursStart)},
                               {QStringLiteral("quietHoursEnd"), orNull(quietHoursEnd)},
                               {QStringLiteral("timezone"), orNull(timezone)},
                               {QStringLiteral("language"), language}};
        co_await apiClient().put(QStringLiteral("/users/me/notification-preferences"), body);
        // Set after the request has come through, so a failed update leaves the former switch in
        // place.
        m_pushEnabled = pushEnabled;
        co_return true;
    } catch (...) {
        logWarning(QStringLiteral("update notification prefs: ") + describeException(std::current_exception()));
    }
    co_return false;
}

QMap<QString, bool> V2NotificationPreferencesService::categoriesOf(const QVariantMap &preferences)
{
    QMap<QString, bool> switches;
    const QVariant categories = preferences.value(QStringLiteral("categories"));
    if (kindOf(categories) != Kind::Map)
        return switches;
    const QVariantMap map = categories.toMap();
    // A category with another type is kept but off: {"a": true, "b": "true", "c": 1} gives a on, b
    // and c off.
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        switches.insert(it.key(), kindOf(it.value()) == Kind::Boolean && it.value().toBool());
    return switches;
}
