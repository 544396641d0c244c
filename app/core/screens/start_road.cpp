/*
 * Carries the user from a found API base to the first real page, for both the splash and the
 * domain addressing screen. applyFoundBase moves the app to the base and restores the session or
 * authorises the device; when it answers true the caller goes on to finish, which runs the update
 * gate and then _navigateNext. A StartRoad is passed by value, so each coroutine owns its copy of
 * the screen reference and status callback. The screen can close during an await, so mounted() is
 * tested before the road navigates further. Optional services are looked up when needed, and a
 * missing one usually just drops its step.
 */
#include "app/core/screens/start_road.h"

#include "app/core/api/lunaveo_api_client.h"
#include "app/core/routes/app_routes.h"
#include "app/core/services/app_update_service.h"
#include "app/core/services/local_store.h"
#include "app/core/services/seams_notifications.h"
#include "app/core/services/seams_server.h"
#include "app/core/services/seams_session.h"
#include "app/core/services/seams_startup.h"
#include "app/core/services/stored_keys.h"
#include "platform/debug_log.h"
#include "toolkit/async.h"
#include "toolkit/router.h"

namespace {
const QString detectingRegion = QStringLiteral("در حال تشخیص منطقه…");
const QString checkingVersion = QStringLiteral("در حال بررسی نسخه برنامه...");

void openProfileChoose() { Router::instance().offAll(AppRoutes::profileChoose); }
} // namespace

void goHomeThroughGate(bool replaceAll)
{
    // An installed gate takes over the whole navigation, including the choice between replacing
    // the stack and the current page.
    if (StoreAccessGate *gate = findSeam<StoreAccessGate>()) {
        gate->goHome(replaceAll);
        return;
    }
    if (replaceAll)
        Router::instance().offAll(AppRoutes::home);
    else
        Router::instance().off(AppRoutes::home);
}

StartRoad::StartRoad(QObject *screen, std::function<void(const QString &)> status)
    : m_screen(screen), m_status(std::move(status))
{
}

void StartRoad::status(const QString &text) const
{
    if (mounted() && m_status)
        m_status(text);
}

// False tells the caller to stop, because the screen is gone or the login page has been opened.
// Errors from applying the base are not caught here; both callers treat them as a failed attempt.
QCoro::Task<bool> StartRoad::applyFoundBase(StartRoad road)
{
    ApiBaseBootstrap *bases = findSeam<ApiBaseBootstrap>();
    if (!bases)
        throw std::runtime_error("no API base resolution installed");
    // The base is applied first, so that the session restore or device authorisation below runs
    // after the switch.
    co_await bases->applyActiveApiBase();
    co_await bases->applyAppChannel(false);
    if (!road.mounted())
        co_return false;
    if (useV2Api()) {
        const std::optional<bool> session = co_await _bootstrapV2Session(road);
        if (!road.mounted())
            co_return false;
        // Only an explicit false leads to login. No value means the session state is unknown, and
        // the road goes on as it does for true.
        if (session.has_value() && !*session) {
            Router::instance().offAll(AppRoutes::loginScreen);
            co_return false;
        }
    } else {
        road.status(detectingRegion);
        if (auto *authorization = findSeam<LegacyDeviceAuthorization>())
            co_await authorization->ensureUserAuthorized();
        if (!road.mounted())
            co_return false;
    }
    co_return true;
}

QCoro::Task<> StartRoad::finish(StartRoad road, bool firstLaunch, Replace onboarding)
{
    if (!road.mounted())
        co_return;
    if (useV2Api() && !skipForceUpdateCheck()) {
        const bool blocked = co_await _runMandatoryUpdateGate(road);
        // When blocked, no page is opened, so the user does not get past the update dialog.
        if (!road.mounted() || blocked)
            co_return;
    }
    co_await _navigateNext(road, firstLaunch, onboarding);
}

// Answers true for a restored session, false for an expired one and no value when the service is
// missing or cannot tell.
QCoro::Task<std::optional<bool>> StartRoad::_bootstrapV2Session(StartRoad)
{
    try {
        SessionRestore *session = findSeam<SessionRestore>();
        if (!session)
            co_return std::nullopt;
        const std::optional<bool> restored = co_await session->restoreSession();
        if (!restored)
            co_return std::nullopt;
        if (*restored) {
            if (PushChannelRefresh *push = findSeam<PushChannelRefresh>())
                push->refreshForUser();
            logSuccess(QStringLiteral("v2 session ready after API bootstrap"));
            co_return true;
        }
        logWarning(QStringLiteral("v2 session expired — login required"));
        co_return false;
    } catch (...) {
        logWarning(QStringLiteral("v2 session bootstrap failed (non-fatal): ")
                   + describeException(std::current_exception()));
        // An error, such as a failed request, is not taken as an expired session, so it does not
        // send the user to login.
        co_return true;
    }
}

QCoro::Task<bool> StartRoad::_runMandatoryUpdateGate(StartRoad road)
{
    try {
        road.status(checkingVersion);
        UpdateGate *updates = findSeam<UpdateGate>();
        if (!updates)
            co_return false;
        const StartupUpdateGate gate = co_await updates->startupGate();
        if (!road.mounted())
            co_return false;
        // The dialog needs both the block flag and a valid update; a block without update details
        // lets the user through.
        if (gate.blockHome && gate.update.isValid())
            co_return co_await updates->showForceUpdateDialog(gate.update);
        co_return false;
    } catch (...) {
        logWarning(QStringLiteral("Mandatory update gate failed (fail-open): ")
                   + describeException(std::current_exception()));
        co_return false;
    }
}

// Picks exactly one destination by testing the conditions in order and returning at the first that
// applies. An error that escapes a step ends at home if the screen is still there.
QCoro::Task<> StartRoad::_navigateNext(StartRoad road, bool firstLaunch, Replace onboarding)
{
    if (!road.mounted())
        co_return;
    _syncNotificationToken();
    try {
        // Onboarding not finished.
        if (firstLaunch) {
            // The addressing screen asks for the whole stack to be replaced, the splash only for
            // its own page.
            if (onboarding == Replace::stack)
                Router::instance().offAll(AppRoutes::onboard);
            else
                Router::instance().off(AppRoutes::onboard);
            co_return;
        }
        // A signed-in v2 user: the store gate, an unfinished profile set-up,
        // the mature-content preferences, then the profile.
        SessionRestore *session = findSeam<SessionRestore>();
        // Legacy mode, a missing session service and a v2 user without a session all skip this
        // block and go home.
        if (useV2Api() && session && session->hasSession()) {
            if (StoreAccessGate *gate = findSeam<StoreAccessGate>())
                co_await gate->ensureStoreAccessResolved();
            if (!road.mounted())
                co_return;

            bool needsSetup = false;
            ProfileSetupResume *setup = findSeam<ProfileSetupResume>();
            if (setup) {
                try {
                    needsSetup = co_await withTimeout(setup->needsSetup(), profileSetupCapMs);
                } catch (const TimeoutException &) {
                    needsSetup = false;
                }
            }
            if (!road.mounted())
                co_return;
            if (needsSetup) {
                // The set-up takes over from here, so nothing else may navigate afterwards.
                co_await setup->resume();
                co_return;
            }

            MatureContentPull *mature = findSeam<MatureContentPull>();
            if (mature) {
                try {
                    // The pull is best effort: after a time-out or error, needsOnboarding below is
                    // still asked.
                    co_await withTimeout(mature->pullFromServer(), matureContentPullCapMs);
                } catch (...) {
                }
            }
            if (!road.mounted())
                co_return;

            const QString profileId = localStoreAsText(StoredKeys::v2ProfileId);
            if (profileId.isEmpty()) {
                openProfileChoose();
                co_return;
            }
            if (mature && mature->needsOnboarding()) {
                mature->openOnboarding();
                co_return;
            }
            // The profile is checked before home opens, so a locked or
            // vanished profile never shows home first.
            const ProfileVerdict verdict = co_await _verifyActiveProfile(road);
            // Every verdict other than home means that a page was already opened or the screen is
            // gone; navigating again would replace that page.
            if (verdict == ProfileVerdict::home)
                goHomeThroughGate(false);
            co_return;
        }
        goHomeThroughGate(false);
    } catch (...) {
        logWarning(QStringLiteral("Navigation error: ") + describeException(std::current_exception()));
        if (road.mounted())
            goHomeThroughGate(false);
    }
}

// Compares the stored profile id with the server's list and opens the page for each problem
// itself. Only the verdict home leaves the navigation to the caller.
QCoro::Task<StartRoad::ProfileVerdict> StartRoad::_verifyActiveProfile(StartRoad road)
{
    const QString profileId = localStoreAsText(StoredKeys::v2ProfileId);
    if (profileId.isEmpty()) {
        openProfileChoose();
        co_return ProfileVerdict::profileChoice;
    }
    // Without the profiles service there is nothing to check against.
    ProfileCheck *check = findSeam<ProfileCheck>();
    if (!check)
        co_return ProfileVerdict::home;

    QVariantList profiles;
    bool failed = false;
    try {
        profiles = co_await withTimeout(check->fetchProfiles(), profileCheckCapMs);
    } catch (...) {
        logWarning(QStringLiteral("[Splash] profile check failed: ") + describeException(std::current_exception()));
        // The failure is only noted here, so that the mounted test runs before the profile choice
        // opens.
        failed = true;
    }
    if (!road.mounted())
        co_return ProfileVerdict::gone;
    if (failed) {
        openProfileChoose();
        co_return ProfileVerdict::profileChoice;
    }

    std::optional<QVariantMap> match;
    for (const QVariant &entry : std::as_const(profiles)) {
        const QVariantMap profile = entry.toMap();
        // Ids are compared as text, so a numeric 12 from the server matches a stored "12".
        if (profile.value(QStringLiteral("id")).toString() == profileId) {
            match = profile;
            break;
        }
    }
    if (!match) {
        openProfileChoose();
        co_return ProfileVerdict::profileChoice;
    }
    // Only the boolean true locks a profile.
    const QVariant locked = match->value(QStringLiteral("isLocked"));
    // The type is tested first because QVariant would also convert the number 1 or the text "true"
    // to true.
    if (locked.typeId() != QMetaType::Bool || !locked.toBool())
        co_return ProfileVerdict::home;

    if (SessionRestore *session = findSeam<SessionRestore>()) {
        try {
            // The old PIN token is cleared before the PIN page opens; a failure is logged and the
            // page still opens.
            co_await session->clearProfilePin();
        } catch (...) {
            logWarning(QStringLiteral("[Splash] clearing the PIN token failed: ")
                       + describeException(std::current_exception()));
        }
    }
    if (!road.mounted())
        co_return ProfileVerdict::gone;
    // The PIN page, or the profile choice while the app has none.
    if (ProfilePinPage *pin = findSeam<ProfilePinPage>()) {
        pin->open(*match);
        co_return ProfileVerdict::pinPage;
    }
    openProfileChoose();
    co_return ProfileVerdict::profileChoice;
}

void StartRoad::_syncNotificationToken()
{
    NotificationTokenSync *sync = findSeam<NotificationTokenSync>();
    if (!sync)
        return;
    // Nothing awaits this task, so it catches its own errors and does not delay navigation. The
    // service is a parameter because a capture would die with the temporary lambda.
    [](NotificationTokenSync *tokens) -> QCoro::Task<> {
        try {
            if (co_await tokens->updateToken())
                logSuccess(QStringLiteral("Notification token synced with server"));
        } catch (...) {
            logWarning(QStringLiteral("Failed to sync notification token: ")
                       + describeException(std::current_exception()));
        }
    }(sync);
}
