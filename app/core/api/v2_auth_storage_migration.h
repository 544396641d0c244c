#pragma once

#include <QStringList>
#include <QCoro/QCoroTask>

// Runs once per start in v2 mode: removes the credentials an older, legacy
// sign-in left behind, and settles the login flags of a v2 session. Every
// completed run leaves the marker "auth_schema_version" = 2, and a store
// that carries the marker is never wiped, whatever its login flags say
// (device authorisation sets them for signed-out users too).
class V2AuthStorageMigration
{
public:
    // Never throws: failures are logged and start-up goes on.
    static QCoro::Task<> run();

    static QCoro::Task<> awaitKeyValueStore();
    // A v2 session is stored: ("v2_session_present" true or a
    // "v2_refresh_token") and a "v2_user_id".
    static bool hasV2Credentials();
    // No v2 credentials, no marker, and a trace of the legacy sign-in.
    static bool hasLegacyLoginState();
    static bool isAuthStorageMigrated();
    static QCoro::Task<> syncLoginFlags();
    static QCoro::Task<> wipeLegacyAuth();

    // The keys of the legacy sign-in, removed in this order.
    static const QStringList legacyAuthKeys;
    static constexpr int schemaVersion = 2;
};
