/*
 * Answers whether a v2 session exists, asking the registered presence service or else the
 * key-value store, and starts the profile set-up flow through its seam.
 */
#include "app/core/services/session_state.h"

#include "app/core/services/local_store.h"
#include "app/core/services/seams_session.h"
#include "platform/debug_log.h"
#include "platform/key_value_store.h"
#include "toolkit/async.h"
#include "app/core/services/stored_keys.h"

namespace {
bool storedSession()
{
    const auto &store = KeyValueStore::instance();
    // Required in both stored forms: a leftover refresh token alone does not count as a session.
    if (!isBooleanTrue(store.read(StoredKeys::logined)))
        return false;
    if (isBooleanTrue(store.read(StoredKeys::v2SessionPresent)))
        return true;
    const QVariant refresh = store.read(StoredKeys::v2RefreshToken);
    return refresh.isValid() && !refresh.toString().isEmpty();
}
} // namespace

bool hasV2Session()
{
    // A registered service decides alone; the stored flags are not consulted even when it says no.
    if (const SessionPresence *presence = locator().find<SessionPresence>())
        return presence->hasSession();
    return storedSession();
}

void resumeProfileSetupInBackground()
{
    if (ProfileSetupResume *resume = findSeam<ProfileSetupResume>()) {
        startDetached(resume->resume(), QStringLiteral("[Session] profile set-up"));
        return;
    }
    logWarning(QStringLiteral("[Session] profile set-up flow is not available"));
}
