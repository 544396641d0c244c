#pragma once

#include "app/core/services/seams_session.h"
#include "app/core/models/sign_in_params.h"

#include <QString>
#include <QCoro/QCoroTask>

#include <optional>

class ServiceRegistry;

// The first-login profile set-up. A sign-in is finished only once the user has
// confirmed a name on the completion screen; until then the key-value store
// holds the pending sign-in, and the guard brings the user back to the
// screen after a restart or any later check.
//
// One instance lives in the registry, under its own type and as the seams
// ProfileSetupResume, PendingSignInMark and DemoPhoneMark. It holds only the
// flag of a running resume.
class ProfileSetupGuard : public ProfileSetupResume, public PendingSignInMark, public DemoPhoneMark
{
public:
    // The route name of the completion screen, shown directly.
    static inline const QString signInProfileScreen = QStringLiteral("SignInProfileScreen");

    // Stored keys.
    static inline const QString setupCompletedKey = QStringLiteral("profile_setup_completed");
    static inline const QString pendingIdentityKey = QStringLiteral("pending_sign_in_identity");
    static inline const QString pendingMethodKey = QStringLiteral("pending_sign_in_method");
    static inline const QString pendingDisplayNameKey = QStringLiteral("pending_sign_in_display_name");
    static inline const QString pendingUseGoogleKey = QStringLiteral("pending_sign_in_use_google");
    static inline const QString pendingUseAppleKey = QStringLiteral("pending_sign_in_use_apple");

    // Records an unfinished set-up: completed false, then the pending
    // identity (trimmed), method, display name (trimmed, empty when absent),
    // the Google flag and the Apple flag false, in this order.
    QCoro::Task<> markPendingSignIn(QString identity, QString method, std::optional<QString> displayName,
                                    bool useGoogle) override;
    // Completed true; the five pending keys removed.
    static QCoro::Task<> complete();

    // Whether the signed-in user still has to complete the profile. With the
    // v2 switch on and no name stored, the server's profile decides; a failure
    // there counts as finished, so an unreachable server never traps the
    // user on the screen.
    QCoro::Task<bool> needsSetup() override;
    // The completion screen again with the pending sign-in, or, when none is
    // left, back to sign-in (unless a v2 session stands). One at a time:
    // a call while one runs returns at once.
    QCoro::Task<> resume() override;
    bool isResuming() const { return m_resuming; }

    // The screen's arguments rebuilt from the pending keys; nothing when the
    // identity (pending, else "user_auth", else "v2_user_id") is blank.
    static std::optional<SignInParams> pendingSignInParams();
    // "user_profile" is a non-empty map whose "fullName", else "full_name",
    // else "name" (the first key present) is non-blank text.
    static bool hasStoredProfileName();
    // "profile_setup_completed" is the boolean true.
    static bool isSetupCompleted();

    // Sets "is_robot_user" for the demo phone number.
    QCoro::Task<> markRobotUserForDemoPhone(QString phone) override;

private:
    // The server's profile carries a real name (stored and completed), or
    // the check failed; false when the profile is missing or unnamed.
    static QCoro::Task<bool> serverSetupFinished();

    bool m_resuming = false;
};

// Registers the guard under its type and its three seams.
void registerProfileSetupGuard(ServiceRegistry &registry);
