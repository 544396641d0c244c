/*
 * Holds the premium flag for observers and brings it up to date from the server. With a v2
 * session, refreshPremium syncs the subscription and reads the stored flag back; otherwise
 * refreshLegacy logs in again with the stored tag and auth and writes the returned fields to the
 * store. Both paths end in setPremium, as long as the service still exists.
 */
#include "app/core/services/user_session_service.h"
#include "app/core/services/local_store.h"

#include "app/core/api/v2_auth_service.h"
#include "app/core/config/api_mode.h"
#include "app/core/services/user_info_service.h"
#include "app/core/services/session_state.h"
#include "app/core/utils/flexible_date.h"
#include "toolkit/async.h"
#include "platform/clock.h"
#include "platform/key_value_store.h"
#include "app/core/services/stored_keys.h"

#include <QPointer>

namespace {
// An absent field of the answer removes what was stored.
void storeText(const QString &key, const std::optional<QString> &value)
{
    if (value)
        KeyValueStore::instance().write(key, *value);
    else
        KeyValueStore::instance().remove(key);
}

} // namespace

UserSessionService::UserSessionService(LegacyLogin legacyLogin, QObject *parent)
    : QObject(parent), m_legacyLogin(std::move(legacyLogin)),
      m_premium(isBooleanTrue(KeyValueStore::instance().read(StoredKeys::isPremium)))
{
}

void UserSessionService::setPremium(bool value)
{
    // Compared before the assignment, or a change could not be seen. The store is written either
    // way, but the signal goes out only on a change, once member and store agree.
    const bool changed = m_premium != value;
    m_premium = value;
    KeyValueStore::instance().write(StoredKeys::isPremium, value);
    if (changed)
        Q_EMIT premiumChanged();
}

QCoro::Task<bool> UserSessionService::refreshPremium()
{
    // The service may be destroyed while a co_await is suspended. The guarded pointer is then
    // null, and the answer is returned without touching the object.
    QPointer<UserSessionService> self(this);
    if (useV2Api() && hasV2Session()) {
        try {
            co_await V2AuthService::syncSubscription();
            const bool premium = isBooleanTrue(KeyValueStore::instance().read(StoredKeys::isPremium));
            if (self)
                self->setPremium(premium);
            co_return premium;
        } catch (...) {
            logWarning(QStringLiteral("[Session] premium refresh failed: ")
                       + describeException(std::current_exception()));
        }
        if (self)
            self->setPremium(false);
        co_return false;
    }
    bool premium = false;
    try {
        premium = co_await refreshLegacy();
    } catch (...) {
        logWarning(QStringLiteral("[Session] premium refresh failed: ") + describeException(std::current_exception()));
        premium = false;
    }
    if (self)
        self->setPremium(premium);
    co_return premium;
}

QCoro::Task<bool> UserSessionService::refreshLegacy()
{
    if (useV2Api())
        co_return false;
    const QString userTag = localStoreAsText(StoredKeys::userTag);
    const QString userAuth = localStoreAsText(StoredKeys::userAuth);
    // With either credential or the login function missing, no request is made and the answer is
    // not premium.
    if (userTag.isEmpty() || userAuth.isEmpty() || !m_legacyLogin)
        co_return false;
    UserLoginParams params;
    params.userTag = userTag;
    params.userAuth = userAuth;
    // A local copy, because the member can vanish with the service during the await. The steps
    // after it use only locals and the store.
    const LegacyLogin login = m_legacyLogin;
    const DataState<UserLoginModel> answer = co_await login(params);
    const std::optional<UserLoginModel> user = answer.data();
    if (!user)
        co_return false;
    storeText(StoredKeys::userTag, user->userTag);
    storeText(StoredKeys::userStatus, user->userStatus);
    storeText(StoredKeys::fullName, user->fullName);
    QVariant expiryText;
    if (user->timeOutPremium)
        expiryText = *user->timeOutPremium;
    // Without an expiry in the answer, expiryText is an invalid QVariant and the stored expiry is
    // removed.
    co_await storePremiumExpiry(expiryText);
    storeText(StoredKeys::downloadMax, user->downloadMax);
    if (user->userStatus.value_or(QString()) != QLatin1String("premium"))
        co_return false;
    // A "premium" status is not enough: the expiry must also parse and lie in the future.
    const std::optional<QDateTime> expiry = parseFlexibleDate(expiryText);
    co_return expiry && *expiry > Clock::instance().now();
}
