#pragma once

#include "app/core/models/plan_model.h"

#include <QString>

#include <optional>

// The rules the plans page, its cards and the result page draw with.

// Plain decimal text ("149000", "9.99", "-1", blanks around allowed) as a
// number; anything else is absent. Every price rule reads prices with it.
std::optional<double> readPlainDecimal(const std::optional<QString> &text);
// `value` taken to the nearest whole number, halves away from zero.
qint64 wholeOf(double value);
// Percent off `base` at `price`: absent for no base, 100 for a free price,
// absent when the price is not lower.
std::optional<int> percentOff(double base, double price);

// The duration selector's label ("ماهانه" ... "دو ساله", above 730 days
// "<days> روزه").
QString durationGroupLabel(int days);
// The period after a card's download count ("ماه" ... "سال", above 365 days
// "<days> روز").
QString periodWord(int days);

QString formatDownloads(const std::optional<QString> &text);
QString formatQuota(const std::optional<QString> &text);
QString watchPartyLine(const std::optional<QString> &minutes, const std::optional<QString> &members);
double discountPercentOf(const QString &price, const QString &priceOff);
// The plan's dollar amount: a USD alternate price (any case), else priceUsd,
// else the discounted price, else the list price.
QString usdPriceOf(const PlanData &plan);
// The add-on's dollar price text, full or to pay now.
QString addonUsdPrice(const PlanAdmAddon &addon, bool full);
// Toman pricing for the cards: never in store-restricted mode.
bool isIranPricing(const std::optional<QString> &region);

struct SubscriptionAdFreeCopy
{
    // Streams, or not a download-only plan.
    static bool grantsAdFreeStreaming(const PlanData &plan);
};

// The plans page's ad-free text from the catalogue description.
struct AdFreeText
{
    QString headline;
    std::optional<QString> secondary;
};
AdFreeText adFreeTextFor(const std::optional<QString> &desc);
inline const QString adFreeSentence =
    QStringLiteral("با خرید اشتراک، فیلم‌ها و سریال‌ها را بدون تبلیغات تماشا کنید.");

// A date-time text as "2025/3/7" in local time; absent when unreadable.
std::optional<QString> formatExpiryDate(const std::optional<QString> &text);
// The stored premium expiry in the Persian calendar ("۱ فروردین ۱۴۰۴"), or
// "نامشخص".
QString planPaidExpiryLabel(const QVariant &stored);
