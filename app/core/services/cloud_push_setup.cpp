/*
 * Obtains the push token, keeps two topic subscriptions in their wanted state and stores the
 * action of a background message for later. The bootstrap fetches the token with retries, stores
 * it, sends it on for a signed-in user, then starts the topic work and listens for token changes.
 * Topic work compares a wanted and an applied state in the local store, so a finished change isn't
 * repeated and a failed one is tried again on a later call. The background handler relies on
 * stored state and must prepare the key-value store before reading it.
 */
#include "app/core/services/cloud_push_setup.h"

#include "app/core/config/api_mode.h"
#include "app/core/config/push_settings.h"
#include "app/core/services/local_store.h"
#include "app/core/services/notification_token_service.h"
#include "app/core/services/stored_keys.h"
#include "app/core/services/user_info_service.h"
#include "platform/clock.h"
#include "platform/debug_log.h"
#include "platform/key_value_store.h"
#include "toolkit/async.h"
#include "toolkit/service_registry.h"

#include <QJsonDocument>
#include <QJsonObject>

// Describes one topic change: which call to make, the two store keys and the value written to
// both. The change counts as finished when the applied key holds `state`. `attemptLine` needs two
// placeholders, filled with the attempt number and then the error text.
struct CloudPushSetup::Topic
{
    QString name;
    bool subscribe;
    QString desiredKey;
    QString appliedKey;
    QString state;
    QString doneLine;
    QString attemptLine;
    QString pendingLine;
};

namespace {
bool messageIsPublicTopic(const QVariantMap &data)
{
    // The type is checked first, so a missing scope or one that isn't a string counts as not
    // public instead of being converted.
    const QVariant scope = data.value(QStringLiteral("broadcast_scope"));
    return scope.typeId() == QMetaType::QString && scope.toString() == QLatin1String("public_topic");
}

// The stored state shows a signed-in v2 user.
bool storedV2SignIn()
{
    // The login flag alone isn't enough: a session flag or a non-empty refresh token must back it
    // up.
    return localStoreFlag(StoredKeys::logined)
           && (localStoreFlag(StoredKeys::v2SessionPresent) || !localStoreText(StoredKeys::v2RefreshToken).isEmpty());
}
} // namespace

CloudPushClient *cloudPushClient()
{
    // Registration is checked before the lookup; callers must handle null, which means no push
    // client is registered.
    return locator().isRegistered<CloudPushClient>() ? &locator().get<CloudPushClient>() : nullptr;
}

QCoro::Task<> CloudPushSetup::bootstrapFcmToken()
{
    try {
        CloudPushClient *client = cloudPushClient();
        if (client)
            client->setAutoInitEnabled(true);
        const std::optional<QString> token = co_await getFcmTokenWithRetry();
        if (token && !token->isEmpty()) {
            // The token is stored even when nobody is signed in; only sending it to the server
            // depends on the login.
            co_await localStoreWrite(QStringLiteral("user_noti"), *token);
            if (UserInfoService::isLoggedIn())
                sendNewToken(*token);
        }
        // Both topic tasks run detached, so their retry pauses don't hold up the bootstrap, and
        // they start even when no token was obtained.
        startDetached(ensurePublicTopicUnsubscribed(), QStringLiteral("FCM topic all"));
        startDetached(ensureManualBroadcastSubscribed(), QStringLiteral("FCM topic manual_broadcast"));
        listenToTokenRefresh(true);
    } catch (...) {
        logWarning(QStringLiteral("bootstrapFcmToken failed: ") + describeException(std::current_exception()));
    }
}

void CloudPushSetup::sendNewToken(const QString &token)
{
    // Nobody awaits this task, so it catches its own failures. The token is a by-value parameter
    // rather than a capture: the coroutine frame keeps parameters alive, while captures would die
    // with the temporary lambda at the first suspension.
    [](QString value) -> QCoro::Task<> {
        try {
            auto *tokens = locator().find<NotificationTokenService>();
            if (tokens && co_await tokens->onNewToken(value))
                logSuccess(QStringLiteral("New FCM token sent to server"));
        } catch (...) {
            logWarning(QStringLiteral("Failed to send new FCM token to server: ")
                       + describeException(std::current_exception()));
        }
    }(token);
}

void CloudPushSetup::listenToTokenRefresh(bool withTopics)
{
    CloudPushClient *client = cloudPushClient();
    // The flag is set only once a client exists, so a call made without one can be repeated later.
    // After that the first caller's `withTopics` stays in force and further calls change nothing.
    if (m_tokenRefreshSubscribed || !client)
        return;
    m_tokenRefreshSubscribed = true;
    // The client is also the context object, so the connection ends with it. The handler uses
    // `this`, which must live as long as the connection.
    QObject::connect(client, &CloudPushClient::tokenRefreshed, client, [this, withTopics](const QString &token) {
        [](QString value) -> QCoro::Task<> { co_await localStoreWrite(QStringLiteral("user_noti"), value); }(token);
        sendNewToken(token);
        if (withTopics) {
            startDetached(ensurePublicTopicUnsubscribed(), QStringLiteral("FCM topic all"));
            startDetached(ensureManualBroadcastSubscribed(), QStringLiteral("FCM topic manual_broadcast"));
        }
    });
}

QCoro::Task<std::optional<QString>> CloudPushSetup::getFcmTokenWithRetry()
{
    CloudPushClient *client = cloudPushClient();
    static const QString fallback =
        QStringLiteral("FCM token unavailable (Google Play Services may be blocked). MQTT fallback will be used.");
    // No service on this platform: no attempt can give a token.
    if (!client || !client->isAvailable()) {
        // The flag keeps this warning to once per object, however often the token is asked for.
        if (!m_fallbackLogged)
            logWarning(fallback);
        m_fallbackLogged = true;
        co_return std::nullopt;
    }
    // Attempt n uses time limit n-1, and a pause follows each attempt but the last: four limits
    // and three pauses. An exception, a time-out and an empty token all lead to the next attempt.
    for (int attempt = 1; attempt <= 4; ++attempt) {
        try {
            std::optional<QString> token;
            try {
                QCoro::Task<std::optional<QString>> request = client->getToken();
                token = co_await withTimeout(std::move(request), tokenTimeLimitsMs[attempt - 1]);
            } catch (const TimeoutException &) {
                // A time-out is treated like an empty token, so it skips the per-attempt warning
                // below.
                token.reset();
            }
            if (token && !token->isEmpty()) {
                if (attempt > 1)
                    logSuccess(QStringLiteral("FCM token obtained on retry %1").arg(attempt));
                co_return token;
            }
        } catch (...) {
            logWarning(QStringLiteral("FCM getToken attempt %1 failed: %2")
                           .arg(attempt)
                           .arg(describeException(std::current_exception())));
        }
        if (attempt < 4)
            co_await Clock::instance().delay(tokenPausesMs[attempt - 1]);
    }
    logWarning(fallback);
    co_return std::nullopt;
}

QCoro::Task<bool> CloudPushSetup::ensurePublicTopicUnsubscribed()
{
    // Static because `ensureTopic` is a coroutine that takes the topic by reference; a local
    // object would be gone once this function returns the unfinished task.
    static const Topic all{QStringLiteral("all"),
                           false,
                           QStringLiteral("fcm_public_topic_desired"),
                           QStringLiteral("fcm_public_topic_applied"),
                           QStringLiteral("unsubscribed"),
                           QStringLiteral("FCM topic `all` unsubscribed"),
                           QStringLiteral("FCM topic unsubscribe attempt %1 failed: %2"),
                           QStringLiteral("FCM topic `all` unsubscribe still pending")};
    return ensureTopic(all);
}

QCoro::Task<bool> CloudPushSetup::ensureManualBroadcastSubscribed()
{
    static const Topic broadcast{QStringLiteral("manual_broadcast"),
                                 true,
                                 QStringLiteral("fcm_manual_broadcast_desired"),
                                 QStringLiteral("fcm_manual_broadcast_applied"),
                                 QStringLiteral("subscribed"),
                                 QStringLiteral("FCM topic `manual_broadcast` subscribed"),
                                 QStringLiteral("FCM topic `manual_broadcast` subscribe attempt %1 failed: %2"),
                                 QStringLiteral("FCM topic `manual_broadcast` subscribe still pending")};
    return ensureTopic(broadcast);
}

QCoro::Task<bool> CloudPushSetup::ensureTopic(const Topic &topic)
{
    // The wanted state is recorded before anything can fail. If the applied key already holds
    // "subscribed" for a topic that wants "subscribed", the call ends here with true and never
    // contacts the service.
    co_await localStoreWrite(topic.desiredKey, topic.state);
    if (localStoreText(topic.appliedKey) == topic.state)
        co_return true;
    CloudPushClient *client = cloudPushClient();
    // Without the service the desired state waits for a platform that has it.
    if (!client || !client->isAvailable())
        co_return false;
    for (int attempt = 1; attempt <= 3; ++attempt) {
        // Success is handled outside the try block, so a failure to store the applied state isn't
        // taken for a failed service call and doesn't cause another attempt. The pause also has to
        // stay outside, as C++ forbids `co_await` in a catch handler.
        bool done = false;
        try {
            if (topic.subscribe)
                co_await client->subscribeToTopic(topic.name);
            else
                co_await client->unsubscribeFromTopic(topic.name);
            done = true;
        } catch (...) {
            logWarning(topic.attemptLine.arg(attempt).arg(describeException(std::current_exception())));
        }
        if (done) {
            // Written only after the service call succeeded. When all three attempts fail the old
            // value stays, and the next call tries again.
            co_await localStoreWrite(topic.appliedKey, topic.state);
            logSuccess(topic.doneLine + (attempt > 1 ? QStringLiteral(" (retry %1)").arg(attempt) : QString()));
            co_return true;
        }
        if (attempt < 3)
            co_await Clock::instance().delay(topicPausesMs[attempt - 1]);
    }
    logWarning(topic.pendingLine);
    co_return false;
}

bool CloudPushSetup::isPublicTopicMessage(const CloudPushMessage &message) { return messageIsPublicTopic(message.data); }

bool CloudPushSetup::isPublicBroadcastForSignedInUser(const CloudPushMessage &message)
{
    return isPublicTopicMessage(message) && UserInfoService::isLoggedIn();
}

QCoro::Task<> CloudPushSetup::firebaseMessagingBackgroundHandler(CloudPushMessage message)
{
    if (CloudPushClient *client = cloudPushClient())
        co_await client->initializeApp(PushSettings::cloudPushOptions());
    // The store has to be ready before the sign-in check and the writes below use it.
    auto &store = KeyValueStore::instance();
    if (!store.isInitialized())
        store.init();
    // A public broadcast is dropped for a signed-in v2 user, so no pending action is stored. Other
    // messages, and broadcasts for anyone else, go on.
    if (isPublicTopicMessage(message) && storedV2SignIn())
        co_return;
    co_await storePendingPushAction(message);
}

QCoro::Task<> CloudPushSetup::storePendingPushAction(CloudPushMessage message)
{
    // The action must be a non-empty string holding a JSON object. All checks come before the
    // first write, so a rejected message leaves an earlier pending action untouched: "[1]" parses
    // but is an array and stores nothing, while {"a":1} is stored as a map.
    const QVariant action = message.data.value(QStringLiteral("action"));
    if (action.typeId() != QMetaType::QString || action.toString().isEmpty())
        co_return;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(action.toString().toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        debugLog(QStringLiteral("Error parsing notification action: ") + error.errorString());
        co_return;
    }
    if (!document.isObject())
        co_return;
    co_await localStoreWrite(QStringLiteral("has_notif"), true);
    co_await localStoreWrite(QStringLiteral("notif_data"), document.object().toVariantMap());
    // The delivery id is optional and is stored as text whatever its type in the message.
    if (message.data.contains(QStringLiteral("notification_id")))
        co_await localStoreWrite(QStringLiteral("pending_notif_delivery_id"),
                                 message.data.value(QStringLiteral("notification_id")).toString());
}
