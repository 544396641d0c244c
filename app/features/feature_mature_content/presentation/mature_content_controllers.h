#pragma once

#include "toolkit/page_controller.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>

// The age rules as the birth-year section reads them.
class MatureContentRules : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // The 83 Jalali years offered, newest first: from the current year − 18
    // down to the current year − 100.
    // Newest first; a plain list, so QML reads it as an array.
    Q_INVOKABLE static QVariantList yearOptions();
    Q_INVOKABLE static bool isEligibleBirthYear(int year);
    Q_INVOKABLE static QString persianDigits(const QString &text);
};

// The one-time mature-content question before home. Back is refused: the
// screen is left only by Continue.
class MatureContentOnboardingController : public PageController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool wantsMature READ wantsMature WRITE setWantsMature NOTIFY wantsMatureChanged)
    Q_PROPERTY(bool birthYearValid READ birthYearValid NOTIFY birthYearValidChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    Q_PROPERTY(bool canContinue READ canContinue NOTIFY canContinueChanged)
    Q_PROPERTY(int storedBirthYear READ storedBirthYear CONSTANT)

public:
    static inline const QString savedText = QStringLiteral("تنظیمات ذخیره شد.");
    static inline const QString failedText = QStringLiteral("خطا در ذخیره تنظیمات. دوباره تلاش کنید.");
    static inline const QString sectionInvalidText =
        QStringLiteral("لطفاً سال تولد را انتخاب و تأیید سن را علامت بزنید.");

    explicit MatureContentOnboardingController(QObject *parent = nullptr);

    bool wantsMature() const { return m_wantsMature; }
    // Turning the switch off also drops the section's validity.
    void setWantsMature(bool wants);
    bool birthYearValid() const { return m_birthYearValid; }
    bool saving() const { return m_saving; }
    bool canContinue() const { return !m_saving && (!m_wantsMature || m_birthYearValid); }
    // 0 when none is stored.
    int storedBirthYear() const;

    // The section's report.
    Q_INVOKABLE void reportValidity(bool valid);
    // "ورود به برنامه", with the section's state (valid, selected year).
    Q_INVOKABLE void continueToHome(bool sectionValid, int selectedYear);
    QCoro::Task<> _onContinue(bool sectionValid, int selectedYear);

Q_SIGNALS:
    void wantsMatureChanged();
    void birthYearValidChanged();
    void savingChanged();
    void canContinueChanged();

private:
    void setSaving(bool saving);

    bool m_wantsMature = false;
    bool m_birthYearValid = false;
    bool m_saving = false;
};

// The mature-content settings: switching off applies at once and closes;
// switching on waits for Save and an adult year.
class MatureContentSettingsController : public PageController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool showMature READ showMature NOTIFY showMatureChanged)
    Q_PROPERTY(bool birthYearValid READ birthYearValid NOTIFY birthYearValidChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    Q_PROPERTY(bool needsBirthYear READ needsBirthYear NOTIFY stateChanged)
    Q_PROPERTY(bool canSaveEnable READ canSaveEnable NOTIFY stateChanged)
    Q_PROPERTY(int storedBirthYear READ storedBirthYear NOTIFY stateChanged)

public:
    static inline const QString needsYearText = QStringLiteral("برای فعال‌سازی، سال تولد و تأیید سن لازم است.");
    static inline const QString invalidYearText = QStringLiteral("سال تولد معتبر نیست.");
    static inline const QString syncFailedText =
        QStringLiteral("ذخیره شد؛ همگام‌سازی با سرور ناموفق بود. اینترنت را چک کنید.");
    static inline const QString shownText = QStringLiteral("محتوای +۱۸ نمایش داده می‌شود.");
    static inline const QString hiddenText = QStringLiteral("محتوای +۱۸ مخفی شد.");

    explicit MatureContentSettingsController(QObject *parent = nullptr);

    bool showMature() const { return m_showMature; }
    bool birthYearValid() const { return m_birthYearValid; }
    bool saving() const { return m_saving; }
    bool needsBirthYear() const;
    bool canSaveEnable() const { return !m_saving && m_showMature && (!needsBirthYear() || m_birthYearValid); }
    int storedBirthYear() const;

    Q_INVOKABLE void reportValidity(bool valid);
    // The switch; ignored while saving. Off applies at once.
    Q_INVOKABLE void switchChanged(bool on);
    // "ذخیره و نمایش +۱۸", with the section's state.
    Q_INVOKABLE void save(bool sectionValid, int selectedYear);

    QCoro::Task<> _onSwitchChanged(bool on);
    QCoro::Task<> _saveEnable(bool sectionValid, int selectedYear);
    // Stores the choice, pushes it and says how it went; false when the
    // choice was refused.
    QCoro::Task<bool> applyPreference(bool enabled, bool sectionValid, int selectedYear);

Q_SIGNALS:
    void showMatureChanged();
    void birthYearValidChanged();
    void savingChanged();
    void stateChanged();

private:
    void setSaving(bool saving);
    void setShowMature(bool show);
    void setBirthYearValid(bool valid);
    void closeIfShown(int pageId);

    bool m_showMature = false;
    bool m_birthYearValid = true;
    bool m_saving = false;
};
