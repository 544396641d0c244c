/*
 * Keeps the v2 sign-in consistent between memory, the secure store and the plain keys.
 * ensureLoaded() fills the memory copies once and refreshToken() waits for it, while the
 * synchronous getters answer from what memory holds at that moment and fall back to stored keys.
 * saveLogin() writes a whole sign-in and marks the load as done; clear() takes everything back,
 * memory first. m_load and m_loadGeneration are shared by these paths, so that a late waiter does
 * not discard a load newer than its own.
 */
#include "app/core/api/v2_session.h"

#include "app/core/config/api_mode.h"
#include "app/core/services/local_store.h"
#include "app/core/services/secure_storage_service.h"
#include "app/core/services/sign_out_cleanups.h"
#include "app/core/services/streaming_entitlement.h"
#include "platform/clock.h"
#include "platform/debug_log.h"
#include "toolkit/service_registry.h"
#include "app/core/services/stored_keys.h"

#include <QDateTime>

// The session is one object for the whole run (held by the service
// registry), so its
// coroutines never outlive it.

namespace {
const QString plainRefreshKey = QStringLiteral("v2_refresh_token");
const QString sessionPresentKey = QStringLiteral("v2_session_present");
const QString profileIdKey = QStringLiteral("v2_profile_id");

// A missing key gives nothing, but a stored empty text gives an optional that holds "". Callers
// that need real text therefore test the result with hasText() or isEmpty().
std::optional<QString> storedOptionalText(const QString &key)
{
    const QVariant value = localStoreRead(key);
    if (!value.isValid())
        return std::nullopt;
    return value.toString();
}

bool hasText(const std::optional<QString> &value)
{
    return value && !value->isEmpty();
}

// Gives saveLogin() a finished, successful load to put in m_load, since ensureLoaded() waits on a
// SharedTask and not on a flag.
QCoro::Task<bool> alreadyLoaded()
{
    co_return true;
}
} // namespace

// The parameter has been moved from by the time the reference is bound, so it binds through
// m_storage. That needs m_storage declared before the reference in the class, and a pointer that
// is not null.
V2Session::V2Session(std::shared_ptr<SecureStorageService> storage) : m_storage(std::move(storage)), storage(*m_storage) {}

QCoro::Task<> V2Session::ensureLoaded()
{
    if (!m_load) {
        ++m_loadGeneration;
        m_load = SharedTask<bool>::start(loadSecrets());
    }
    // The local copy keeps the task usable while waiting, as m_load may be reset or replaced
    // meanwhile. Example: load 1 fails, its first waiter resets m_load and asks again, which
    // starts load 2. A second waiter of load 1 still holds generation 1, sees 2 and leaves the new
    // load in place.
    const SharedTask<bool> load = *m_load;
    const quint64 generation = m_loadGeneration;
    const bool loaded = co_await load.wait();
    // A failed load is forgotten, so the next call starts again (unless a
    // newer load or a login save replaced it meanwhile).
    if (!loaded && generation == m_loadGeneration)
        m_load.reset();
}

QCoro::Task<bool> V2Session::loadSecrets()
{
    try {
        // Older versions kept the refresh token in a plain key.
        const QString plainRefresh = localStoreAsText(plainRefreshKey);
        if (!plainRefresh.isEmpty()) {
            m_refreshToken = plainRefresh;
            // The plain key is removed only after this write and the session flag below. If the
            // write throws, the token is still in the plain key and the next load tries the move
            // again.
            co_await storage.writeSecure(SecureStorageService::refreshTokenFallback,
                                         SecureStorageService::refreshTokenKey, plainRefresh);
        } else {
            m_refreshToken = co_await storage.readSecure(SecureStorageService::refreshTokenFallback,
                                                         SecureStorageService::refreshTokenKey);
        }
        if (hasText(m_refreshToken)) {
            co_await localStoreWrite(sessionPresentKey, true);
            co_await localStoreRemove(plainRefreshKey);
        }

        // The PIN token and its expiry were plain keys once; those keys now
        // hold the encrypted copy. A plain value found there moves into the
        // secure pair (which removes the key once the keychain took it, and
        // replaces it by the encrypted copy otherwise).
        m_profilePinToken = co_await storage.readSecure(SecureStorageService::profilePinTokenFallback,
                                                        SecureStorageService::profilePinTokenKey);
        if (!hasText(m_profilePinToken)) {
            const QString plain = localStoreAsText(SecureStorageService::profilePinTokenFallback);
            if (!plain.isEmpty()) {
                m_profilePinToken = plain;
                co_await storage.writeSecure(SecureStorageService::profilePinTokenFallback,
                                             SecureStorageService::profilePinTokenKey, plain);
            }
        }
        m_profilePinUntil = co_await storage.readSecure(SecureStorageService::profilePinUntilFallback,
                                                        SecureStorageService::profilePinUntilKey);
        // Token and expiry are moved independently, so a load that stopped between the two picks
        // up just the remaining one next time.
        if (!hasText(m_profilePinUntil)) {
            const QString plain = localStoreAsText(SecureStorageService::profilePinUntilFallback);
            if (!plain.isEmpty()) {
                m_profilePinUntil = plain;
                co_await storage.writeSecure(SecureStorageService::profilePinUntilFallback,
                                             SecureStorageService::profilePinUntilKey, plain);
            }
        }
        co_return true;
    } catch (...) {
        // C++ exceptions carry no stack; the text is what there is.
        logWarning(QStringLiteral("V2Session secure load failed (non-fatal): ")
                   + describeException(std::current_exception()));
    }
    co_return false;
}

QCoro::Task<std::optional<QString>> V2Session::accessToken()
{
    // Hands on the storage's own task without waiting for ensureLoaded(), because none of the
    // loaded fields is involved.
    return storage.readSecure(SecureStorageService::authTokenFallback, SecureStorageService::authTokenKey);
}

QCoro::Task<std::optional<QString>> V2Session::refreshToken()
{
    co_await ensureLoaded();
    // A copy: co_return of a member would move out of it.
    const std::optional<QString> token = m_refreshToken;
    if (hasText(token))
        co_return token;
    // This can be an empty text when the plain key holds one, so callers must test for empty as
    // well as for nothing.
    co_return storedOptionalText(plainRefreshKey);
}

bool V2Session::hasSession() const
{
    if (!localStoreFlag(StoredKeys::logined))
        return false;
    // This method cannot wait for the load. The stored flag lets it answer before the refresh
    // token is in memory, and the plain key checked last covers a token that has not been moved
    // yet.
    if (localStoreFlag(sessionPresentKey))
        return true;
    if (hasText(m_refreshToken))
        return true;
    return !localStoreAsText(plainRefreshKey).isEmpty();
}

std::optional<QString> V2Session::profileId() const
{
    return storedOptionalText(profileIdKey);
}

std::optional<QString> V2Session::profilePinToken() const
{
    if (m_profilePinToken)
        return m_profilePinToken;
    return storedOptionalText(SecureStorageService::profilePinTokenFallback);
}

std::optional<QString> V2Session::profilePinUntil() const
{
    if (m_profilePinUntil)
        return m_profilePinUntil;
    return storedOptionalText(SecureStorageService::profilePinUntilFallback);
}

bool V2Session::hasValidProfilePin(const QString &profileId) const
{
    if (localStoreAsText(profileIdKey) != profileId)
        return false;
    // A PIN token without a readable expiry counts as not valid, so each missing or malformed
    // piece leads to false.
    if (!hasText(profilePinToken()))
        return false;
    const std::optional<QString> until = profilePinUntil();
    if (!until)
        return false;
    // Qt reads a text without an offset as local time and one ending in "Z" as UTC.
    const QDateTime expiry = QDateTime::fromString(until->trimmed(), Qt::ISODateWithMs);
    if (!expiry.isValid())
        return false;
    // The comparison is strict: a PIN that expires at 10:00:00 still holds at 09:59:59 and no
    // longer at 10:00:00.
    return Clock::instance().now() < expiry;
}

// Tokens and ids are stored before the "logined" flag, which hasSession() requires, so a first
// sign-in that breaks off halfway does not count as a session. Without a profile id the selected
// profile stays as it is.
QCoro::Task<> V2Session::saveLogin(QString accessToken, QString refreshToken, QString userId, QString deviceId,
                                   std::optional<QString> profileId)
{
    co_await storage.saveAccessToken(accessToken);
    m_refreshToken = refreshToken;
    co_await storage.writeSecure(SecureStorageService::refreshTokenFallback, SecureStorageService::refreshTokenKey,
                                 refreshToken);
    co_await localStoreRemove(plainRefreshKey);
    co_await localStoreWrite(sessionPresentKey, true);
    co_await localStoreWrite(StoredKeys::v2UserId, userId);
    co_await localStoreWrite(StoredKeys::v2DeviceId, deviceId);
    co_await localStoreWrite(StoredKeys::userTag, userId);
    if (profileId)
        co_await selectProfile(*profileId);
    co_await localStoreWrite(StoredKeys::logined, true);
    co_await localStoreWrite(StoredKeys::userLogined, true);
    co_await localStoreWrite(QStringLiteral("auth_schema_version"), 2);
    // The secrets in memory are current: a later ensureLoaded() need not
    // read them again.
    ++m_loadGeneration;
    m_load = SharedTask<bool>::start(alreadyLoaded());
}

QCoro::Task<> V2Session::selectProfile(QString profileId)
{
    // Read before the write, or the comparison below would find both equal each time. A missing
    // previous profile differs from any id, so a first selection clears the PIN too, while
    // selecting the same profile again keeps it.
    const std::optional<QString> previous = this->profileId();
    co_await localStoreWrite(profileIdKey, profileId);
    if (previous != profileId)
        co_await clearProfilePin();
}

QCoro::Task<> V2Session::setProfilePin(QString pinToken, QString profileId, std::optional<QString> pinUntil)
{
    // This has to come first: on a change of profile it clears the PIN, and would wipe the new
    // token if it ran after the writes below.
    co_await selectProfile(profileId);
    m_profilePinToken = pinToken;
    co_await storage.writeSecure(SecureStorageService::profilePinTokenFallback,
                                 SecureStorageService::profilePinTokenKey, pinToken);
    // Without a new expiry, the one already known stays in force if the profile is unchanged;
    // after a change of profile, selectProfile() has dropped it.
    if (pinUntil) {
        m_profilePinUntil = *pinUntil;
        co_await storage.writeSecure(SecureStorageService::profilePinUntilFallback,
                                     SecureStorageService::profilePinUntilKey, *pinUntil);
    }
}

QCoro::Task<> V2Session::clearProfilePin()
{
    m_profilePinToken.reset();
    m_profilePinUntil.reset();
    co_await storage.deletePair(SecureStorageService::profilePinTokenKey, SecureStorageService::profilePinTokenFallback);
    co_await storage.deletePair(SecureStorageService::profilePinUntilKey, SecureStorageService::profilePinUntilFallback);
}

QCoro::Task<> V2Session::clear()
{
    clearLastStreamingEntitlement();
    co_await resetMemory();
    co_await storage.clearAll();
    static const QStringList keys = {
        plainRefreshKey,
        QStringLiteral("v2_user_id"),
        profileIdKey,
        SecureStorageService::profilePinTokenFallback,
        SecureStorageService::profilePinUntilFallback,
        QStringLiteral("v2_device_id"),
        sessionPresentKey,
        QStringLiteral("user_tag"),
        QStringLiteral("logined"),
    };
    co_await localStoreRemoveKeys(keys);
    // hasLoginState() falls back to this flag when there is no v2 session, so leaving it true
    // would still report a signed-in user.
    co_await localStoreWrite(StoredKeys::userLogined, false);
    // The features' own sign-out steps (the mature-content preferences and
    // the like).
    if (SignOutCleanups *cleanups = locator().find<SignOutCleanups>())
        co_await cleanups->runAll();
}

// There is no wait inside, so the fields are dropped together without other code running in
// between. With m_load empty, the next ensureLoaded() reads the secrets again.
QCoro::Task<> V2Session::resetMemory()
{
    m_refreshToken.reset();
    m_profilePinToken.reset();
    m_profilePinUntil.reset();
    m_load.reset();
    ++m_loadGeneration;
    co_return;
}

bool hasLoginState()
{
    if (useV2Api() && locator().get<V2Session>().hasSession())
        return true;
    return localStoreFlag(StoredKeys::userLogined);
}

// Nothing is stored here. The id lasts only if the caller passes it on to saveLogin(); otherwise
// the next call gives another one.
QString generatedDeviceId()
{
    return QStringLiteral("lunaveo-") + QString::number(Clock::instance().nowMs());
}

QCoro::Task<QVariantMap> v2SocketAuth()
{
    // The token is read at each call, so a channel that asks again after a renewal gets the new
    // one. An expired token is not renewed here.
    const std::optional<QString> token = co_await locator().get<V2Session>().accessToken();
    QVariantMap auth;
    auth.insert(QStringLiteral("token"), token.value_or(QString()));
    co_return auth;
}
