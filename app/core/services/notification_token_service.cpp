/*
 * Registers the stored push token with the server for whoever uses the app, and detaches it at
 * sign-out. A new token enters through onNewToken, which stores it and then takes the signed-in or
 * the guest path; both read the token back from the local store, so the write has to come first.
 * The v2 switch chooses between JSON calls on LunaveoApiClient and a PHP form sent through
 * SecureApiService. An exception in a registration's network step becomes a log line and false.
 */
#include "app/core/services/notification_token_service.h"

#include "app/core/api/lunaveo_api_client.h"
#include "app/core/api/v2_plans_service.h"
#include "app/core/config/api_mode.h"
#include "app/core/services/local_store.h"
#include "app/core/services/secure_api_service.h"
#include "app/core/services/stored_keys.h"
#include "app/core/services/user_info_service.h"
#include "platform/clock.h"
#include "platform/debug_log.h"
#include "toolkit/async.h"
#include "toolkit/service_registry.h"

#include <QJsonObject>

namespace {
const QString pushTokenKey = QStringLiteral("user_noti");
const QString wirePlatform = QStringLiteral("macos");

// The device id is optional here: a signed-in user can register before one is stored, and the key
// is then left out rather than sent empty.
QJsonObject userTokenBody(const QString &token, const QString &deviceId)
{
    QJsonObject body;
    body.insert(QStringLiteral("token"), token);
    body.insert(QStringLiteral("platform"), wirePlatform);
    body.insert(QStringLiteral("timezone"), pushTimeZoneName());
    if (!deviceId.isEmpty())
        body.insert(QStringLiteral("device_id"), deviceId);
    return body;
}

// Takes an id for granted, because registerGuestInstall makes sure of one before it calls this.
QJsonObject guestInstallBody(const QString &token, const QString &deviceId)
{
    QJsonObject body;
    body.insert(QStringLiteral("token"), token);
    body.insert(QStringLiteral("device_id"), deviceId);
    body.insert(QStringLiteral("platform"), wirePlatform);
    body.insert(QStringLiteral("timezone"), pushTimeZoneName());
    return body;
}

QJsonObject detachBody(const QString &token, const QString &deviceId)
{
    QJsonObject body;
    body.insert(QStringLiteral("token"), token);
    if (!deviceId.isEmpty())
        body.insert(QStringLiteral("device_id"), deviceId);
    return body;
}

QJsonObject tokenOnlyBody(const QString &token)
{
    QJsonObject body;
    body.insert(QStringLiteral("token"), token);
    return body;
}

// Awaits init() before handing the client over. A failure passes to the caller, which is why the
// callers below stand inside a try block.
QCoro::Task<std::shared_ptr<LunaveoApiClient>> readyApiClient()
{
    std::shared_ptr<LunaveoApiClient> client = locator().getShared<LunaveoApiClient>();
    co_await client->init();
    co_return client;
}
} // namespace

QString pushTimeZoneName() { return readSystemTimeZone().abbreviation; }

QCoro::Task<bool> NotificationTokenService::updateNotificationToken()
{
    if (useV2Api())
        co_return co_await registerV2PushToken();
    co_return co_await registerFormToken();
}

QCoro::Task<bool> NotificationTokenService::registerV2PushToken()
{
    const QString token = localStoreAsText(pushTokenKey);
    if (!UserInfoService::isLoggedIn() || token.isEmpty())
        co_return false;
    try {
        std::shared_ptr<LunaveoApiClient> client = co_await readyApiClient();
        const QJsonObject body = userTokenBody(token, localStoreAsText(StoredKeys::v2DeviceId));
        // An answer that arrives without an exception counts as registered; its status and body
        // are not looked at, unlike in registerFormToken.
        const HttpResponse answer = co_await client->put(QStringLiteral("/users/me/push-token"), body);
        Q_UNUSED(answer);
        co_return true;
    } catch (...) {
        logError(QStringLiteral("Error syncing v2 notification token: ") + describeException(std::current_exception()));
        co_return false;
    }
}

QCoro::Task<bool> NotificationTokenService::registerFormToken()
{
    const QVariant token = localStoreRead(pushTokenKey);
    const QVariant tag = localStoreRead(StoredKeys::userTag);
    // Both values must be stored as non-empty text. A tag stored as the number 42 fails the type
    // check and ends the call with false, although it could be converted.
    const bool texts = token.typeId() == QMetaType::QString && !token.toString().isEmpty()
                       && tag.typeId() == QMetaType::QString && !tag.toString().isEmpty();
    if (!UserInfoService::isLoggedIn() || !texts)
        co_return false;
    try {
        std::shared_ptr<SecureApiService> legacy = locator().getShared<SecureApiService>();
        co_await legacy->init();
        const QList<std::pair<QString, QString>> fields{{QStringLiteral("notification_token"), token.toString()},
                                                        {QStringLiteral("user_tag"), tag.toString()}};
        const RequestBody form = RequestBody::form(fields);
        const HttpResponse answer = co_await legacy->post(QStringLiteral("update_notification_token.php"), form);
        const QVariant status = answer.data.toMap().value(QStringLiteral("status"));
        // The script's own verdict counts besides the HTTP status: a 200 with "status": "error",
        // or with no status, gives false.
        co_return answer.statusCode == 200 && status.typeId() == QMetaType::QString
            && status.toString() == QLatin1String("success");
    } catch (...) {
        logError(QStringLiteral("Error updating notification token: ") + describeException(std::current_exception()));
        co_return false;
    }
}

QCoro::Task<bool> NotificationTokenService::registerGuestInstall()
{
    const QString token = localStoreAsText(pushTokenKey);
    // A signed-in user's token belongs to registerV2PushToken, so it is turned away here. A token
    // of 49 characters is refused, one of 50 passes.
    if (!useV2Api() || UserInfoService::isLoggedIn() || token.size() < minimumGuestTokenLength)
        co_return false;
    try {
        std::shared_ptr<LunaveoApiClient> client = co_await readyApiClient();
        QString deviceId = localStoreAsText(StoredKeys::v2DeviceId);
        // An id such as "abc" (3 characters) is replaced; at a clock reading of 1700000000000 the
        // new one is "guest-1700000000000". It is stored before the request, so a retry after a
        // failure, or a later user registration, sends the same id.
        if (deviceId.size() < minimumDeviceIdLength) {
            deviceId = QStringLiteral("guest-") + QString::number(Clock::instance().nowMs());
            co_await localStoreWrite(StoredKeys::v2DeviceId, deviceId);
        }
        const QJsonObject body = guestInstallBody(token, deviceId);
        const HttpResponse answer = co_await client->put(QStringLiteral("/push-installs"), body);
        Q_UNUSED(answer);
        co_return true;
    } catch (...) {
        logWarning(QStringLiteral("Guest push-install register failed: ") + describeException(std::current_exception()));
        co_return false;
    }
}

QCoro::Task<bool> NotificationTokenService::onNewToken(QString token)
{
    try {
        // If this write throws, the catch below answers false and no registration is tried.
        co_await localStoreWrite(pushTokenKey, token);
        if (UserInfoService::isLoggedIn())
            co_return co_await updateNotificationToken();
        co_return co_await registerGuestInstall();
    } catch (...) {
        logError(QStringLiteral("Error sending new token: ") + describeException(std::current_exception()));
        co_return false;
    }
}

QCoro::Task<> NotificationTokenService::unregisterPushToken()
{
    const QString token = localStoreAsText(pushTokenKey);
    // The token stays in the store after a detach, so the next sign-in can register it without
    // waiting for a new one.
    if (token.isEmpty() || !useV2Api())
        co_return;
    try {
        std::shared_ptr<LunaveoApiClient> client = co_await readyApiClient();
        // C++ does not allow co_await inside a catch handler, so a failed detach leaves this flag
        // false and the DELETE is awaited after the handler.
        bool detached = false;
        try {
            const QJsonObject body = detachBody(token, localStoreAsText(StoredKeys::v2DeviceId));
            const HttpResponse answer = co_await client->post(QStringLiteral("/users/me/push-token/detach"), body);
            Q_UNUSED(answer);
            detached = true;
        } catch (...) {
            logWarning(QStringLiteral("push-token detach unavailable, legacy delete: ")
                       + describeException(std::current_exception()));
        }
        if (!detached) {
            const QJsonObject body = tokenOnlyBody(token);
            const HttpResponse answer = co_await client->del(QStringLiteral("/users/me/push-token"), body);
            Q_UNUSED(answer);
        }
    } catch (...) {
        debugLog(QStringLiteral("unregister push token: ") + describeException(std::current_exception()));
    }
}
