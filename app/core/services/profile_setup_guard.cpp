/*
 * Decides whether a signed-in user still has to complete the profile, and takes an interrupted
 * completion up again. markPendingSignIn stores the sign-in's details and sets the completed mark
 * to false; needsSetup weighs that mark against the stored profile name and, for v2, the server's
 * profile; resume rebuilds the details for the profile screen or signs the account out. complete
 * sets the mark and drops the details. This state lives in the local store, so it outlasts a
 * restart.
 */
#include "app/core/services/profile_setup_guard.h"

#include "app/core/api/lunaveo_api_client.h"
#include "app/core/api/v2_profiles_service.h"
#include "app/core/api/v2_session.h"
#include "app/core/routes/app_routes.h"
#include "app/core/services/local_store.h"
#include "app/core/services/store_access_gate_headers.h"
#include "app/core/services/stored_keys.h"
#include "app/core/utils/phone_number.h"
#include "platform/debug_log.h"
#include "platform/json_value.h"
#include "toolkit/async.h"
#include "toolkit/router.h"
#include "toolkit/service_registry.h"

namespace {
const QString kPhoneMethod = QStringLiteral("phone_number");

QString storedTextForm(const QString &key)
{
    const QVariant value = localStoreRead(key);
    if (!value.isValid())
        return QString();
    return JsonValue::textForm(value).value_or(QString());
}

// A live session is enough by itself; the stored flag covers the case where no session service is
// registered or it holds no session.
bool isLoggedInForSetup()
{
    if (SessionPresence *session = locator().find<SessionPresence>(); session && session->hasSession())
        return true;
    return localStoreFlag(StoredKeys::userLogined);
}

bool hasPresentSession()
{
    SessionPresence *session = locator().find<SessionPresence>();
    return session && session->hasSession();
}

// Writes the name under each of the three spellings hasStoredProfileName looks for.
QVariantMap profileNameMap(const QString &name)
{
    return QVariantMap{{QStringLiteral("fullName"), name},
                       {QStringLiteral("full_name"), name},
                       {QStringLiteral("name"), name}};
}

// These are the five keys markPendingSignIn writes. A pending key added there must be added here
// too, or complete() leaves it behind.
QStringList pendingKeys()
{
    return {ProfileSetupGuard::pendingIdentityKey, ProfileSetupGuard::pendingMethodKey,
            ProfileSetupGuard::pendingDisplayNameKey, ProfileSetupGuard::pendingUseGoogleKey,
            ProfileSetupGuard::pendingUseAppleKey};
}

// Removing these also takes away the fallback identity pendingSignInParams reads from userAuth and
// the name hasStoredProfileName finds in userProfile.
QStringList signInKeys() { return {StoredKeys::userAuth, StoredKeys::fullName, StoredKeys::userProfile}; }

// The trimmed name of the stored profile when it is a real one.
std::optional<QString> realProfileName(const QList<V2Profile> &profiles, const QString &id)
{
    for (const V2Profile &profile : profiles) {
        if (profile.id != id)
            continue;
        // The first profile with the id settles the result. A blank or default name counts as no
        // name, because it does not show that the user completed the set-up.
        const QString name = profile.name.trimmed();
        if (name.isEmpty() || V2ProfilesService::isDefaultProfileName(name))
            return std::nullopt;
        return name;
    }
    return std::nullopt;
}

// Clears the flag when the resume ends, however it ends.
struct ResumeFlag
{
    bool &flag;
    explicit ResumeFlag(bool &f) : flag(f) { flag = true; }
    ~ResumeFlag() { flag = false; }
};
} // namespace

QCoro::Task<> ProfileSetupGuard::markPendingSignIn(QString identity, QString method,
                                                   std::optional<QString> displayName, bool useGoogle)
{
    // Written first, so a sign-in interrupted between these writes is already marked as
    // unfinished.
    co_await localStoreWrite(setupCompletedKey, false);
    const QString trimmedIdentity = identity.trimmed();
    co_await localStoreWrite(pendingIdentityKey, trimmedIdentity);
    co_await localStoreWrite(pendingMethodKey, method);
    const QString name = displayName.value_or(QString()).trimmed();
    co_await localStoreWrite(pendingDisplayNameKey, name);
    co_await localStoreWrite(pendingUseGoogleKey, useGoogle);
    co_await localStoreWrite(pendingUseAppleKey, false);
}

QCoro::Task<> ProfileSetupGuard::complete()
{
    co_await localStoreWrite(setupCompletedKey, true);
    const QStringList keys = pendingKeys();
    co_await localStoreRemoveKeys(keys);
}

std::optional<SignInParams> ProfileSetupGuard::pendingSignInParams()
{
    QString identity;
    // The first key that holds a value wins, even if its text is blank: a stored but empty pending
    // identity ends the search and gives no parameters, without a look at userAuth or v2UserId.
    for (const QString &key : {pendingIdentityKey, StoredKeys::userAuth, StoredKeys::v2UserId}) {
        if (localStoreRead(key).isValid()) {
            identity = storedTextForm(key);
            break;
        }
    }
    identity = identity.trimmed();
    if (identity.isEmpty())
        return std::nullopt;
    // Without a stored method the identity is taken for a phone number and goes into params.phone;
    // with another method, such as "email", it goes into params.identity.
    const QString method =
        localStoreRead(pendingMethodKey).isValid() ? storedTextForm(pendingMethodKey) : kPhoneMethod;
    SignInParams params;
    if (method == kPhoneMethod)
        params.phone = identity;
    else
        params.identity = identity;
    params.displayName = storedTextForm(pendingDisplayNameKey);
    // No token is among the pending details, so the resumed sign-in carries an empty one.
    params.googleToken = QString();
    params.useGoogle = localStoreFlag(pendingUseGoogleKey);
    params.useApple = localStoreFlag(pendingUseAppleKey);
    return params;
}

bool ProfileSetupGuard::hasStoredProfileName()
{
    const QVariant stored = localStoreRead(StoredKeys::userProfile);
    if (stored.typeId() != QMetaType::QVariantMap)
        return false;
    const QVariantMap profile = stored.toMap();
    if (profile.isEmpty())
        return false;
    // The first spelling present decides. With {"full_name": "", "name": "Ann"} the answer is
    // false, because full_name is found before name is reached.
    for (const QString &key : {QStringLiteral("fullName"), QStringLiteral("full_name"), QStringLiteral("name")}) {
        if (!profile.contains(key))
            continue;
        const QVariant value = profile.value(key);
        return !JsonValue::textForm(value).value_or(QString()).trimmed().isEmpty();
    }
    return false;
}

bool ProfileSetupGuard::isSetupCompleted() { return localStoreFlag(setupCompletedKey); }

QCoro::Task<bool> ProfileSetupGuard::needsSetup()
{
    if (!isLoggedInForSetup())
        co_return false;
    const bool completed = isSetupCompleted();
    const bool named = hasStoredProfileName();
    if (completed && named)
        co_return false;
    // A stored name outweighs even a mark that is explicitly false, and complete() then brings the
    // mark in line with it.
    if (named) {
        // A name without the mark: the set-up was finished elsewhere.
        co_await complete();
        co_return false;
    }
    // The raw value is read because a mark that was never written must be told apart from a stored
    // false. An explicit false means a set-up was begun on this device and needs no server
    // request; an unset mark, or true without a name, goes on to the checks below.
    const QVariant stored = localStoreRead(setupCompletedKey);
    if (stored.typeId() == QMetaType::Bool && !stored.toBool())
        co_return true;
    if (useV2Api())
        co_return !(co_await serverSetupFinished());
    co_return !completed;
}

QCoro::Task<bool> ProfileSetupGuard::serverSetupFinished()
{
    const QString profileId = storedTextForm(StoredKeys::v2ProfileId).trimmed();
    // Without a profile id there is nothing to look up, so the set-up counts as unfinished.
    if (profileId.isEmpty())
        co_return false;
    std::optional<QString> name;
    try {
        const QList<V2Profile> profiles = co_await locator().get<V2ProfilesService>().fetchProfiles();
        name = realProfileName(profiles, profileId);
    } catch (...) {
        logWarning(QStringLiteral("[ProfileSetup] server check failed, counted as finished: ")
                   + describeException(std::current_exception()));
        // A failed request must not push a user into the set-up again. Nothing is stored here, so
        // the next needsSetup asks the server once more.
        co_return true;
    }
    if (!name)
        co_return false;
    const QVariantMap profile = profileNameMap(*name);
    // Keeping the name locally lets the next needsSetup answer from the store without a request.
    co_await localStoreWrite(StoredKeys::userProfile, profile);
    co_await complete();
    co_return true;
}

QCoro::Task<> ProfileSetupGuard::resume()
{
    // A second call that arrives while the first is suspended in one of its awaits returns at
    // once, so the sign-out and navigation do not run twice side by side.
    if (m_resuming)
        co_return;
    const ResumeFlag running(m_resuming);

    const std::optional<SignInParams> params = pendingSignInParams();
    if (params) {
        debugLog(QStringLiteral("[ProfileSetup] resuming the profile completion"));
        Router::instance().pushAndRemoveAll(signInProfileScreen, signInProfileScreen, QVariant::fromValue(*params));
        co_return;
    }
    const bool v2 = useV2Api();
    // A v2 session that is still present is left alone, even though there are no details to reopen
    // the profile screen with.
    if (v2 && hasPresentSession())
        co_return;

    // Nothing to resume with: the half-signed-in account is signed out.
    co_await localStoreWrite(setupCompletedKey, false);
    // The session and the stored sign-in data are cleared before the login screen opens, so that
    // screen starts from a signed-out state.
    if (v2)
        co_await locator().get<V2Session>().clear();
    co_await localStoreWrite(StoredKeys::userLogined, false);
    co_await localStoreWrite(StoredKeys::logined, false);
    const QStringList keys = signInKeys();
    co_await localStoreRemoveKeys(keys);
    Router::instance().offAll(AppRoutes::loginScreen);
}

QCoro::Task<> ProfileSetupGuard::markRobotUserForDemoPhone(QString phone)
{
    // Other numbers leave the stored flag as it is; this method sets it but does not reset it.
    if (isDemoPhoneNumber(phone))
        co_await localStoreWrite(StoreAccessKeys::robotUser, true);
}

void registerProfileSetupGuard(ServiceRegistry &registry)
{
    // One object is registered under four types, so callers that reach it through different
    // interfaces share the same m_resuming flag. Separate instances would let two resumes run at
    // once.
    auto guard = std::make_shared<ProfileSetupGuard>();
    registry.put<ProfileSetupGuard>(guard);
    registry.put<ProfileSetupResume>(guard);
    registry.put<PendingSignInMark>(guard);
    registry.put<DemoPhoneMark>(guard);
}
