#pragma once

#include <QJsonObject>
#include <QVariantMap>
#include <QList>
#include <QString>

#include <optional>

// A plan price in another currency.
struct PlanAlternatePrice
{
    QString currency = QStringLiteral("USD");
    QString amount = QStringLiteral("0");

    // Any present value as text; absent or null keys keep the defaults.
    static PlanAlternatePrice fromJson(const QVariantMap &json);
    QJsonObject toJson() const;
};

// The direct-download add-on that can be bought on top of a plan. Read only;
// a plan written to JSON does not carry it.
struct PlanAdmAddon
{
    QString admPlanId;
    QString fullPrice = QStringLiteral("0");
    QString price = QStringLiteral("0"); // the price to pay now
    std::optional<QString> currency;
    std::optional<QString> priceUsd;
    std::optional<QString> priceEur;
    std::optional<QString> fullPriceUsd;
    std::optional<QString> fullPriceEur;
    bool isProrated = false;
    bool isCurrentPlan = false;
    bool alreadyActive = false;
    bool canPurchase = false;

    // Never fails: missing keys give the defaults.
    static PlanAdmAddon fromJson(const QVariantMap &json);
};

// Whether a plan object offers direct download: "has_direct_download" is
// true; or its "features" object has "directDownload", "direct_download" or
// "admDownload" true; or "features" is a text naming "directDownload"; or
// its "slug" (any case) holds "direct-download", "direct_download" or
// "adm-download".
bool hasDirectDownloadIn(const QVariantMap &json);
// The concurrent streams of a plan object: the first present of
// "maxConcurrentStreams", "max_concurrent_streams",
// "plan_max_concurrent_streams", as an integer, a number cut toward zero or
// a text holding an integer; 0 otherwise.
int concurrentStreamsIn(const QVariantMap &json);

// One plan of the catalogue.
struct PlanData
{
    std::optional<QString> id; // sent to the payment launch as its type
    std::optional<QString> planTitle;
    std::optional<QString> planDownMax;
    std::optional<QString> planAiTokens;
    std::optional<QString> planWatchPartyMinutes;
    std::optional<QString> planWatchPartyMaxMembers;
    std::optional<QString> planTimeDay;
    std::optional<QString> planDesc;
    std::optional<QString> planPrice;
    std::optional<QString> planPriceOff;
    std::optional<QString> planSelected;
    std::optional<QString> currency;
    std::optional<QString> priceUsd;
    std::optional<QString> priceEur;
    bool hasDirectDownload = false;
    int maxConcurrentStreams = 0;
    std::optional<PlanAdmAddon> admAddon;
    QList<PlanAlternatePrice> alternatePrices;

    // The plan texts must be text or null (another type throws
    // JsonTypeError); currency and the foreign prices take any value's text.
    // Direct download and the stream count are read from several spellings.
    static PlanData fromJson(const QVariantMap &json);
    // Every key but "adm_addon", absent texts as null.
    QJsonObject toJson() const;
};

// The plan catalogue.
struct PlanModel
{
    std::optional<QString> status;
    std::optional<QList<PlanData>> data; // absent when the answer has none
    std::optional<QString> title;
    std::optional<QString> desc;
    std::optional<QString> pricingRegion;
    std::optional<QString> displayCurrency;

    // Throws JsonTypeError for a non-text status, title or description, a
    // "data" that is not a list, or an element that is not a valid plan.
    static PlanModel fromJson(const QVariantMap &json);
    QJsonObject toJson() const;

    // Priced in Iranian toman: the region ("iran" when absent) is "iran" in
    // any case.
    bool isIranPricing() const;
};

// The price text of a plan card: "رایگان" for anything that is not a number
// above 0; in toman pricing (region "iran", any case, and the app not in
// store-restricted mode) the digits grouped by three and " تومان"; otherwise
// "$" and the amount, whole or with two decimals.
QString planPriceLabel(const QString &pricingRegion, const QString &price);
