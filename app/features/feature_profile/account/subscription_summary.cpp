/*
 * Builds the texts of the subscription block from the stored entitlements. fromStore does the
 * reading from the store and hands the values to dateText, remainingDays and quotaText, which work
 * on their parameters alone. One `now` serves both the expiry check and the day count, so the two
 * cannot disagree within a summary.
 */
#include "app/features/feature_profile/account/subscription_summary.h"

#include "app/core/services/local_store.h"
#include "app/core/services/stored_keys.h"
#include "app/core/services/user_info_service.h"
#include "app/core/utils/flexible_date.h"
#include "app/core/utils/persian_digits.h"

#include <QCalendar>
#include <QLocale>

#include <algorithm>

namespace {
// An absent or null value becomes nullopt instead of an empty text, so each caller can put its own
// fallback in place: "-" for the download maximum, "0" inside quotaText.
std::optional<QString> storedText(const QString &key)
{
    const QVariant value = localStoreRead(key);
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    return localStoreAsText(key);
}

qint64 storedCount(const QString &key)
{
    bool ok = false;
    // A missing value or a text that is not a whole number counts as 0; surrounding spaces are
    // accepted, so " 12 " gives 12.
    const qint64 value = localStoreAsText(key).trimmed().toLongLong(&ok);
    return ok ? value : 0;
}
} // namespace

QString SubscriptionSummary::dateText(const std::optional<QDateTime> &expiry, bool gregorian)
{
    if (!expiry)
        return QStringLiteral("-");
    const QDateTime local = expiry->toLocalTime();
    if (gregorian) {
        static const char *const months[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                             "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
        // An invalid date has month 0, which would index the table at -1; the clamp keeps the
        // index within 0 to 11.
        const int month = std::clamp(local.date().month(), 1, 12);
        return QStringLiteral("%1/%2/%3")
            .arg(local.date().day())
            .arg(QLatin1String(months[month - 1]))
            .arg(local.date().year());
    }
    // The calendar has to be passed explicitly: the Persian locale alone would still format the
    // Gregorian date.
    const QCalendar jalali(QCalendar::System::Jalali);
    const QString text = QLocale(QLocale::Persian, QLocale::Iran).toString(local.date(), QStringLiteral("d MMMM yyyy"), jalali);
    return toPersianDigits(text);
}

QString SubscriptionSummary::remainingDays(const std::optional<QDateTime> &expiry, const QDateTime &now)
{
    if (!expiry)
        return QStringLiteral("-");
    const qint64 ms = now.msecsTo(*expiry);
    // The division drops the started day: 47 hours left give 1 and 23 hours give 0. A past expiry
    // gives a negative or zero count, which the max below turns into 0.
    const qint64 days = ms / (24LL * 3600 * 1000);
    return QString::number(std::max<qint64>(days, 0));
}

QString SubscriptionSummary::quotaText(const std::optional<QString> &remaining, const std::optional<QString> &limit,
                                       const QString &unit)
{
    // The limit decides first, and `remaining` matters only for a real limit. With remaining "30",
    // limit "100" and no unit the text starts with "30 از 100"; a missing remaining value is shown
    // as "0".
    const QString limitText = limit.value_or(QStringLiteral("0"));
    if (limitText == QLatin1String("-1"))
        return unlimitedText;
    if (limitText == QLatin1String("0"))
        return notIncludedText;
    QString text = remaining.value_or(QStringLiteral("0")) + QStringLiteral(" از ") + limitText;
    if (!unit.isEmpty())
        text += QLatin1Char(' ') + unit;
    return text + QStringLiteral(" باقی‌مانده");
}

SubscriptionSummary SubscriptionSummary::fromStore(bool gregorian, const QDateTime &now)
{
    SubscriptionSummary summary;
    const std::optional<QDateTime> expiry = parseFlexibleDate(localStoreRead(StoredKeys::premiumUntil));
    summary.premium = UserInfoService::isPremium();
    summary.hasExpiry = expiry.has_value();
    // Premium wins over the date: while isPremium() holds, a past expiry does not raise the
    // warning. Without a stored expiry the flag stays false too, so a user who never had one is
    // simply free.
    summary.expired = !summary.premium && expiry && now > *expiry;
    summary.statusText = summary.premium ? activeText : freeText;
    summary.endDateText = dateText(expiry, gregorian);
    summary.calendarToggleText = gregorian ? showJalaliText : showGregorianText;
    summary.downloadMaxText = storedText(QStringLiteral("download_max")).value_or(QStringLiteral("-"));
    // A maximum of 10 with 3 downloaded gives "7"; without a stored "downloaded_item" nothing is
    // subtracted and it gives "10".
    summary.downloadsLeftText =
        QString::number(storedCount(QStringLiteral("download_max")) - storedCount(QStringLiteral("downloaded_item")));
    summary.remainingDaysText = remainingDays(expiry, now);
    summary.aiTokensText = quotaText(storedText(QStringLiteral("ai_tokens_remaining")),
                                     storedText(QStringLiteral("ai_tokens_limit")), tokenUnit);
    summary.watchPartyText = quotaText(storedText(QStringLiteral("watch_party_minutes_remaining")),
                                       storedText(QStringLiteral("watch_party_minutes_limit")));
    return summary;
}
