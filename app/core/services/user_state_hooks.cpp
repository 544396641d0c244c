/*
 * Sends three session requests through replaceable functions held in one shared object. Each call
 * method runs the installed function if there is one, and otherwise a default built on the store,
 * the clock or the log.
 */
#include "app/core/services/user_state_hooks.h"
#include "app/core/services/local_store.h"

#include "platform/clock.h"
#include "platform/debug_log.h"
#include "platform/key_value_store.h"

namespace {
bool storedSession()
{
    const auto &store = KeyValueStore::instance();
    // Tested first, so a refresh token left in the store does not count as a session once the
    // login flag is off.
    if (!isBooleanTrue(store.read(QStringLiteral("logined"))))
        return false;
    if (isBooleanTrue(store.read(QStringLiteral("v2_session_present"))))
        return true;
    const QVariant refresh = store.read(QStringLiteral("v2_refresh_token"));
    return refresh.isValid() && !refresh.toString().isEmpty();
}
} // namespace

UserStateHooks &UserStateHooks::instance()
{
    // Built on first use and shared from then on.
    static UserStateHooks hooks;
    return hooks;
}

void UserStateHooks::reset()
{
    hasSession = {};
    generatedDeviceId = {};
    resumeProfileSetup = {};
}

bool UserStateHooks::callHasSession() const
{
    return hasSession ? hasSession() : storedSession();
}

QString UserStateHooks::callGeneratedDeviceId() const
{
    if (generatedDeviceId)
        return generatedDeviceId();
    return QStringLiteral("lunaveo-") + QString::number(Clock::instance().nowMs());
}

void UserStateHooks::callResumeProfileSetup() const
{
    if (resumeProfileSetup)
        resumeProfileSetup();
    else
        logWarning(QStringLiteral("[Session] profile set-up flow is not available"));
}
