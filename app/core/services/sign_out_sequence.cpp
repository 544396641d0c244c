/*
 * Signs the user out in a fixed order: push and MQTT, the v2 session, the store, and last the
 * route. Each step has its own try block, so one failure cannot skip the next step.
 */
#include "app/core/services/sign_out_sequence.h"

#include "app/core/api/v2_session.h"
#include "app/core/routes/app_routes.h"
#include "app/core/services/seams_notifications.h"
#include "platform/debug_log.h"
#include "platform/key_value_store.h"
#include "toolkit/async.h"
#include "toolkit/router.h"
#include "toolkit/service_registry.h"

namespace {
// Call it only from a catch block: it reads the exception being handled.
void logSignOutFailure(const char *step)
{
    // The exception's text only: the steps' errors carry no token.
    logWarning(QStringLiteral("[SignOut] %1 failed, signing out goes on: %2")
                   .arg(QLatin1String(step), describeException(std::current_exception())));
}
} // namespace

QCoro::Task<> eraseLocalStorage()
{
    KeyValueStore &store = KeyValueStore::instance();
    // Empties the store in memory; flushed() then waits for the disk.
    store.clear();
    if (!co_await store.flushed())
        logWarning(QStringLiteral("[SignOut] the emptied store did not reach the disk; it is empty in memory"));
}

QCoro::Task<> signOutAndRestart()
{
    if (PushSignOut *push = findSeam<PushSignOut>()) {
        try {
            co_await push->unregisterPushToken();
        } catch (...) {
            logSignOutFailure("push token detach");
        }
        try {
            push->stopPeriodicRefresh();
        } catch (...) {
            logSignOutFailure("push channel refresh stop");
        }
        try {
            co_await push->stopMqtt();
        } catch (...) {
            logSignOutFailure("MQTT stop");
        }
    }
    try {
        if (V2Session *session = locator().find<V2Session>())
            co_await session->clear();
    } catch (...) {
        logSignOutFailure("session clear");
    }
    try {
        // Comes after the session clear, so anything that step writes to the store is erased as
        // well.
        co_await eraseLocalStorage();
    } catch (...) {
        logSignOutFailure("store erase");
    }
    // Last, so the start-up path begins with the steps above already over.
    Router::instance().offAll(AppRoutes::splash);
}
