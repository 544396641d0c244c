#pragma once

#include "app/core/services/splash_bootstrap_service.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

#include <QQuickItem>

// The answer of the mandatory update check at start.
struct StartupUpdateGate
{
    bool blockHome = false;
    // The update record the blocking dialog shows; invalid when none.
    QVariant update;
};

// What the splash sequence calls in other parts of the app. The steps whose
// part exists are set by default; the others are installed by their parts
// and, while missing, skipped the way the sequence skips a failing step.
struct SplashHooks
{
    SplashHooks();

    // Finding and applying the API base.
    std::function<QCoro::Task<bool>(bool isFirstLaunch, SplashBootstrapService::Progress)> resolve;
    std::function<QCoro::Task<>()> applyActiveApiBase;
    std::function<QCoro::Task<>(bool refreshBoundContent)> applyAppChannel;
    std::function<QCoro::Task<>()> ensureUserAuthorized;

    // v2 session: true live, false expired, nothing when none is stored.
    std::function<QCoro::Task<std::optional<bool>>()> restoreSession;   // V2AuthService.restoreSession
    std::function<bool()> hasSession;                                    // V2Session.hasSession
    std::function<void()> refreshPushChannels;                           // PushChannelsService.refreshForUser

    std::function<void()> initAds;                                       // MobileAdsService
    std::function<QCoro::Task<StartupUpdateGate>()> updateStartupGate;   // AppUpdateService.startupGate
    std::function<QCoro::Task<bool>(QVariant update)> showForceUpdateDialog;
    std::function<QCoro::Task<bool>()> updateNotificationToken;          // NotificationTokenService

    // The first-screen decision of a signed-in v2 user.
    std::function<QCoro::Task<>()> ensureStoreAccessResolved;
    std::function<QCoro::Task<bool>()> profileSetupNeedsSetup;           // ProfileSetupGuard.needsSetup
    std::function<QCoro::Task<>()> profileSetupResume;                   // ProfileSetupGuard.resume
    std::function<QCoro::Task<>()> pullMatureContent;                    // MatureContentSyncService.pullFromServer
    std::function<bool()> matureContentNeedsOnboarding;                  // MatureContentNavigation.needsOnboarding
    std::function<void()> openMatureContentOnboarding;                   // replaces the stack
    std::function<void()> openProfileChoose;                             // replaces the stack
    std::function<QCoro::Task<QVariantList>()> fetchProfiles;            // each {"id", "isLocked", ...}
    std::function<QCoro::Task<>()> clearProfilePin;                      // V2Session.clearProfilePin
    std::function<void(QVariantMap profile)> openProfilePin;             // replaces the stack
    // The road to home through the store access gate.
    std::function<void(bool replaceAll)> goHome;

    static SplashHooks &instance();
};

// The environment key SKIP_FORCE_UPDATE_CHECK is "true" in any letter case,
// or "1".
bool skipForceUpdateCheck();

// The first screen's controller: shows the start-up status and the version,
// finds and applies an API base, restores the session and decides where the
// user lands. It lives as long as its view.
class SplashScreenController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString statusText READ statusText NOTIFY statusTextChanged)
    Q_PROPERTY(QString versionLabel READ versionLabel NOTIFY versionLabelChanged)

public:
    explicit SplashScreenController(QObject *parent = nullptr);

    QString statusText() const { return m_statusText; }
    QString versionLabel() const { return m_versionLabel; }

    // The view's initial set-up: reads the version, starts the loading
    // sequence and asks the host for its desktop frame now, after 80 ms and
    // after 200 ms. None of them is awaited.
    Q_INVOKABLE void start();
    // Removes the host's native splash after the next frame of the window
    // that shows `item` (at once without an item). Once the window is known
    // the removal runs even when this screen is gone by then.
    Q_INVOKABLE void removeNativeSplashAfterFirstFrame(QQuickItem *item);

    // Caps of the sequence, in milliseconds of Clock time.
    static constexpr qint64 startupCapMs = 45000;
    static constexpr qint64 resolutionCapMs = 20000;
    static constexpr qint64 minimumDisplayMs = 350;
    static constexpr qint64 profileSetupCapMs = 8000;
    static constexpr qint64 matureContentPullCapMs = 6000;

Q_SIGNALS:
    void statusTextChanged();
    void versionLabelChanged();

private:
    friend class TestSplashScreen;

    void _loadVersion();
    QCoro::Task<> _runLoadingSequence();
    QCoro::Task<std::optional<bool>> _bootstrapV2Session();
    QCoro::Task<bool> _runMandatoryUpdateGate();
    QCoro::Task<> _navigateNext();
    static QCoro::Task<> _verifyActiveProfile();
    static void _syncNotificationToken();
    bool _initAds();
    static QCoro::Task<> _applyDesktopFrames();

    void setStatus(const QString &text);
    // "isNotFirestTime" is true or absent: onboarding is not finished.
    static bool isFirstLaunch();

    QString m_statusText;
    QString m_versionLabel;
    bool m_started = false;
};
