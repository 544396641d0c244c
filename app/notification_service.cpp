/*
 * Readies the desktop notifier and the cloud push client, and registers the push services together
 * with the small interfaces the rest of the app calls. NotificationBootstrapService awaits
 * LocalNotificationService::initialize first and the push token bootstrap second. An opened
 * message has its action kept through CloudPushSetup, its opening reported, and then the pending
 * action is taken from the local store and handed to a news reload or to the routing interface.
 * Services are looked up at the moment of use, and a missing one turns its step into a no-op.
 */
#include "app/notification_service.h"

#include "app/core/config/api_mode.h"
#include "app/core/services/cloud_push_setup.h"
#include "app/core/services/local_store.h"
#include "app/core/services/mqtt_lifecycle_coordinator.h"
#include "app/core/services/mqtt_notification_service.h"
#include "app/core/services/notification_deep_link_handler.h"
#include "app/core/services/notification_token_service.h"
#include "app/core/services/notification_tracking_service.h"
#include "app/core/services/push_channels_service.h"
#include "app/core/services/seams_support.h"
#include "platform/debug_log.h"
#include "platform/desktop_notifier.h"
#include "toolkit/async.h"
#include "toolkit/service_registry.h"

namespace {
// The seams the rest of the app calls, over the registered services.
class RegisteredPushRefresh : public PushChannelRefresh
{
public:
    void refreshForUser() override
    {
        // Looked up on each call instead of being kept as a member, so this object can be
        // registered before or after the service it forwards to.
        if (auto *push = locator().find<PushChannelsService>())
            push->refreshForUser();
    }
    void refreshForGuest() override
    {
        if (auto *push = locator().find<PushChannelsService>())
            push->refreshForGuest();
    }
};

// A tapped notification's action, routed by the links.
class LinkActionRouting : public NotificationActionRouting
{
public:
    QCoro::Task<> handleAction(QVariantMap action) override { return NotificationDeepLinkHandler::handleAction(std::move(action)); }
};

class RegisteredMqttSwitch : public MqttChannelSwitch
{
public:
    QCoro::Task<> start() override
    {
        // Without a registered service the coroutine completes at once, so a caller can await the
        // switch without checking first.
        if (auto *mqtt = locator().find<MqttNotificationService>())
            co_await mqtt->start();
    }
    QCoro::Task<> stop() override
    {
        if (auto *mqtt = locator().find<MqttNotificationService>())
            co_await mqtt->stop();
    }
};

class RegisteredTokenSync : public NotificationTokenSync
{
public:
    QCoro::Task<bool> updateToken() override
    {
        auto *tokens = locator().find<NotificationTokenService>();
        // No token service means nothing was updated, which is reported as false instead of an
        // exception.
        if (!tokens)
            co_return false;
        co_return co_await tokens->updateNotificationToken();
    }
};

// Separates a message without an id from one that has it: a missing or null notification_id gives
// nullopt, while a number such as 42 becomes "42".
std::optional<QString> deliveryIdOf(const CloudPushMessage &message)
{
    const QVariant id = message.data.value(QStringLiteral("notification_id"));
    if (!id.isValid() || id.isNull())
        return std::nullopt;
    return id.toString();
}
} // namespace

// --- LocalNotificationService ---------------------------------------------

QCoro::Task<bool> LocalNotificationService::ensureNotifierReady(bool requestPermission)
{
    // Once the flag is set, later calls return here, so they neither ask for permission nor
    // rewrite notif_accepted, whatever requestPermission says.
    if (m_notifierReady)
        co_return true;
    // The shared pointer lives in the coroutine frame and keeps the notifier alive across the
    // awaits below.
    std::shared_ptr<DesktopNotifier> notifier =
        locator().isRegistered<DesktopNotifier>() ? locator().getShared<DesktopNotifier>() : nullptr;
    // This object can be destroyed while the coroutine is suspended. The QPointer then turns null,
    // so it is tested after an await before a member is touched.
    QPointer<LocalNotificationService> self(this);
    try {
        // Thrown so that a missing notifier takes the same path as a failed initialisation: a log
        // line, the flag left false and a false result.
        if (!notifier)
            throw std::runtime_error("no desktop notifier");
        if (!notifier->isInitialized())
            co_await notifier->initialize();
        if (!self)
            co_return false;
        // Set before permission is asked for: ready means initialised, so a refused permission
        // still ends in a true result.
        m_notifierReady = true;
    } catch (...) {
        logWarning(QStringLiteral("PlatformNotifier init failed: ") + describeException(std::current_exception())
                   + QStringLiteral("\n"));
        if (self)
            m_notifierReady = false;
        co_return false;
    }
    if (requestPermission) {
        bool granted = false;
        try {
            const std::optional<bool> answer = co_await notifier->requestPermission();
            // A notifier that gives no answer counts as granted. Only an explicit false or an
            // exception stores notif_accepted as false.
            granted = answer.value_or(true);
        } catch (...) {
            logWarning(QStringLiteral("Notification permission request failed: ")
                       + describeException(std::current_exception()));
            granted = false;
        }
        co_await localStoreWrite(QStringLiteral("notif_accepted"), granted);
        // The notifier was initialised, so the answer stays true, but the connection below needs a
        // living object.
        if (!self)
            co_return true;
    }
    listenToNotifierActions();
    co_return true;
}

void LocalNotificationService::listenToNotifierActions()
{
    // The flag keeps this to one connection; a second would log each action twice. When no
    // notifier is registered the flag stays unset, so a later call can still connect.
    if (m_actionsListened || !locator().isRegistered<DesktopNotifier>())
        return;
    m_actionsListened = true;
    std::shared_ptr<DesktopNotifier> notifier = locator().getShared<DesktopNotifier>();
    // Taps on these route nothing on this platform: cloud push taps come
    // through the push client.
    QObject::connect(notifier.get(), &DesktopNotifier::actionInvoked, this,
                     [](uint, const QString &actionKey, const QString &) {
                         try {
                             debugLog(QStringLiteral("🔔 notification action: ") + actionKey);
                         } catch (...) {
                             logWarning(QStringLiteral("Notification action stream error: ")
                                        + describeException(std::current_exception()));
                         }
                     });
}

// The nested try blocks keep failures apart: a failed token read still lets the listeners be set
// up, and a failure in the push part is logged without reaching the caller.
QCoro::Task<> LocalNotificationService::initialize()
{
    QPointer<LocalNotificationService> self(this);
    try {
        // The result is dropped on purpose of flow: push messages are set up even when the
        // notifier is not ready.
        co_await ensureNotifierReady(true);
        if (!self)
            co_return;
        try {
            CloudPushClient *client = cloudPushClient();
            if (client) {
                co_await client->setForegroundPresentationOptions(true, true, true);
                client->setAutoInitEnabled(true);
                try {
                    const std::optional<QString> token = co_await client->getToken();
                    // An empty token is not written, so it cannot replace a stored one. The write
                    // is detached, so the listeners below do not wait for storage.
                    if (token && !token->isEmpty())
                        startDetached(localStoreWrite(QStringLiteral("user_noti"), *token));
                } catch (...) {
                    logWarning(QStringLiteral("FCM getToken during init failed: ")
                               + describeException(std::current_exception()));
                }
            }
            // Outside the client check, so it is reached with a null client and after a failed
            // token read too.
            if (auto *cloud = locator().find<CloudPushSetup>())
                cloud->listenToTokenRefresh(false);
            if (!self)
                co_return;
            co_await setupInteractedMessage();
        } catch (...) {
            logWarning(QStringLiteral("FCM listener setup failed: ") + describeException(std::current_exception())
                       + QStringLiteral("\n"));
        }
    } catch (...) {
        logWarning(QStringLiteral("LocalNotificationService.initialize failed: ")
                   + describeException(std::current_exception()) + QStringLiteral("\n"));
    }
}

QCoro::Task<> LocalNotificationService::setupInteractedMessage()
{
    QPointer<LocalNotificationService> self(this);
    try {
        CloudPushClient *client = cloudPushClient();
        if (!client)
            co_return;
        const std::optional<CloudPushMessage> initial = co_await client->getInitialMessage();
        if (!self)
            co_return;
        // The launch message is handled to its end before messageOpened is connected, so this
        // connection cannot start a second _handleMessage while the first is still running.
        if (initial)
            co_await _handleMessage(*initial);
        // Tested after the awaits, with no suspension before the flag is set. Of two overlapping
        // calls, the first to arrive connects and the other returns; two connections would handle
        // each opened message twice.
        if (!self || m_openedListened)
            co_return;
        m_openedListened = true;
        QObject::connect(client, &CloudPushClient::messageOpened, this, [this](const CloudPushMessage &message) {
            // A signal handler cannot await, so the work is detached. _handleMessage takes the
            // message by value, which gives the coroutine its own copy once the signal's reference
            // is gone.
            startDetached(_handleMessage(message), QStringLiteral("opened push message"));
        });
    } catch (...) {
        logWarning(QStringLiteral("setupInteractedMessage failed: ") + describeException(std::current_exception()));
    }
}

QCoro::Task<> LocalNotificationService::_handleMessage(CloudPushMessage message)
{
    // Such a broadcast is dropped before its action is kept or its opening reported.
    if (CloudPushSetup::isPublicBroadcastForSignedInUser(message))
        co_return;
    // Has to finish before has_notif is read below, since that read looks for a pending action.
    if (auto *cloud = locator().find<CloudPushSetup>())
        co_await cloud->storePendingPushAction(message);
    if (auto *tracking = locator().find<NotificationTrackingService>())
        co_await tracking->trackOpened(deliveryIdOf(message));
    if (!localStoreFlag(QStringLiteral("has_notif")))
        co_return;
    // The action is read before its removal is started. Clearing the flag keeps the next opened
    // message from consuming the same action again, and routing does not wait for either write.
    const QVariant stored = localStoreRead(QStringLiteral("notif_data"));
    startDetached(localStoreWrite(QStringLiteral("has_notif"), false));
    startDetached(localStoreRemove(QStringLiteral("notif_data")));
    // Only a map can be routed. Any other stored value, or none, ends here with the pending entry
    // already being cleared.
    if (stored.typeId() != QMetaType::QVariantMap)
        co_return;
    const QVariantMap action = stored.toMap();
    const QString type = action.value(QStringLiteral("type")).toString();
    // "news" reloads the list and stops. "support_reply" refreshes the chat and still goes on to
    // routing, as does an action without a type.
    if (type == QLatin1String("news")) {
        if (auto *news = locator().find<NewsListReload>())
            news->reload();
        co_return;
    }
    if (type == QLatin1String("support_message") || type == QLatin1String("support_reply")) {
        if (auto *support = locator().find<SupportChatRefresh>())
            support->refreshAgain();
    }
    if (NotificationActionRouting *routing = findSeam<NotificationActionRouting>())
        co_await routing->handleAction(action);
    else
        debugLog(QStringLiteral("ℹ️ notification action not routed: ") + type);
}

// --- NotificationBootstrapService -----------------------------------------

QCoro::Task<> NotificationBootstrapService::init()
{
    if (m_started)
        co_return;
    // Set before the first await, so a second call made meanwhile returns at once without waiting
    // for the first. It stays set after a failure, so this object does not retry.
    m_started = true;
    try {
        if (auto *local = locator().find<LocalNotificationService>())
            co_await local->initialize();
    } catch (...) {
        logWarning(QStringLiteral("NotificationBootstrap init failed: ") + describeException(std::current_exception())
                   + QStringLiteral("\n"));
    }
    // A try block of its own lets the token bootstrap run even when the local part has failed.
    try {
        if (auto *cloud = locator().find<CloudPushSetup>())
            co_await cloud->bootstrapFcmToken();
    } catch (...) {
        logWarning(QStringLiteral("NotificationBootstrap FCM failed: ") + describeException(std::current_exception())
                   + QStringLiteral("\n"));
    }
}

void NotificationBootstrapService::start() { startDetached(init(), QStringLiteral("notification bootstrap")); }

// --- RegisteredPushSignOut ------------------------------------------------

QCoro::Task<> RegisteredPushSignOut::unregisterPushToken()
{
    if (auto *tokens = locator().find<NotificationTokenService>())
        co_await tokens->unregisterPushToken();
}

void RegisteredPushSignOut::stopPeriodicRefresh()
{
    if (auto *push = locator().find<PushChannelsService>())
        push->stopPeriodicRefresh();
}

// Reaches the same MqttNotificationService::stop as RegisteredMqttSwitch, through the sign-out
// interface.
QCoro::Task<> RegisteredPushSignOut::stopMqtt()
{
    if (auto *mqtt = locator().find<MqttNotificationService>())
        co_await mqtt->stop();
}

// --- the row --------------------------------------------------------------

void registerPushRow(ServiceRegistry &registry)
{
    // A notifier or push client registered earlier is kept; the other services of this row are put
    // without such a check.
    if (!registry.isRegistered<DesktopNotifier>())
        registry.putLazy<DesktopNotifier>([] { return DesktopNotifier::onSessionBus(); });
    if (!registry.isRegistered<CloudPushClient>())
        registry.put<CloudPushClient>(std::make_shared<DesktopCloudPushStandIn>());
    registry.put<NotificationTrackingService>(std::make_shared<NotificationTrackingService>());
    registry.put<NotificationTokenService>(std::make_shared<NotificationTokenService>());
    registry.put<CloudPushSetup>(std::make_shared<CloudPushSetup>());
    registry.put<MqttNotificationService>(std::make_shared<MqttNotificationService>());
    registry.put<PushChannelsService>(std::make_shared<PushChannelsService>());
    registry.put<MqttLifecycleCoordinator>(std::make_shared<MqttLifecycleCoordinator>());
    // One instance under two types, so callers of either share the readiness and listener flags.
    // Separate instances would each ask for permission and connect their own listeners.
    auto local = std::make_shared<LocalNotificationService>();
    registry.put<LocalNotificationService>(local);
    registry.put<NotifierReadiness>(local);
    registry.put<NotificationBootstrap>(std::make_shared<NotificationBootstrapService>());
    registry.put<PushChannelRefresh>(std::make_shared<RegisteredPushRefresh>());
    registry.put<NotificationTokenSync>(std::make_shared<RegisteredTokenSync>());
    registry.put<PushSignOut>(std::make_shared<RegisteredPushSignOut>());
    registry.put<NotificationActionRouting>(std::make_shared<LinkActionRouting>());
    registry.put<MqttChannelSwitch>(std::make_shared<RegisteredMqttSwitch>());
    // The cloud push client's handler for background messages (the desktop
    // stand-in never calls it).
    if (CloudPushClient *client = cloudPushClient()) {
        // The lambda captures nothing and finds the service when called. Captures of a coroutine
        // lambda live in the closure, not in the coroutine frame, so they could be gone after a
        // suspension.
        client->setBackgroundHandler([](CloudPushMessage message) -> QCoro::Task<> {
            if (auto *cloud = locator().find<CloudPushSetup>())
                co_await cloud->firebaseMessagingBackgroundHandler(message);
        });
    }
}
