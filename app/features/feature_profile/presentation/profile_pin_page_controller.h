#pragma once

#include "app/core/models/v2_profile.h"
#include "app/features/feature_profile/presentation/profile_list_models.h"
#include "toolkit/page_controller.h"

#include <QHash>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>

class ServiceRegistry;

// What a closed PIN page answered, by its page id: true only after the
// server accepted the PIN and issued a token. The page that pushed the PIN
// page takes the answer once the page has left the stack.
class ProfilePinOutcomes
{
public:
    void put(int pageId, bool success) { m_outcomes.insert(pageId, success); }
    bool take(int pageId) { return m_outcomes.take(pageId); }

private:
    QHash<int, bool> m_outcomes;
};

// The PIN page of a locked profile. Its route arguments: {"profile": the
// profile's fields, "continueToApp": bool}. From the choose page
// (continueToApp false) a success closes the page with the answer true; at
// start-up (continueToApp true) the page itself continues into the app.
class ProfilePinPageController : public PageController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString profileName READ profileName NOTIFY routeRead)
    Q_PROPERTY(QString avatarUrl READ avatarUrl NOTIFY routeRead)
    Q_PROPERTY(bool kids READ kids NOTIFY routeRead)
    Q_PROPERTY(bool continueToApp READ continueToApp NOTIFY routeRead)
    Q_PROPERTY(int filled READ filled NOTIFY pinChanged)
    Q_PROPERTY(bool verifying READ verifying NOTIFY verifyingChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)

public:
    static inline const QString screen = QStringLiteral("ProfilePinPage");
    static inline const QString wrongPinText = QStringLiteral("رمز اشتباه است");
    static inline const QString forgotPinTitle = QStringLiteral("رمز پروفایل");
    static inline const QString forgotPinText =
        QStringLiteral("بازیابی رمز از اپلیکیشن ممکن نیست؛ با «تغییر پروفایل» می‌توانید پروفایل دیگری را انتخاب کنید.");
    static constexpr int pinLength = 4;

    explicit ProfilePinPageController(QObject *parent = nullptr);

    // The route arguments of a PIN page for `profile`.
    static QVariantMap arguments(const V2Profile &profile, bool continueToApp);
    // Pushes the page over the current one (the choose page) and answers its
    // page id.
    static int push(const V2Profile &profile);
    // Replaces the stack with the page (start-up).
    static void openForStartup(const V2Profile &profile);

    const V2Profile &profile() const { return m_profile; }
    QString profileName() const { return m_profile.name; }
    QString avatarUrl() const { return imageUrlOf(m_profile.avatarUrl); }
    bool kids() const { return m_profile.type == QLatin1String("kids"); }
    bool continueToApp() const { return m_continueToApp; }
    int filled() const { return int(m_pin.size()); }
    bool verifying() const { return m_verifying; }
    QString error() const { return m_error; }

    // A digit (ASCII, Persian or Arabic-Indic) typed on the keypad or the
    // keyboard; anything else is ignored. The fourth digit starts the check.
    Q_INVOKABLE void _onDigit(const QString &digit);
    Q_INVOKABLE void _onBackspace();
    // "تغییر پروفایل": leaves the page without an answer. Opened at start-up
    // the page is the only one; the profile choice then takes its place.
    Q_INVOKABLE void changeProfile();
    // "رمز رو فراموش کردی؟": the app has no way to recover a PIN; it says so
    // and where to go instead.
    Q_INVOKABLE void forgotPin();

    // The server check of the four digits: success needs a PIN token.
    QCoro::Task<> _verify();

Q_SIGNALS:
    void routeRead();
    void pinChanged();
    void verifyingChanged();
    void errorChanged();

protected:
    void onRoute(const RouteEntry &route) override;

private:
    void setPin(const QString &pin);
    void setVerifying(bool verifying);
    void setError(const QString &error);
    bool isShown() const;

    V2Profile m_profile;
    bool m_continueToApp = false;
    QString m_pin;
    bool m_verifying = false;
    QString m_error;
};

// The start-up's PIN page seam and the outcomes holder.
void registerProfilePinPage(ServiceRegistry &registry);
