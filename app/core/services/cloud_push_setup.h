#pragma once

#include "platform/cloud_push_client.h"

#include <QString>
#include <QVariantMap>
#include <QCoro/QCoroTask>

#include <optional>

// The cloud push side of the notifications: the device's token obtained with
// retries and kept current, the topics the device is on, and the pending
// push action a background message leaves for the app. Works on the
// registered CloudPushClient; on this desktop that is the stand-in, which
// has no token and no topics, so only MQTT delivers. One instance lives in
// the registry.
class CloudPushSetup
{
public:
    // Automatic initialisation on, the token (stored and registered), the
    // two topic operations, and once per run the token-refresh listener.
    QCoro::Task<> bootstrapFcmToken();
    // Up to four attempts with time limits of 15, 20, 25 and 30 s and pauses
    // of 3, 5 and 7 s; none when no attempt gave a token. An unavailable
    // service answers none at once.
    QCoro::Task<std::optional<QString>> getFcmTokenWithRetry();
    // The topic "all" left / "manual_broadcast" joined, remembered in the
    // desired and applied keys; three attempts 2 s and 4 s apart.
    QCoro::Task<bool> ensurePublicTopicUnsubscribed();
    QCoro::Task<bool> ensureManualBroadcastSubscribed();

    // The handler of messages that arrive while the app is in the
    // background.
    QCoro::Task<> firebaseMessagingBackgroundHandler(CloudPushMessage message);
    // Keeps the message's "action" object as the pending action ("has_notif",
    // "notif_data", "pending_notif_delivery_id").
    QCoro::Task<> storePendingPushAction(CloudPushMessage message);
    static bool isPublicTopicMessage(const CloudPushMessage &message);
    static bool isPublicBroadcastForSignedInUser(const CloudPushMessage &message);

    // The token-refresh listener, once per run: each new token is stored and
    // registered; the bootstrap's listener also runs the topic operations.
    void listenToTokenRefresh(bool withTopics);
    bool isListeningToTokenRefresh() const { return m_tokenRefreshSubscribed; }

    static constexpr qint64 tokenTimeLimitsMs[4] = {15000, 20000, 25000, 30000};
    static constexpr qint64 tokenPausesMs[3] = {3000, 5000, 7000};
    static constexpr qint64 topicPausesMs[2] = {2000, 4000};

private:
    struct Topic;
    QCoro::Task<bool> ensureTopic(const Topic &topic);
    void sendNewToken(const QString &token);

    bool m_tokenRefreshSubscribed = false;
    // The unavailable service's fallback line is said once a run.
    bool m_fallbackLogged = false;
};

// The registered cloud push client; nullptr when there is none.
CloudPushClient *cloudPushClient();
