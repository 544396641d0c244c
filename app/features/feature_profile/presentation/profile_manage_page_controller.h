/*
 * Gives QML the management page in terms of row numbers in the session's profile list. The
 * invokables return at once: they look up the row and either navigate or start the coroutine of
 * the matching name, which carries on after the call. The list belongs to the session controller,
 * and the page's own state is just the saving flag, which is set during saveChanges alone and
 * holds off both a second save and back.
 */
#pragma once

#include "app/core/models/v2_profile.h"
#include "app/features/feature_profile/presentation/profile_session_controller.h"
#include "toolkit/page_controller.h"

#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>

#include <optional>

// The profile management page: edit, lock, unlock and delete each profile,
// add one while the plan allows. Every action goes to the server at once
// and ends with a reload of the shared list.
class ProfileManagePageController : public PageController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ProfileSessionController *session READ session CONSTANT)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)

public:
    // The dialog is looked up by this name and gets its prompt as the property "title".
    static inline const QString pinDialog = QStringLiteral("ProfilePinDialog");
    // This dialog gets the name of the profile as "profileName" and must answer with a boolean;
    // other types count as a no.
    static inline const QString deleteDialog = QStringLiteral("ProfileDeleteDialog");
    static inline const QString newPinPrompt = QStringLiteral("رمز ۴ رقمی جدید را وارد کنید");
    static inline const QString currentPinPrompt = QStringLiteral("برای باز کردن قفل، رمز فعلی را وارد کنید");
    static inline const QString errorTitle = QStringLiteral("خطا");
    static inline const QString successTitle = QStringLiteral("موفق");
    static inline const QString lockFailedText = QStringLiteral("تنظیم رمز ناموفق بود");
    static inline const QString unlockFailedText = QStringLiteral("رمز نادرست است");
    static inline const QString deleteFailedText = QStringLiteral("حذف پروفایل ناموفق بود");
    static inline const QString saveFailedText = QStringLiteral("ذخیره تغییرات انجام نشد");
    static inline const QString savedText = QStringLiteral("تغییرات پروفایل‌ها ذخیره شد");

    explicit ProfileManagePageController(QObject *parent = nullptr);

    // Null once the session controller has been destroyed. QML is not notified of that, as the
    // property is constant.
    ProfileSessionController *session() const { return m_session; }
    bool saving() const { return _saving; }

    Q_INVOKABLE void edit(int row);
    Q_INVOKABLE void add();
    Q_INVOKABLE void toggleLock(int row);
    Q_INVOKABLE void confirmDelete(int row);
    Q_INVOKABLE void saveChanges();
    Q_INVOKABLE void back();

    QCoro::Task<> _saveChanges();
    // Takes the profile by value because the caller's copy dies at the first wait, while the
    // coroutine still needs the id and the lock state.
    QCoro::Task<> _toggleLock(V2Profile profile);
    // The typed text; none when the dialog was left without "تأیید".
    static QCoro::Task<std::optional<QString>> _askPin(QString prompt);
    QCoro::Task<> _confirmDelete(V2Profile profile);

Q_SIGNALS:
    void savingChanged();

private:
    std::optional<V2Profile> profileAt(int row) const;
    void setSaving(bool saving);

    // Watches the session without owning it, and turns null when the session is destroyed; test it
    // before each use.
    QPointer<ProfileSessionController> m_session;
    bool _saving = false;
};
