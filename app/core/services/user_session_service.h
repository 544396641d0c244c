#pragma once

#include "app/core/resources/data_state.h"
#include "app/core/models/user_login_model.h"
#include "app/core/models/user_login_params.h"

#include <QObject>
#include <QString>
#include <QCoro/QCoroTask>

#include <functional>

// Keeps the premium flag the screens observe and refreshes it from the
// server. Registered once, lazily, in the service registry.
class UserSessionService : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool premium READ premium NOTIFY premiumChanged)

public:
    // The sign-in use case's log-in, which re-reads the account in legacy
    // mode from the stored user tag and user auth.
    using LegacyLogin = std::function<QCoro::Task<DataState<UserLoginModel>>(UserLoginParams params)>;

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
