/*
 * Turns the JSON of the plan catalogue into records and back, and builds the price text of a plan
 * card. PlanModel::fromJson hands the elements of "data" to PlanData::fromJson, which reads the
 * add-on, the alternate prices and the two values that come in several spellings. The core texts
 * are read strictly, so one wrong type throws out of the whole catalogue, while currencies,
 * foreign prices and the add-on are read leniently. planPriceLabel stands apart from the records:
 * it takes plain texts and asks the store mode which currency form to show.
 */
#include "app/core/models/plan_model.h"

#include "app/core/services/store_access_gate_headers.h"
#include "app/core/utils/record_json.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Saturates instead of wrapping, so 3000000000 becomes 2147483647 and not a negative count.
int clampToInt(qint64 value)
{
    return static_cast<int>(std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace

// The tests run from the explicit flag to the slug and the first hit wins. A false or missing flag
// does not settle the answer: a later hint can still turn it to true.
bool hasDirectDownloadIn(const QVariantMap &json)
{
    using namespace RecordJson;
    if (flag(json, QStringLiteral("has_direct_download")))
        return true;
    const QVariant features = json.value(QStringLiteral("features"));
    if (kindOf(features) == Kind::Map) {
        const QVariantMap map = features.toMap();
        for (const char *key : {"directDownload", "direct_download", "admDownload"}) {
            if (flag(map, QString::fromLatin1(key)))
                return true;
        }
    } else if (kindOf(features) == Kind::Text && features.toString().contains(QLatin1String("directDownload"))) {
        // The text form of "features" is searched for the camel-case spelling only, and with case
        // respected, unlike the slug below.
        return true;
    }
    const QString slug = textFormAt(json, QStringLiteral("slug"), QString()).toLower();
    if (slug.contains(QLatin1String("direct-download")) || slug.contains(QLatin1String("direct_download")))
        return true;
    return slug.contains(QLatin1String("adm-download"));
}

// The first key with a non-null value decides, even when that value is unusable: "abc" under the
// first key gives 0 without trying the other two. Negative numbers pass through unchanged.
int concurrentStreamsIn(const QVariantMap &json)
{
    using namespace RecordJson;
    for (const char *key : {"maxConcurrentStreams", "max_concurrent_streams", "plan_max_concurrent_streams"}) {
        const QVariant value = json.value(QString::fromLatin1(key));
        switch (kindOf(value)) {
        case Kind::Null:
            // Inside the switch this continues the for loop, moving on to the next spelling.
            continue;
        case Kind::Integer:
            return clampToInt(value.toLongLong());
        case Kind::Real:
            return clampToInt(truncate(value.toDouble()));
        default: {
            bool ok = false;
            // Surrounding blanks are accepted, a fraction is not: " 3 " gives 3, while the text
            // "2.5" gives 0, although the JSON number 2.5 gives 2 in the case above.
            const qint64 parsed = textForm(value).value_or(QString()).trimmed().toLongLong(&ok, 10);
            return ok ? clampToInt(parsed) : 0;
        }
        }
    }
    return 0;
}

PlanAlternatePrice PlanAlternatePrice::fromJson(const QVariantMap &json)
{
    PlanAlternatePrice price;
    // The freshly built record supplies its own defaults as fallbacks, so they are stated once, in
    // the struct.
    price.currency = RecordJson::textFormAt(json, QStringLiteral("currency"), price.currency);
    price.amount = RecordJson::textFormAt(json, QStringLiteral("amount"), price.amount);
    return price;
}

QJsonObject PlanAlternatePrice::toJson() const
{
    return QJsonObject{{QStringLiteral("currency"), currency}, {QStringLiteral("amount"), amount}};
}

PlanAdmAddon PlanAdmAddon::fromJson(const QVariantMap &json)
{
    using namespace RecordJson;
    PlanAdmAddon addon;
    // The id and the two main prices fall back to a text; the other prices and the currency stay
    // absent, so a reader can tell "not given" from "0".
    addon.admPlanId = textFormAt(json, QStringLiteral("adm_plan_id"), QString());
    addon.fullPrice = textFormAt(json, QStringLiteral("full_price"), QStringLiteral("0"));
    addon.price = textFormAt(json, QStringLiteral("price"), QStringLiteral("0"));
    addon.currency = textFormAt(json, QStringLiteral("currency"));
    addon.priceUsd = textFormAt(json, QStringLiteral("priceUsd"));
    addon.priceEur = textFormAt(json, QStringLiteral("priceEur"));
    addon.fullPriceUsd = textFormAt(json, QStringLiteral("full_price_usd"));
    addon.fullPriceEur = textFormAt(json, QStringLiteral("full_price_eur"));
    addon.isProrated = flag(json, QStringLiteral("is_prorated"));
    addon.isCurrentPlan = flag(json, QStringLiteral("is_current_plan"));
    addon.alreadyActive = flag(json, QStringLiteral("already_active"));
    addon.canPurchase = flag(json, QStringLiteral("can_purchase"));
    return addon;
}

// Fills a local record and returns it at the end, so a throw from a strict text leaves the caller
// with no half-read plan.
PlanData PlanData::fromJson(const QVariantMap &json)
{
    using namespace RecordJson;
    const QString record = QStringLiteral("PlanData");
    PlanData plan;
    plan.id = optText(json, QStringLiteral("id"), record);
    plan.planTitle = optText(json, QStringLiteral("plan_title"), record);
    plan.planDownMax = optText(json, QStringLiteral("plan_down_max"), record);
    plan.planAiTokens = optText(json, QStringLiteral("plan_ai_tokens"), record);
    plan.planWatchPartyMinutes = optText(json, QStringLiteral("plan_watch_party_minutes"), record);
    plan.planWatchPartyMaxMembers = optText(json, QStringLiteral("plan_watch_party_max_members"), record);
    plan.planTimeDay = optText(json, QStringLiteral("plan_time_day"), record);
    plan.planDesc = optText(json, QStringLiteral("plan_desc"), record);
    plan.planPrice = optText(json, QStringLiteral("plan_price"), record);
    plan.planPriceOff = optText(json, QStringLiteral("plan_price_off"), record);
    plan.planSelected = optText(json, QStringLiteral("plan_selected"), record);
    plan.currency = textFormAt(json, QStringLiteral("currency"));
    plan.priceUsd = textFormAt(json, QStringLiteral("priceUsd"));
    plan.priceEur = textFormAt(json, QStringLiteral("priceEur"));
    plan.hasDirectDownload = hasDirectDownloadIn(json);
    plan.maxConcurrentStreams = concurrentStreamsIn(json);
    const QVariant addon = json.value(QStringLiteral("adm_addon"));
    // An add-on of another JSON type is ignored and the field stays absent; it does not fail the
    // plan.
    if (kindOf(addon) == Kind::Map)
        plan.admAddon = PlanAdmAddon::fromJson(addon.toMap());
    const QVariant prices = json.value(QStringLiteral("alternatePrices"));
    if (kindOf(prices) == Kind::List) {
        for (const QVariant &entry : prices.toList()) {
            // Entries that are not objects are skipped, so the list can be shorter than the one in
            // the JSON.
            if (kindOf(entry) == Kind::Map)
                plan.alternatePrices.append(PlanAlternatePrice::fromJson(entry.toMap()));
        }
    }
    return plan;
}

// Direct download and the stream count are written as the settled values under the first spelling
// their readers try, so reading the result back finds them without "features" or "slug", which are
// not written.
QJsonObject PlanData::toJson() const
{
    using RecordJson::jsonText;
    QJsonArray prices;
    for (const PlanAlternatePrice &price : alternatePrices)
        prices.append(price.toJson());
    return QJsonObject{
        {QStringLiteral("id"), jsonText(id)},
        {QStringLiteral("plan_title"), jsonText(planTitle)},
        {QStringLiteral("plan_down_max"), jsonText(planDownMax)},
        {QStringLiteral("plan_ai_tokens"), jsonText(planAiTokens)},
        {QStringLiteral("plan_watch_party_minutes"), jsonText(planWatchPartyMinutes)},
        {QStringLiteral("plan_watch_party_max_members"), jsonText(planWatchPartyMaxMembers)},
        {QStringLiteral("plan_time_day"), jsonText(planTimeDay)},
        {QStringLiteral("plan_desc"), jsonText(planDesc)},
        {QStringLiteral("plan_price"), jsonText(planPrice)},
        {QStringLiteral("plan_price_off"), jsonText(planPriceOff)},
        {QStringLiteral("plan_selected"), jsonText(planSelected)},
        {QStringLiteral("currency"), jsonText(currency)},
        {QStringLiteral("priceUsd"), jsonText(priceUsd)},
        {QStringLiteral("priceEur"), jsonText(priceEur)},
        {QStringLiteral("has_direct_download"), hasDirectDownload},
        {QStringLiteral("maxConcurrentStreams"), maxConcurrentStreams},
        {QStringLiteral("alternatePrices"), prices},
    };
}

PlanModel PlanModel::fromJson(const QVariantMap &json)
{
    using namespace RecordJson;
    const QString record = QStringLiteral("PlanModel");
    const QString dataKey = QStringLiteral("data");
    PlanModel catalogue;
    catalogue.status = optText(json, QStringLiteral("status"), record);
    // An absent list leaves data unset, while an empty one gives an empty list. Callers can tell
    // the two apart.
    if (const auto entries = optList(json, dataKey, record)) {
        QList<PlanData> plans;
        // Stricter than the alternate prices: an element that is not an object throws and the
        // catalogue is lost, not just that plan.
        for (const QVariant &entry : *entries)
            plans.append(PlanData::fromJson(requireMapElement(entry, dataKey, record)));
        catalogue.data = plans;
    }
    catalogue.title = optText(json, QStringLiteral("title"), record);
    catalogue.desc = optText(json, QStringLiteral("desc"), record);
    catalogue.pricingRegion = textFormAt(json, QStringLiteral("pricingRegion"));
    catalogue.displayCurrency = textFormAt(json, QStringLiteral("displayCurrency"));
    return catalogue;
}

QJsonObject PlanModel::toJson() const
{
    using RecordJson::jsonText;
    QJsonObject json{{QStringLiteral("status"), jsonText(status)},
                     {QStringLiteral("title"), jsonText(title)},
                     {QStringLiteral("desc"), jsonText(desc)},
                     {QStringLiteral("pricingRegion"), jsonText(pricingRegion)},
                     {QStringLiteral("displayCurrency"), jsonText(displayCurrency)}};
    // An absent list leaves the key out instead of writing null, which keeps absent and empty
    // distinct in the JSON too.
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
    // Only an absent region counts as "iran"; a present but empty text does not match. The store
    // mode is not consulted here, so this can be true while planPriceLabel shows dollars.
    return pricingRegion.value_or(QStringLiteral("iran")).compare(QLatin1String("iran"), Qt::CaseInsensitive) == 0;
}

QString planPriceLabel(const QString &pricingRegion, const QString &price)
{
    static const QString free = QStringLiteral("رایگان");
    bool ok = false;
    const double amount = price.trimmed().toDouble(&ok);
    // Written as a negated comparison so that NaN, which is not above 0, also gets the free label.
    if (!ok || !(amount > 0))
        return free;
    // The parameter cannot be absent, so an empty text stands for a missing region.
    const QString region = pricingRegion.isEmpty() ? QStringLiteral("iran") : pricingRegion;
    const bool toman = !isStoreRestrictedMode() && region.compare(QLatin1String("iran"), Qt::CaseInsensitive) == 0;
    // No conversion takes place: the number passed in is the number shown, with another sign and
    // format.
    if (!toman) {
        // The bound keeps the cast to qint64 well in range. "5" gives "$5" and "5.5" gives
        // "$5.50"; larger amounts use the two-decimal form.
        if (amount == std::floor(amount) && std::abs(amount) < 1e15)
            return QLatin1Char('$') + QString::number(qint64(amount));
        return QLatin1Char('$') + QString::number(amount, 'f', 2);
    }
    QString kept;
    // Works on the original text rather than the parsed double, so long prices and their decimals
    // are shown without rounding.
    for (const QChar c : price)
        if (c.isDigit() || c == QLatin1Char('.'))
            kept.append(c);
    if (kept.isEmpty())
        return free;
    const int dot = kept.indexOf(QLatin1Char('.'));
    const QString whole = dot >= 0 ? kept.left(dot) : kept;
    QString grouped;
    // A comma goes before a digit when the digits left, itself included, are a multiple of three.
    // For "1500000" that happens at i = 1 (6 left) and i = 4 (3 left), giving "1,500,000". The i >
    // 0 test prevents a leading comma for lengths such as 6.
    for (int i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0)
            grouped.append(QLatin1Char(','));
        grouped.append(whole.at(i));
    }
    // The fraction is put back ungrouped: "1250.5" becomes "1,250.5" before the currency word.
    if (dot >= 0)
        grouped += QLatin1Char('.') + kept.mid(dot + 1);
    return grouped + QStringLiteral(" تومان");
}
