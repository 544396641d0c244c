/*
 * Turns the plan catalogue's JSON into value types and back, and makes the price text for a plan.
 * PlanModel::fromJson builds a PlanData from each entry of the data list, and that builds its own
 * add-on and alternate prices. The helpers at the top accept several spellings of one setting and
 * reduce them to a single value, which toJson writes under one key. planPriceLabel stands apart
 * from the parsing and works on plain strings.
 */
#include "app/features/feature_plans/data/models/plan_model.h"

#include "app/core/services/store_access_gate_headers.h"
#include "app/core/utils/json_read.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Any one sign is enough, tried in turn: the plan's own flag, its features, then its slug. A false
// flag does not end the search, so a plan with has_direct_download false and the slug
// vip-direct-download still gives true.
bool hasDirectDownloadIn(const QJsonObject &json)
{
    if (JsonRead::flag(json, QStringLiteral("has_direct_download")))
        return true;
    const QJsonValue features = json.value(QStringLiteral("features"));
    // Features may be an object of flags or a text. The text is only searched for the exact-case
    // word; an array matches neither branch and the slug decides.
    if (features.isObject()) {
        const QJsonObject map = features.toObject();
        for (const char *key : {"directDownload", "direct_download", "admDownload"}) {
            if (JsonRead::flag(map, QString::fromLatin1(key)))
                return true;
        }
    } else if (features.isString() && features.toString().contains(QLatin1String("directDownload"))) {
        return true;
    }
    // Lowercased first, so the slug matches in any letter case, unlike the features text.
    const QString slug = JsonRead::anyText(json, QStringLiteral("slug"), QString()).toLower();
    if (slug.contains(QLatin1String("direct-download")) || slug.contains(QLatin1String("direct_download")))
        return true;
    return slug.contains(QLatin1String("adm-download"));
}

// Clamps before narrowing, since a plain cast would not keep the size of a large number:
// 3000000000 becomes 2147483647.
int clampToInt(qint64 value)
{
    return static_cast<int>(std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

int concurrentStreamsIn(const QJsonObject &json)
{
    // The first key holding a value other than null decides, even when that value cannot be read:
    // abc under maxConcurrentStreams gives 0 and the later keys are not tried.
    for (const char *key : {"maxConcurrentStreams", "max_concurrent_streams", "plan_max_concurrent_streams"}) {
        const QJsonValue value = json.value(QString::fromLatin1(key));
        if (value.isUndefined() || value.isNull())
            continue;
        // Whole numbers are taken first, because isDouble is true for every JSON number and going
        // through a double could lose digits.
        if (JsonRead::isInteger(value))
            return clampToInt(value.toInteger());
        if (value.isDouble())
            return clampToInt(JsonRead::truncate(value.toDouble()));
        bool ok = false;
        // Text must be a whole base-10 number once trimmed: 4 with spaces around it gives 4, while
        // 4.5 fails to parse and gives 0.
        const qint64 parsed = JsonRead::textForm(value).trimmed().toLongLong(&ok, 10);
        return ok ? clampToInt(parsed) : 0;
    }
    return 0;
}

} // namespace

PlanAlternatePrice PlanAlternatePrice::fromJson(const QJsonObject &json)
{
    // The fresh object's own member values serve as the fallbacks, so the defaults are kept in the
    // type alone.
    PlanAlternatePrice price;
    price.currency = JsonRead::anyText(json, QStringLiteral("currency"), price.currency);
    price.amount = JsonRead::anyText(json, QStringLiteral("amount"), price.amount);
    return price;
}

QJsonObject PlanAlternatePrice::toJson() const
{
    return QJsonObject{{QStringLiteral("currency"), currency}, {QStringLiteral("amount"), amount}};
}

PlanAdmAddon PlanAdmAddon::fromJson(const QJsonObject &json)
{
    using namespace JsonRead;
    PlanAdmAddon addon;
    addon.admPlanId = anyText(json, QStringLiteral("adm_plan_id"), QString());
    // Both prices fall back to 0, which planPriceLabel would show as free; the currency and the
    // per-currency prices name no fallback.
    addon.fullPrice = anyText(json, QStringLiteral("full_price"), QStringLiteral("0"));
    addon.price = anyText(json, QStringLiteral("price"), QStringLiteral("0"));
    addon.currency = anyText(json, QStringLiteral("currency"));
    addon.priceUsd = anyText(json, QStringLiteral("priceUsd"));
    addon.priceEur = anyText(json, QStringLiteral("priceEur"));
    addon.fullPriceUsd = anyText(json, QStringLiteral("full_price_usd"));
    addon.fullPriceEur = anyText(json, QStringLiteral("full_price_eur"));
    addon.isProrated = flag(json, QStringLiteral("is_prorated"));
    addon.isCurrentPlan = flag(json, QStringLiteral("is_current_plan"));
    addon.alreadyActive = flag(json, QStringLiteral("already_active"));
    addon.canPurchase = flag(json, QStringLiteral("can_purchase"));
    return addon;
}

PlanData PlanData::fromJson(const QJsonObject &json)
{
    using namespace JsonRead;
    PlanData plan;
    plan.id = strictText(json, QStringLiteral("id"));
    plan.planTitle = strictText(json, QStringLiteral("plan_title"));
    plan.planDownMax = strictText(json, QStringLiteral("plan_down_max"));
    plan.planAiTokens = strictText(json, QStringLiteral("plan_ai_tokens"));
    plan.planWatchPartyMinutes = strictText(json, QStringLiteral("plan_watch_party_minutes"));
    plan.planWatchPartyMaxMembers = strictText(json, QStringLiteral("plan_watch_party_max_members"));
    plan.planTimeDay = strictText(json, QStringLiteral("plan_time_day"));
    plan.planDesc = strictText(json, QStringLiteral("plan_desc"));
    plan.planPrice = strictText(json, QStringLiteral("plan_price"));
    plan.planPriceOff = strictText(json, QStringLiteral("plan_price_off"));
    plan.planSelected = strictText(json, QStringLiteral("plan_selected"));
    plan.currency = anyText(json, QStringLiteral("currency"));
    plan.priceUsd = anyText(json, QStringLiteral("priceUsd"));
    plan.priceEur = anyText(json, QStringLiteral("priceEur"));
    plan.hasDirectDownload = hasDirectDownloadIn(json);
    plan.maxConcurrentStreams = concurrentStreamsIn(json);
    const QJsonValue addon = json.value(QStringLiteral("adm_addon"));
    // Anything but an object, null included, leaves the add-on at its default.
    if (addon.isObject())
        plan.admAddon = PlanAdmAddon::fromJson(addon.toObject());
    const QJsonValue prices = json.value(QStringLiteral("alternatePrices"));
    if (prices.isArray()) {
        for (const QJsonValue &entry : prices.toArray()) {
            // Entries that are not objects are skipped, so the list can be shorter than the array.
            if (entry.isObject())
                plan.alternatePrices.append(PlanAlternatePrice::fromJson(entry.toObject()));
        }
    }
    return plan;
}

QJsonObject PlanData::toJson() const
{
    using JsonRead::orNull;
    QJsonArray prices;
    for (const PlanAlternatePrice &price : alternatePrices)
        prices.append(price.toJson());
    // The download flag and stream count go out under the keys their readers try first, so a
    // written plan reads back with the same two values whichever spelling it came from.
    return QJsonObject{
        {QStringLiteral("id"), orNull(id)},
        {QStringLiteral("plan_title"), orNull(planTitle)},
        {QStringLiteral("plan_down_max"), orNull(planDownMax)},
        {QStringLiteral("plan_ai_tokens"), orNull(planAiTokens)},
        {QStringLiteral("plan_watch_party_minutes"), orNull(planWatchPartyMinutes)},
        {QStringLiteral("plan_watch_party_max_members"), orNull(planWatchPartyMaxMembers)},
        {QStringLiteral("plan_time_day"), orNull(planTimeDay)},
        {QStringLiteral("plan_desc"), orNull(planDesc)},
        {QStringLiteral("plan_price"), orNull(planPrice)},
        {QStringLiteral("plan_price_off"), orNull(planPriceOff)},
        {QStringLiteral("plan_selected"), orNull(planSelected)},
        {QStringLiteral("currency"), orNull(currency)},
        {QStringLiteral("priceUsd"), orNull(priceUsd)},
        {QStringLiteral("priceEur"), orNull(priceEur)},
        {QStringLiteral("has_direct_download"), hasDirectDownload},
        {QStringLiteral("maxConcurrentStreams"), maxConcurrentStreams},
        {QStringLiteral("alternatePrices"), prices},
    };
}

PlanModel PlanModel::fromJson(const QJsonObject &json)
{
    using namespace JsonRead;
    const QString dataKey = QStringLiteral("data");
    PlanModel catalogue;
    catalogue.status = strictText(json, QStringLiteral("status"));
    // A missing list leaves data unset, while an empty one sets it to no plans; toJson keeps the
    // two apart by writing the key only when data is set.
    if (isPresent(json, dataKey)) {
        QList<PlanData> plans;
        for (const QJsonValue &entry : list(json, dataKey))
            plans.append(PlanData::fromJson(element(entry, dataKey)));
        catalogue.data = plans;
    }
    catalogue.title = strictText(json, QStringLiteral("title"));
    catalogue.desc = strictText(json, QStringLiteral("desc"));
    catalogue.pricingRegion = anyText(json, QStringLiteral("pricingRegion"));
    catalogue.displayCurrency = anyText(json, QStringLiteral("displayCurrency"));
    return catalogue;
}

QJsonObject PlanModel::toJson() const
{
    using JsonRead::orNull;
    QJsonObject json{{QStringLiteral("status"), orNull(status)},
                     {QStringLiteral("title"), orNull(title)},
                     {QStringLiteral("desc"), orNull(desc)},
                     {QStringLiteral("pricingRegion"), orNull(pricingRegion)},
                     {QStringLiteral("displayCurrency"), orNull(displayCurrency)}};
    if (data) {
        QJsonArray plans;
        for (const PlanData &plan : *data)
            plans.append(plan.toJson());
        json.insert(QStringLiteral("data"), plans);
    }
    return json;
}

bool PlanModel::isIranPricing() const
{
    // A catalogue that names no region counts as iran, and letter case does not matter.
    return pricingRegion.value_or(QStringLiteral("iran")).compare(QLatin1String("iran"), Qt::CaseInsensitive) == 0;
}

QString planPriceLabel(const QString &pricingRegion, const QString &price)
{
    static const QString free = QStringLiteral("رایگان");
    bool ok = false;
    const double amount = price.trimmed().toDouble(&ok);
    // Text that is no number, zero and negative amounts all read as free. The negated test also
    // catches NaN, for which a plain amount <= 0 would be false.
    if (!ok || !(amount > 0))
        return free;
    const QString region = pricingRegion.isEmpty() ? QStringLiteral("iran") : pricingRegion;
    // In store-restricted mode the dollar form is used whatever the region; otherwise an empty
    // region counts as iran.
    const bool toman = !isStoreRestrictedMode() && region.compare(QLatin1String("iran"), Qt::CaseInsensitive) == 0;
    if (!toman) {
        // Whole amounts lose their decimals: 5 gives $5 and 4.5 gives $4.50. The 1e15 bound keeps
        // the cast within qint64's range.
        if (amount == std::floor(amount) && std::abs(amount) < 1e15)
            return QLatin1Char('$') + QString::number(qint64(amount));
        return QLatin1Char('$') + QString::number(amount, 'f', 2);
    }
    QString kept;
    // Works on the text as sent and not on the double, so no digit is rounded; spaces and a plus
    // sign fall away.
    for (const QChar c : price)
        if (c.isDigit() || c == QLatin1Char('.'))
            kept.append(c);
    // Reached by a text such as inf, which parses as a positive number but has no digits.
    if (kept.isEmpty())
        return free;
    const int dot = kept.indexOf(QLatin1Char('.'));
    const QString whole = dot >= 0 ? kept.left(dot) : kept;
    QString grouped;
    for (int i = 0; i < whole.size(); ++i) {
        // A comma goes in where a multiple of three digits remains: 1250000 has 6 left at i = 1
        // and 3 at i = 4, giving 1,250,000. The i > 0 test keeps 250000 from starting with a
        // comma.
        if (i > 0 && (whole.size() - i) % 3 == 0)
            grouped.append(QLatin1Char(','));
        grouped.append(whole.at(i));
    }
    // The fraction is appended ungrouped and at its full length, so 1250000.50 keeps its .50.
    if (dot >= 0)
        grouped += QLatin1Char('.') + kept.mid(dot + 1);
    return grouped + QStringLiteral(" تومان");
}
