#pragma once

// The seams of notifications and news.
// What a seam is, and findSeam: seams.h.

#include "app/core/services/seams.h"

#include <QVariantMap>
#include <QCoro/QCoroTask>

// The push channels of a signed-in user, or a guest's public push.
class PushChannelRefresh
{
public:
    static constexpr const char *seamName = "PushChannelRefresh";
    virtual ~PushChannelRefresh() = default;
    virtual void refreshForUser() = 0;
    virtual void refreshForGuest() = 0;
};

// The notification token sent to the server.
class NotificationTokenSync
{
public:
    static constexpr const char *seamName = "NotificationTokenSync";
    virtual ~NotificationTokenSync() = default;
    // True when the server took the token.
    virtual QCoro::Task<bool> updateToken() = 0;
};

// The desktop notifier made ready (once a run), asking its permission when
// `requestPermission`; false when it cannot be. Absent, no notification is
// shown.
class NotifierReadiness
{
public:
    static constexpr const char *seamName = "NotifierReadiness";
    virtual ~NotifierReadiness() = default;
    virtual QCoro::Task<bool> ensureNotifierReady(bool requestPermission = true) = 0;
};

// Routes the action of a tapped notification (a link, or the action's
// type). Absent, the action is logged and dropped.
class NotificationActionRouting
{
public:
    static constexpr const char *seamName = "NotificationActionRouting";
    virtual ~NotificationActionRouting() = default;
    virtual QCoro::Task<> handleAction(QVariantMap action) = 0;
};

// The open news list loads again (a "news" notification was tapped). Absent
// while no news page is open.
class NewsListReload
{
public:
    static constexpr const char *seamName = "NewsListReload";
    virtual ~NewsListReload() = default;
    virtual void reload() = 0;
};

// The MQTT listener started or stopped as the user's push switch says.
// Filled by the push notifications; absent, there is no listener to switch.
class MqttChannelSwitch
{
public:
    static constexpr const char *seamName = "MqttChannelSwitch";
    virtual ~MqttChannelSwitch() = default;
    virtual QCoro::Task<> start() = 0;
    virtual QCoro::Task<> stop() = 0;
};

// The news page, as the bell of the app bar opens it. Filled by the
// notifications; absent, the bell opens nothing.
class NewsPageOpener
{
public:
    static constexpr const char *seamName = "NewsPageOpener";
    virtual ~NewsPageOpener() = default;
    virtual void openNewsPage() = 0;
};

// The push side of a sign-out: the device's push token detached from the
// account, the push channels' periodic refresh stopped and the MQTT channel
// closed, in that order. Filled by the notifications; absent, there is
// nothing of them to stop.
class PushSignOut
{
public:
    static constexpr const char *seamName = "PushSignOut";
    virtual ~PushSignOut() = default;
    virtual QCoro::Task<> unregisterPushToken() = 0;
    virtual void stopPeriodicRefresh() = 0;
    virtual QCoro::Task<> stopMqtt() = 0;
};
