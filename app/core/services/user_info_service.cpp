/*
 * Answers login, premium and download-count questions from what the key-value store holds at the
 * moment of asking, and decides whether playback may go on. ensureSignedIn asks hasProfileSession,
 * which in legacy mode rests on isLoggedIn. When the answer is no, control passes to the profile
 * set-up or the login route. storePremiumExpiry writes the text that isPremium later parses.
 */
#include "app/core/services/user_info_service.h"
#include "app/core/services/local_store.h"

#include "app/core/routes/app_routes.h"
#include "app/core/config/api_mode.h"
#include "app/core/api/v2_session.h"
#include "app/core/services/session_state.h"
#include "app/core/utils/flexible_date.h"
#include "platform/clock.h"
#include "platform/debug_log.h"
#include "platform/key_value_store.h"
#include "toolkit/router.h"
#include "app/core/services/stored_keys.h"

bool UserInfoService::isLoggedIn()
{
    const bool session = hasV2Session();
    if (useV2Api())
        return session;
    const auto &store = KeyValueStore::instance();
    return session || isBooleanTrue(store.read(StoredKeys::userLogined)) || isBooleanTrue(store.read(StoredKeys::logined));
}

bool UserInfoService::isPremium()
{
    const QString status = localStoreAsText(StoredKeys::userStatus);
    if (status == QLatin1String("free_user") || status == QLatin1String("free"))
        return false;
    std::optional<QDateTime> expiry;
    try {
        // An epoch number beyond the date range throws here; expiry then stays empty and the
        // stored flag at the end decides.
        expiry = parseFlexibleDate(KeyValueStore::instance().read(StoredKeys::premiumUntil));
    } catch (const std::exception &) {
        // An unreadable expiry counts as unknown.
    }
    // The comparison is strict, so premium ends at the very instant of expiry.
    if (expiry)
        return Clock::instance().now() < *expiry;
    return isBooleanTrue(KeyValueStore::instance().read(StoredKeys::isPremium));
}

UserInfoModel UserInfoService::getUserInfo()
{
    const QVariant tag = KeyValueStore::instance().read(StoredKeys::userTag);
    if (!tag.isValid() || tag.isNull())
        return {};
    return {tag.toString()};
}

int UserInfoService::downloadedItemCount()
{
    QString text = localStoreAsText(QStringLiteral("downloaded_item"));
    if (text.isEmpty())
        text = QStringLiteral("0");
    bool ok = false;
    // Text that is not an int, such as "3.5", leaves ok false and counts as 0.
    const int count = text.trimmed().toInt(&ok);
    return ok ? count : 0;
}

QCoro::Task<> UserInfoService::decrementDownloadedItems()
{
    if (isPremium())
        co_return;
    // A stored "1" and an empty store both end as "0", because -1 is raised to 0.
    const int count = std::max(downloadedItemCount() - 1, 0);
    KeyValueStore::instance().write(QStringLiteral("downloaded_item"), QString::number(count));
}

bool hasProfileSession()
{
    if (!useV2Api())
        return UserInfoService::isLoggedIn();
    const QString profileId = localStoreAsText(StoredKeys::v2ProfileId);
    QString deviceId = localStoreAsText(StoredKeys::v2DeviceId);
    const bool session = hasV2Session();
    // The new id is stored at once so that later calls read the same one.
    if (session && deviceId.isEmpty()) {
        deviceId = generatedDeviceId();
        KeyValueStore::instance().write(StoredKeys::v2DeviceId, deviceId);
    }
    return session && !profileId.isEmpty() && !deviceId.isEmpty();
}

bool ensureSignedIn(bool skipCheck)
{
    if (skipCheck || hasProfileSession())
        return true;
    // Here a session exists but its profile is incomplete, so set-up is resumed instead of the
    // login page. It has only been started, hence false.
    if (useV2Api() && hasV2Session()) {
        resumeProfileSetupInBackground();
        return false;
    }
    if (!Router::instance().toNamed(AppRoutes::loginScreen))
        logWarning(QStringLiteral("[Session] sign-in page is not available"));
    return false;
}

QCoro::Task<> storePremiumExpiry(QVariant value)
{
    const std::optional<QString> iso = flexibleDateToIso(value);
    if (iso)
        KeyValueStore::instance().write(StoredKeys::premiumUntil, *iso);
    else
        KeyValueStore::instance().remove(StoredKeys::premiumUntil);
    co_return;
}
