#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QCoro/QCoroTask>

#include <optional>

// The local mature-content preferences. Holds nothing itself: every call
// reads or writes the key-value store, so every instance sees the same
// preferences.
class MatureContentPreferencesService
{
public:
    static inline const QString showKey = QStringLiteral("show_mature_content");
    static inline const QString birthYearKey = QStringLiteral("mature_content_birth_year");
    static inline const QString verifiedAtKey = QStringLiteral("mature_content_verified_at");
    static inline const QString onboardingKey = QStringLiteral("mature_content_onboarding_done");
    static inline const QString dirtyKey = QStringLiteral("mature_content_prefs_dirty");
    // The refusal of saveOnboardingChoice when enabling without an adult year.
    static inline const QString invalidYearMessage = QStringLiteral("سال تولد برای محتوای بزرگسال معتبر نیست");

    // The request value of "mature_allowed": "1" when signed out; otherwise
    // "1" when the stored "show_mature_content" is true, 1, "1" or "true",
    // else "0".
    QString matureAllowed() const;

    // The stored "logined" is the boolean true.
    static bool isLoggedIn();
    // The stored "show_mature_content" is true, 1, "1" or "true".
    bool showMatureContent() const;
    // The stored year: an integer as it is, text parsed; none otherwise.
    std::optional<int> birthYear() const;
    // The stored "mature_content_onboarding_done" is the boolean true.
    bool onboardingDone() const;
    bool isDirty() const;
    // Today's year in the Persian (Jalali) calendar, by the process clock's
    // local date.
    static int currentJalaliYear();
    // 1 <= year <= currentJalaliYear() - 18.
    static bool isEligibleBirthYear(int year);

    QCoro::Task<> disable(bool syncDirty = true);
    // False, storing nothing, for a year that is not adult.
    QCoro::Task<bool> enableWithBirthYear(int year, bool syncDirty = true);
    // Enabling takes `birthYear`, else the stored year; false without one
    // or for a year that is not adult.
    QCoro::Task<bool> setShowMature(bool enable, std::optional<int> birthYear = std::nullopt);
    // Throws std::invalid_argument (invalidYearMessage) when enabling
    // without an adult year; nothing is stored then.
    QCoro::Task<> saveOnboardingChoice(std::optional<int> birthYear, bool enable);
    QCoro::Task<> markDirty();
    QCoro::Task<> clearDirty();
    // The preferences carried by a legacy profile record; never marks the
    // preferences dirty and leaves the onboarding flag alone.
    QCoro::Task<> applyFromProfile(QVariantMap profile);
    // Forgets the preferences (at sign-out).
    QCoro::Task<> clear();

    // A stored or received "on" value: true, 1, "1" or "true".
    static bool isOnValue(const QVariant &value);
    // A value received from the server or a legacy record: true, 1 or "1".
    static bool isServerOnValue(const QVariant &value);
    // A year: an integer as it is, a whole real as its value, text parsed.
    static std::optional<int> yearOf(const QVariant &value);
};
