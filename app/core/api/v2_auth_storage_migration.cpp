/*
 * Settles the stored sign-in state at start-up. `run()` readies the key-value store and loads the
 * session, then sorts the device into one of three cases: a stored v2 session has its login flags
 * brought into line, leftovers of the older sign-in are wiped, and a store with neither is left as
 * it is. The checks read the local store synchronously, so they depend on that preparation coming
 * first. A schema marker is written last, and its presence rules out the wipe on later starts.
 */
#include "app/core/api/v2_auth_storage_migration.h"

#include "app/core/api/lunaveo_api_client.h"
#include "app/core/api/v2_session.h"
#include "app/core/services/local_store.h"
#include "app/core/services/secure_storage_service.h"
#include "toolkit/async.h"
#include "platform/debug_log.h"
#include "platform/key_value_store.h"
#include "toolkit/service_registry.h"
#include "app/core/services/stored_keys.h"

// The list also names v2 keys such as "v2_user_id" and "v2_refresh_token", so removing it ends a
// v2 session as well. `run()` therefore reaches the wipe only after `hasV2Credentials()` has
// answered false.
const QStringList V2AuthStorageMigration::legacyAuthKeys = {
    QStringLiteral("logined"),
    QStringLiteral("user_logined"),
    QStringLiteral("user_auth"),
    QStringLiteral("user_tag"),
    QStringLiteral("user_profile"),
    QStringLiteral("Authorizedd"),
    QStringLiteral("sec_auth_token"),
    QStringLiteral("sec_refresh_token"),
    QStringLiteral("sec_token_expiry"),
    QStringLiteral("sec_user_tag"),
    QStringLiteral("sec_user_auth"),
    QStringLiteral("sec_device_id"),
    QStringLiteral("profile_setup_completed"),
    QStringLiteral("pending_sign_in_identity"),
    QStringLiteral("pending_sign_in_method"),
    QStringLiteral("pending_sign_in_display_name"),
    QStringLiteral("pending_sign_in_use_google"),
    QStringLiteral("pending_sign_in_use_apple"),
    QStringLiteral("v2_user_id"),
    QStringLiteral("v2_refresh_token"),
    QStringLiteral("v2_profile_id"),
    QStringLiteral("v2_profile_pin_token"),
    QStringLiteral("v2_profile_pin_until"),
    QStringLiteral("v2_session_present"),
    QStringLiteral("fullName"),
    QStringLiteral("user_status"),
    QStringLiteral("is_premium"),
    QStringLiteral("time_out_premium"),
    QStringLiteral("download_max"),
};

namespace {
const QString schemaKey = QStringLiteral("auth_schema_version");

// A missing key and a value of spaces both count as blank. The test works on the text form, so a
// stored boolean false reads as "false" and is non-blank.
bool isNonBlankValue(const QString &key)
{
    const QVariant value = localStoreRead(key);
    return value.isValid() && !value.toString().trimmed().isEmpty();
}

// The stored text "2" is accepted like the number 2, since `toInt` converts it; a missing value, a
// boolean or another number is not. Because the match is exact, raising `schemaVersion` makes
// stores with the older marker open to the legacy check again.
bool hasSchemaMarker()
{
    const QVariant value = localStoreRead(schemaKey);
    bool isNumber = false;
    const int version = value.toInt(&isNumber);
    return value.isValid() && value.typeId() != QMetaType::Bool && isNumber
           && version == V2AuthStorageMigration::schemaVersion;
}
} // namespace

QCoro::Task<> V2AuthStorageMigration::awaitKeyValueStore()
{
    auto &store = KeyValueStore::instance();
    if (!store.isInitialized() && !store.init())
        logWarning(QStringLiteral("V2AuthStorageMigration: key-value store: ") + store.lastError());
    co_return;
}

// The user id is needed in either case: a session flag or a refresh token without one does not
// count as a session.
bool V2AuthStorageMigration::hasV2Credentials()
{
    const bool session = localStoreFlag(StoredKeys::v2SessionPresent) || isNonBlankValue(QStringLiteral("v2_refresh_token"));
    return session && isNonBlankValue(QStringLiteral("v2_user_id"));
}

bool V2AuthStorageMigration::hasLegacyLoginState()
{
    if (hasV2Credentials() || hasSchemaMarker())
        return false;
    if (localStoreFlag(StoredKeys::logined) || localStoreFlag(StoredKeys::userLogined)
        || localStoreFlag(StoredKeys::authorized))
        return true;
    // "v2_user_id" can be a trace here because a complete v2 session has already returned above;
    // what remains is an id with neither session flag nor refresh token.
    static const QStringList traces = {
        QStringLiteral("user_auth"),       QStringLiteral("sec_auth_token"),    QStringLiteral("sec_user_auth"),
        QStringLiteral("sec_refresh_token"), QStringLiteral("v2_user_id"),
    };
    for (const QString &key : traces) {
        if (isNonBlankValue(key))
            return true;
    }
    return false;
}

// True for an empty store, and for a marked one without v2 credentials. A stored v2 session
// answers false.
bool V2AuthStorageMigration::isAuthStorageMigrated()
{
    return !hasV2Credentials() && !hasLegacyLoginState();
}

// Asks the session object, not the stored keys, so the session must be loaded beforehand. Without
// a session it writes only if one of the two flags is set.
QCoro::Task<> V2AuthStorageMigration::syncLoginFlags()
{
    if (locator().get<V2Session>().hasSession()) {
        co_await localStoreWrite(StoredKeys::logined, true);
        co_await localStoreWrite(StoredKeys::userLogined, true);
    } else if (localStoreFlag(StoredKeys::logined) || localStoreFlag(StoredKeys::userLogined)) {
        co_await localStoreWrite(StoredKeys::logined, false);
        co_await localStoreWrite(StoredKeys::userLogined, false);
    }
}

QCoro::Task<> V2AuthStorageMigration::wipeLegacyAuth()
{
    // Read before anything is removed, so that the device keeps its identity across the wipe; it
    // is written back at the end.
    const QVariant deviceId = localStoreRead(StoredKeys::v2DeviceId);
    co_await localStoreRemoveKeys(legacyAuthKeys);
    // A failure here is only logged, so the login flags and the device id below are still written.
    try {
        co_await locator().get<SecureStorageService>().clearAll();
        co_await locator().get<V2Session>().resetMemory();
    } catch (...) {
        logWarning(QStringLiteral("V2AuthStorageMigration: secure clear failed: ")
                   + describeException(std::current_exception()));
    }
    co_await localStoreWrite(StoredKeys::logined, false);
    co_await localStoreWrite(StoredKeys::userLogined, false);
    if (deviceId.isValid() && !deviceId.toString().trimmed().isEmpty())
        co_await localStoreWrite(StoredKeys::v2DeviceId, deviceId.toString());
}

QCoro::Task<> V2AuthStorageMigration::run()
{
    if (!useV2Api())
        co_return;
    try {
        // A throw while preparing the store does not stop the steps that follow.
        try {
            co_await awaitKeyValueStore();
        } catch (...) {
        }
        co_await locator().get<V2Session>().ensureLoaded();
        if (hasV2Credentials()) {
            co_await locator().get<SecureStorageService>().deletePair(SecureStorageService::tokenExpiryKey,
                                                                 SecureStorageService::tokenExpiryFallback);
            co_await syncLoginFlags();
        } else if (hasLegacyLoginState()) {
            co_await wipeLegacyAuth();
        }
        // The store now holds nothing of the legacy sign-in: later starts
        // leave it alone, even when the device flags are set again.
        co_await localStoreWrite(schemaKey, schemaVersion);
    } catch (...) {
        logWarning(QStringLiteral("V2AuthStorageMigration error (non-fatal): ")
                   + describeException(std::current_exception()));
    }
}
