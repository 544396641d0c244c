#pragma once

#include <QString>

#include <functional>

// What the user-state readers need from the session and the sign-in flow.
// The v2 session installs `hasSession` and `generatedDeviceId`; the sign-in
// feature installs `resumeProfileSetup`. Until then the defaults below apply.
struct UserStateHooks
{
    // Whether a v2 session exists. Default: "logined" is true and either
    // "v2_session_present" is true or "v2_refresh_token" holds text.
    std::function<bool()> hasSession;
    // A new device id for a session that has none. Default: "lunaveo-" and
    // the current time in milliseconds.
    std::function<QString()> generatedDeviceId;
    // Starts the profile set-up flow without waiting for it. Default: logs
    // that the flow is not available.
    std::function<void()> resumeProfileSetup;

    static UserStateHooks &instance();
    // Puts the defaults back (tests).
    void reset();

    bool callHasSession() const;
    QString callGeneratedDeviceId() const;
    void callResumeProfileSetup() const;
};
