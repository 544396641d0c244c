#pragma once

#include <QObject>
#include <QString>
#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

// What the legacy sign-in answers about the user when asked again with the
// stored tag and auth: the fields the premium refresh stores.
struct PremiumLoginResult
{
    QString userTag;
    QString userStatus;
    QString fullName;
    QString premiumExpiry; // ISO-8601 text, may be empty
    QString downloadMax;
};

// Keeps the premium flag the screens observe and refreshes it from the
// server. Registered once, lazily, in the service registry.
class UserSessionService : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool premium READ premium NOTIFY premiumChanged)

public:
    // The legacy sign-in, asked with the stored user tag and user auth;
    // absent when it failed. Supplied by the sign-in use case.
    using LegacyLogin = std::function<QCoro::Task<std::optional<PremiumLoginResult>>(QString userTag, QString userAuth)>;

    explicit UserSessionService(LegacyLogin legacyLogin = {}, QObject *parent = nullptr);

    bool premium() const { return m_premium; }

    // Asks the server again (v2: the subscription; legacy: the sign-in) and
    // answers the new premium flag. Never fails: any failure is not premium,
    // and is stored as such.
    QCoro::Task<bool> refreshPremium();
    void setPremium(bool value);

Q_SIGNALS:
    void premiumChanged();

private:
    QCoro::Task<bool> refreshLegacy();

    LegacyLogin m_legacyLogin;
    bool m_premium = false;
};
