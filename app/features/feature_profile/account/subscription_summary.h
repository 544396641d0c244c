#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// What the account page's subscription block shows, computed from the stored
// entitlements at every rebuild of the page. The block keeps nothing itself.
struct SubscriptionSummary
{
    static inline const QString activeText = QStringLiteral("اشتراک فعال");
    static inline const QString freeText = QStringLiteral("اشتراک رایگان");
    static inline const QString expiredText = QStringLiteral("اشتراک شما فعال نیست 😕");
    static inline const QString showGregorianText = QStringLiteral("نمایش به میلادی");
    static inline const QString showJalaliText = QStringLiteral("نمایش به شمسی");
    static inline const QString unlimitedText = QStringLiteral("نامحدود");
    static inline const QString notIncludedText = QStringLiteral("شامل پلن نیست");
    static inline const QString tokenUnit = QStringLiteral("توکن");

    bool premium = false;
    // Not premium, with an expiry already past: the warning card alone.
    bool expired = false;
    bool hasExpiry = false;
    QString statusText;
    QString endDateText;
    // The calendar button's label: it names the calendar not shown.
    QString calendarToggleText;
    QString downloadMaxText;
    QString downloadsLeftText;
    QString remainingDaysText;
    QString aiTokensText;
    QString watchPartyText;

    // The summary of the stored values at `now`; `gregorian` is the page's
    // calendar flag.
    static SubscriptionSummary fromStore(bool gregorian, const QDateTime &now);

    // "-" without an expiry; else the local date in the Jalali calendar
    // ("d MMMM yyyy", Persian digits) or as day/MON/year.
    static QString dateText(const std::optional<QDateTime> &expiry, bool gregorian);
    // Whole 24-hour days from now to the expiry, never below 0; "-" without
    // an expiry.
    static QString remainingDays(const std::optional<QDateTime> &expiry, const QDateTime &now);
    // A quota as stored: "-1" unlimited, "0" (or no limit) not included,
    // else "<remaining> از <limit>[ <unit>] باقیمانده".
    static QString quotaText(const std::optional<QString> &remaining, const std::optional<QString> &limit,
                             const QString &unit = QString());
};
