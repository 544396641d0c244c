/*
 * Runs the push set-up for a signed-in user or a guest, each behind its own in-flight flag. A user
 * sync prepares the cloud token, tries to register it, then starts the MQTT listener; the periodic
 * loop repeats the sync once the last success has aged. The flags and times sit in a shared block
 * that each coroutine holds itself, so one still waiting can finish after the service is gone.
 */
#include "app/core/services/push_channels_service.h"

#include "app/core/config/api_mode.h"
#include "app/core/services/cloud_push_setup.h"
#include "app/core/services/local_store.h"
#include "app/core/services/mqtt_notification_service.h"
#include "app/core/services/notification_token_service.h"
#include "app/core/services/user_info_service.h"
#include "platform/clock.h"
#include "platform/debug_log.h"
#include "toolkit/async.h"
#include "toolkit/service_registry.h"

namespace {
bool cloudPushUnavailable()
{
    CloudPushClient *client = cloudPushClient();
    return !client || !client->isAvailable();
}
} // namespace

PushChannelsService::PushChannelsService() : m_state(std::make_shared<State>()) {}

PushChannelsService::~PushChannelsService()
{
    // A timer still waiting ends at its next tick.
    m_state->periodicGeneration = 0;
}

QCoro::Task<> PushChannelsService::sync() { return runSync(m_state); }

QCoro::Task<> PushChannelsService::runSync(std::shared_ptr<State> state)
{
    if (state->syncInFlight)
        co_return;
    state->syncInFlight = true;
    try {
        if (auto *cloud = locator().find<CloudPushSetup>()) {
            co_await cloud->bootstrapFcmToken();
            co_await cloud->ensurePublicTopicUnsubscribed();
            co_await cloud->ensureManualBroadcastSubscribed();
        }
        // Without a cloud push service and without a stored token no attempt
        // can register anything: straight on to the listener.
        const bool noTokenCanCome =
            cloudPushUnavailable() && localStoreAsText(QStringLiteral("user_noti")).isEmpty();
        if (!noTokenCanCome) {
            // The pauses add up to 76 seconds (0 + 3 + 8 + 20 + 45), besides the time of the
            // calls. Running out of attempts is no error: the listener below still starts.
            for (const qint64 delay : attemptDelaysMs) {
                if (delay > 0)
                    co_await Clock::instance().delay(delay);
                // Asked again after each pause, since the user may sign out meanwhile; the
                // listener is then not started either.
                if (!UserInfoService::isLoggedIn()) {
                    state->syncInFlight = false;
                    co_return;
                }
                // A token not stored yet uses up this attempt; the next one looks again after its
                // pause.
                if (localStoreAsText(QStringLiteral("user_noti")).isEmpty())
                    continue;
                auto *tokens = locator().find<NotificationTokenService>();
                if (tokens && co_await tokens->updateNotificationToken()) {
                    state->lastSuccess = Clock::instance().now();
                    break;
                }
            }
        } else if (!UserInfoService::isLoggedIn()) {
            state->syncInFlight = false;
            co_return;
        }
        if (auto *mqtt = locator().find<MqttNotificationService>())
            startDetached(mqtt->start(), QStringLiteral("MQTT start"));
    } catch (...) {
        // Without this reset a failed sync would make every later one return at once.
        state->syncInFlight = false;
        throw;
    }
    state->syncInFlight = false;
}

void PushChannelsService::refreshForUser()
{
    if (!useV2Api() || !UserInfoService::isLoggedIn())
        return;
    startDetached(sync(), QStringLiteral("push channel sync"));
    startPeriodicRefresh();
}

void PushChannelsService::refreshForGuest()
{
    if (!useV2Api() || UserInfoService::isLoggedIn())
        return;
    startDetached(ensureGuestPublicPush(), QStringLiteral("guest push"));
}

QCoro::Task<> PushChannelsService::ensureGuestPublicPush()
{
    // The local copy keeps the state alive across the awaits below.
    std::shared_ptr<State> state = m_state;
    if (state->guestInFlight)
        co_return;
    state->guestInFlight = true;
    try {
        auto *cloud = locator().find<CloudPushSetup>();
        if (cloud)
            co_await cloud->bootstrapFcmToken();
        if (auto *tokens = locator().find<NotificationTokenService>())
            co_await tokens->registerGuestInstall();
        if (cloud) {
            co_await cloud->ensurePublicTopicUnsubscribed();
            co_await cloud->ensureManualBroadcastSubscribed();
        }
    } catch (...) {
        // A failure skips the remaining steps and ends here, so the caller sees a normal finish.
        logWarning(QStringLiteral("ensureGuestPublicPush failed: ") + describeException(std::current_exception()));
    }
    state->guestInFlight = false;
}

void PushChannelsService::startPeriodicRefresh()
{
    if (m_state->periodicGeneration != 0)
        return;
    // A new number for each start tells loops apart: after start (1), stop (0) and start (2), the
    // first loop wakes, finds 2 instead of 1 and ends.
    m_state->periodicGeneration = ++m_state->lastGeneration;
    runPeriodic(m_state, m_state->periodicGeneration);
}

void PushChannelsService::stopPeriodicRefresh() { m_state->periodicGeneration = 0; }

QCoro::Task<> PushChannelsService::runPeriodic(std::shared_ptr<State> state, quint64 generation)
{
    for (;;) {
        co_await Clock::instance().delay(periodMs);
        if (state->periodicGeneration != generation)
            co_return;
        if (!UserInfoService::isLoggedIn())
            continue;
        // With a 30-minute period and a 25-minute limit, a success 20 minutes old skips this tick,
        // while one 26 minutes old starts a sync. No success yet counts as stale.
        const bool fresh = state->lastSuccess && state->lastSuccess->msecsTo(Clock::instance().now()) < freshSuccessMs;
        if (!fresh)
            startDetached(runSync(state), QStringLiteral("push channel sync"));
    }
}
