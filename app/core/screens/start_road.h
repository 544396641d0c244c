#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

// The road from a found API base to the first screen, the one the splash and
// the domain addressing screen both take: the clients move to the base, the
// session is restored (v2) or the device authorised (legacy), the mandatory
// update gate runs, and then the first screen is chosen.
//
// Every step runs for a screen and stops quietly, without navigating, once
// that screen is gone. The steps find the parts they call (UpdateGate,
// StoreAccessGate, ProfileSetupResume, MatureContentPull, ProfileCheck, ...)
// in the service registry and take the fail-open road when one is missing.
class StartRoad
{
public:
    // `screen` is the screen the road runs for; `status` shows a status line
    // on it (may be empty).
    StartRoad(QObject *screen, std::function<void(const QString &)> status);

    bool mounted() const { return !m_screen.isNull(); }

    // How the first screen replaces the one the road runs on.
    enum class Replace { current, stack };

    // Moves the clients to the base just found and re-applies the channel
    // headers, then restores the v2 session (an expired one opens the login
    // screen) or, in legacy mode, authorises the device. False when the road
    // ends here: the login screen opened, or the screen is gone. Throws when
    // the base cannot be applied.
    static QCoro::Task<bool> applyFoundBase(StartRoad road);

    // The mandatory update gate (v2 mode, unless SKIP_FORCE_UPDATE_CHECK),
    // then the first-screen decision. `firstLaunch`: onboarding is not
    // finished yet; its screen replaces the current route or the stack as
    // `onboarding` says.
    static QCoro::Task<> finish(StartRoad road, bool firstLaunch, Replace onboarding);

    // Steps of the road, for the screens and their tests.
    static QCoro::Task<std::optional<bool>> _bootstrapV2Session(StartRoad road);
    // True when the blocking update overlay keeps the user here.
    static QCoro::Task<bool> _runMandatoryUpdateGate(StartRoad road);
    static QCoro::Task<> _navigateNext(StartRoad road, bool firstLaunch, Replace onboarding);

    // What the check of the stored profile decided.
    enum class ProfileVerdict { home, profileChoice, pinPage, gone };
    // Checks the stored profile against the server, under its cap, before
    // home opens: a locked profile clears the PIN token and opens its PIN
    // page; a profile the server no longer lists, a failure or a time-out
    // opens the profile choice. Without a profile check in the app, home.
    static QCoro::Task<ProfileVerdict> _verifyActiveProfile(StartRoad road);
    static void _syncNotificationToken();

    static constexpr qint64 profileSetupCapMs = 8000;
    static constexpr qint64 matureContentPullCapMs = 6000;
    static constexpr qint64 profileCheckCapMs = 8000;

private:
    void status(const QString &text) const;

    QPointer<QObject> m_screen;
    std::function<void(const QString &)> m_status;
};

// Home, through the store access gate when the app has one.
void goHomeThroughGate(bool replaceAll);
