#pragma once

#include "app/core/services/seams_notifications.h"
#include "app/core/services/seams_startup.h"
#include "platform/cloud_push_client.h"

#include <QObject>
#include <QVariantMap>
#include <QCoro/QCoroTask>

class ServiceRegistry;

// The app's notifications: the desktop notifier made ready, and the cloud
// push messages the user opened, routed. One instance lives in the registry
// and holds the run's flags.
class LocalNotificationService : public QObject, public NotifierReadiness
{
public:
    // The notifier ready, the cloud push client's presentation, its token,
    // the token-refresh listener and the opened messages. Never fails.
    QCoro::Task<> initialize();
    QCoro::Task<bool> ensureNotifierReady(bool requestPermission = true) override;
    // The message that launched the app, then every message opened later.
    QCoro::Task<> setupInteractedMessage();
    // A tapped cloud push message: its action kept, its open reported, then
    // the pending action consumed and routed.
    QCoro::Task<> _handleMessage(CloudPushMessage message);

    bool isNotifierReady() const { return m_notifierReady; }

private:
    void listenToNotifierActions();

    bool m_notifierReady = false;
    bool m_actionsListened = false;
    bool m_openedListened = false;
};

// Local notifications, then the push token: once a run, last in the
// start-up body.
class NotificationBootstrapService : public NotificationBootstrap
{
public:
    QCoro::Task<> init();
    void start() override;

private:
    bool m_started = false;
};

// The push sign-out steps over the registered services.
class RegisteredPushSignOut : public PushSignOut
{
public:
    QCoro::Task<> unregisterPushToken() override;
    void stopPeriodicRefresh() override;
    QCoro::Task<> stopMqtt() override;
};

// The push notifications' row of the registry: the notifier, the cloud push
// stand-in, the MQTT, channel and token services and their seams.
void registerPushRow(ServiceRegistry &registry);
