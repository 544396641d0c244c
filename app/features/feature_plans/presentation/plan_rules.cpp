/*
 * Turns raw catalogue values into what the plan cards and the result page print: numbers,
 * percentages, Persian labels, dollar amounts and dates. The functions keep no state between calls
 * and signal unusable input by an absent value or a fixed fallback text. The percentage in
 * discountPercentOf starts from readPlainDecimal, and watchPartyLine builds on formatQuota, so a
 * change to either of those shows up in its callers.
 */
#include "app/features/feature_plans/presentation/plan_rules.h"

#include "app/core/services/store_access_gate_headers.h"
#include "app/core/utils/flexible_date.h"
#include "app/core/utils/persian_digits.h"

#include <QCalendar>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>

std::optional<double> readPlainDecimal(const std::optional<QString> &text)
{
    // The pattern is anchored at both ends and wants ASCII digits, so "1,000", ".5", "1e5" and
    // Persian digits are all refused instead of being read in part.
    static const QRegularExpression decimal(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    if (!decimal.match(trimmed).hasMatch())
        return std::nullopt;
    return trimmed.toDouble();
}

qint64 wholeOf(double value) { return qint64(std::llround(value)); }

std::optional<int> percentOff(double base, double price)
{
    // Written as a negated test so that NaN is refused along with zero and negative bases, which
    // keeps the division below defined.
    if (!(base > 0))
        return std::nullopt;
    if (price <= 0)
        return 100;
    if (!(price < base))
        return std::nullopt;
    // For base 149000 and price 99000 this is 50000 / 149000 * 100 = 33.56, so 34. A very small
    // cut such as 100000 to 99600 rounds to 0, which is still a present value, so callers must
    // test for at least 1 before showing it.
    return int(wholeOf((base - price) / base * 100.0));
}

QString durationGroupLabel(int days)
{
    // The bounds are inclusive and the first match wins, so the steps must stay in ascending
    // order. 7 days reads as the monthly label and 31 days already as the two-month one.
    if (days <= 30)
        return QStringLiteral("ماهانه");
    if (days <= 60)
        return QStringLiteral("دو ماهه");
    if (days <= 90)
        return QStringLiteral("سه ماهه");
    if (days <= 120)
        return QStringLiteral("چهار ماهه");
    if (days <= 180)
        return QStringLiteral("شش ماهه");
    if (days <= 270)
        return QStringLiteral("نه ماهه");
    if (days <= 365)
        return QStringLiteral("یک ساله");
    if (days <= 730)
        return QStringLiteral("دو ساله");
    return QString::number(days) + QStringLiteral(" روزه");
}

QString periodWord(int days)
{
    // Coarser steps than durationGroupLabel: 120 days is a group of its own there but falls under
    // six months here.
    if (days <= 30)
        return QStringLiteral("ماه");
    if (days <= 90)
        return QStringLiteral("سه ماه");
    if (days <= 180)
        return QStringLiteral("شش ماه");
    if (days <= 365)
        return QStringLiteral("سال");
    return QString::number(days) + QStringLiteral(" روز");
}

QString formatDownloads(const std::optional<QString> &text)
{
    // An absent limit means unlimited here, while formatQuota takes an absent value as zero.
    if (!text || *text == QLatin1String("-1"))
        return QStringLiteral("نامحدود");
    return toPersianDigits(*text);
}

QString formatQuota(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return QStringLiteral("۰");
    if (*text == QLatin1String("-1"))
        return QStringLiteral("نامحدود");
    return toPersianDigits(*text);
}

QString watchPartyLine(const std::optional<QString> &minutes, const std::optional<QString> &members)
{
    const QString m = formatQuota(minutes);
    // The test is on the formatted text: formatQuota answers the Persian zero for absent or empty
    // minutes, so both literals must stay the same.
    if (m == QStringLiteral("۰"))
        return QStringLiteral("ندارد");
    return m + QStringLiteral(" دقیقه تماشای ") + toPersianDigits(members.value_or(QStringLiteral("2")))
           + QStringLiteral(" نفره");
}

double discountPercentOf(const QString &price, const QString &priceOff)
{
    const double p = readPlainDecimal(price).value_or(0);
    const double q = readPlainDecimal(priceOff).value_or(0);
    // With 200000 and 150000 this gives 25. Equal prices, or a second price above the first, give
    // 0.
    if (p != 0 && p > q)
        return (p - q) / p * 100.0;
    return 0;
}

QString usdPriceOf(const PlanData &plan)
{
    // The first USD entry wins and its amount is returned as it stands, even when empty.
    for (const PlanAlternatePrice &alternate : plan.alternatePrices) {
        if (alternate.currency.toUpper() == QLatin1String("USD"))
            return alternate.amount;
    }
    if (plan.priceUsd)
        return *plan.priceUsd;
    if (plan.planPriceOff)
        return *plan.planPriceOff;
    return plan.planPrice.value_or(QString());
}

QString addonUsdPrice(const PlanAdmAddon &addon, bool full)
{
    const QString amount = full ? addon.fullPriceUsd.value_or(addon.fullPrice) : addon.priceUsd.value_or(addon.price);
    return planPriceLabel(QStringLiteral("international"), amount);
}

bool isIranPricing(const std::optional<QString> &region)
{
    // Checked before the region, so restricted mode overrides whatever the catalogue says. Without
    // it, an absent region counts as Iran.
    if (isStoreRestrictedMode())
        return false;
    return region.value_or(QStringLiteral("iran")).compare(QLatin1String("iran"), Qt::CaseInsensitive) == 0;
}

bool SubscriptionAdFreeCopy::grantsAdFreeStreaming(const PlanData &plan)
{
    // Streams win over downloads: a plan with both still qualifies, and the answer is false just
    // for one with direct download and no streams.
    if (plan.maxConcurrentStreams > 0)
        return true;
    return !plan.hasDirectDownload;
}

AdFreeText adFreeTextFor(const std::optional<QString> &desc)
{
    const QString d = desc.value_or(QString()).trimmed();
    // Stored and server texts may or may not carry the non-joiners.
    QString bare = d;
    // Comparison runs on a copy without U+200C, so both spellings match while the shown text keeps
    // its own joiners.
    bare.remove(QChar(0x200C));
    const bool mentionsAdFree = bare.contains(QStringLiteral("بدون تبلیغ"));
    AdFreeText text;
    // A description that mentions ad-free viewing becomes the headline. Otherwise the fixed
    // sentence leads and the description moves to the secondary line, so no text appears twice.
    text.headline = !d.isEmpty() && mentionsAdFree ? d : adFreeSentence;
    QString sentence = adFreeSentence;
    sentence.remove(QChar(0x200C));
    if (!d.isEmpty() && !mentionsAdFree && bare != sentence)
        text.secondary = d;
    return text;
}

std::optional<QString> formatExpiryDate(const std::optional<QString> &text)
{
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    const std::optional<QDateTime> moment = parseIsoDateTime(text->trimmed());
    if (!moment)
        return std::nullopt;
    // The shift to local time comes before the date is cut out: 22:00 UTC on 7 March is already 8
    // March at +03:30.
    const QDate date = moment->toLocalTime().date();
    return QStringLiteral("%1/%2/%3").arg(date.year()).arg(date.month()).arg(date.day());
}

QString planPaidExpiryLabel(const QVariant &stored)
{
    const QString text = stored.isValid() && !stored.isNull() ? stored.toString().trimmed() : QString();
    const std::optional<QDateTime> moment = text.isEmpty() ? std::nullopt : parseIsoDateTime(text);
    if (!moment)
        return QStringLiteral("نامشخص");
    const QLocale persian(QLocale::Persian, QLocale::Iran);
    // The Jalali calendar is passed explicitly because a Persian QLocale would still count in the
    // Gregorian calendar by default.
    return persian.toString(moment->toLocalTime().date(), QStringLiteral("d MMMM yyyy"),
                            QCalendar(QCalendar::System::Jalali));
}
