#include "app/core/screens/splash_screen_controller.h"

#include "toolkit/async.h"
#include "platform/clock.h"
#include "app/core/api/v2_auth_service.h"
#include "app/core/api/v2_session.h"
#include "app/core/config/api_base_url_resolver.h"
#include "app/core/routes/app_routes.h"
#include "app/core/services/api_failover_service.h"
#include "app/core/services/app_startup.h"
#include "app/core/services/host_window_channel.h"
#include "app/core/services/local_store.h"
#include "app/core/utils/persian_digits.h"
#include "app/core/utils/utils.h"
#include "platform/debug_log.h"
#include "platform/dotenv.h"
#include "platform/package_info.h"
#include "toolkit/router.h"

#include <QCoreApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

namespace SplashTexts {
const QString preparing = QStringLiteral("در حال آمادهسازی...");
const QString preparingApp = QStringLiteral("در حال آمادهسازی برنامه...");
const QString connectingToServer = QStringLiteral("در حال اتصال به سرور...");
const QString checkingConnection = QStringLiteral("در حال بررسی اتصال...");
const QString checkingDomain = QStringLiteral("در حال بررسی دامنه ");
const QString detectingRegion = QStringLiteral("در حال تشخیص منطقه…");
const QString checkingVersion = QStringLiteral("در حال بررسی نسخه برنامه...");
const QString versionPrefix = QStringLiteral("نسخه ");
const QString initialVersion = QStringLiteral("نسخه ۱.۰.۰");
}

SplashHooks::SplashHooks()
{
    resolve = [](bool isFirstLaunch, SplashBootstrapService::Progress progress) {
        return SplashBootstrapService::resolve(isFirstLaunch, std::move(progress));
    };
    applyActiveApiBase = [] { return ::applyActiveApiBase(); };
    applyAppChannel = [](bool refresh) { return ApiFailoverService::applyAppChannel(refresh); };
    ensureUserAuthorized = [] { return ::ensureUserAuthorized(); };
    restoreSession = [] { return V2AuthService::restoreSession(); };
    hasSession = [] { return V2Session::instance().hasSession(); };
    clearProfilePin = [] { return V2Session::instance().clearProfilePin(); };
    goHome = [](bool replaceAll) {
        if (replaceAll)
            Router::instance().offAll(AppRoutes::home);
        else
            Router::instance().off(AppRoutes::home);
    };
    openProfileChoose = [] { Router::instance().offAll(AppRoutes::profileChoose); };
}

SplashHooks &SplashHooks::instance()
{
    static SplashHooks hooks;
    return hooks;
}

bool skipForceUpdateCheck()
{
    return envSwitch(QStringLiteral("SKIP_FORCE_UPDATE_CHECK"));
}

SplashScreenController::SplashScreenController(QObject *parent)
    : QObject(parent), m_statusText(SplashTexts::preparing), m_versionLabel(SplashTexts::initialVersion)
{
}

void SplashScreenController::start()
{
    if (m_started)
        return;
    m_started = true;
    _loadVersion();
    startDetached(_runLoadingSequence(), QStringLiteral("[Splash] loading sequence"));
    startDetached(_applyDesktopFrames(), QStringLiteral("[Splash] desktop frame"));
}

namespace {
void removeNativeSplashAfterNextFrame(QQuickWindow *window)
{
    // Tied to the window, not to the screen: the removal happens even when
    // the splash has already been replaced.
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [] { startDetached(removeNativeSplash(), QStringLiteral("[Splash] native splash")); },
        Qt::SingleShotConnection);
    window->update();
}
} // namespace

void SplashScreenController::removeNativeSplashAfterFirstFrame(QQuickItem *item)
{
    if (!item) {
        QTimer::singleShot(0, QCoreApplication::instance(),
                           [] { startDetached(removeNativeSplash(), QStringLiteral("[Splash] native splash")); });
        return;
    }
    if (QQuickWindow *window = item->window()) {
        removeNativeSplashAfterNextFrame(window);
        return;
    }
    QObject::connect(
        item, &QQuickItem::windowChanged, item,
        [](QQuickWindow *window) {
            if (window)
                removeNativeSplashAfterNextFrame(window);
        },
        Qt::SingleShotConnection);
}

void SplashScreenController::setStatus(const QString &text)
{
    if (m_statusText == text)
        return;
    m_statusText = text;
    Q_EMIT statusTextChanged();
}

bool SplashScreenController::isFirstLaunch()
{
    const QVariant stored = localStoreRead(QStringLiteral("isNotFirestTime"));
    if (!stored.isValid() || stored.isNull())
        return true;
    if (stored.typeId() == QMetaType::Bool)
        return stored.toBool();
    return stored.toString().trimmed().toLower() == QLatin1String("true");
}

void SplashScreenController::_loadVersion()
{
    try {
        const QString version = PackageInfo::current().version.trimmed();
        if (version.isEmpty())
            throw std::runtime_error("no version in the package information");
        m_versionLabel = SplashTexts::versionPrefix + toPersianDigits(version);
        Q_EMIT versionLabelChanged();
    } catch (...) {
        debugLog(QStringLiteral("Error getting package info: ") + describeException(std::current_exception()));
    }
}

QCoro::Task<> SplashScreenController::_applyDesktopFrames()
{
    // Three requests, none waiting for the host's answer to the previous one.
    startDetached(applyMacOSDesktopFrame());
    co_await Clock::instance().delay(80);
    startDetached(applyMacOSDesktopFrame());
    co_await Clock::instance().delay(120);
    startDetached(applyMacOSDesktopFrame());
}

bool SplashScreenController::_initAds()
{
    auto &hooks = SplashHooks::instance();
    if (hooks.initAds) {
        try {
            hooks.initAds();
        } catch (...) {
            logWarning(QStringLiteral("[Splash] ads set-up failed: ") + describeException(std::current_exception()));
        }
    }
    return true;
}

namespace {
// The start-up body under its cap; neither a time-out nor a failure stops the
// splash.
QCoro::Task<> awaitStartup(qint64 capMs)
{
    try {
        co_await withTimeout(AppStartup::ensure(), capMs);
    } catch (const TimeoutException &) {
        logWarning(QStringLiteral("[Splash] AppStartup timed out — continuing"));
    } catch (...) {
        logWarning(QStringLiteral("[Splash] AppStartup failed — continuing: ")
                   + describeException(std::current_exception()));
    }
}

void replaceStackWithDomainAddressing(bool firstLaunch)
{
    Router::instance().offAll(AppRoutes::domainAddressing, QVariantMap{{QStringLiteral("isFirstLaunch"), firstLaunch}});
}
} // namespace

QCoro::Task<> SplashScreenController::_runLoadingSequence()
{
    QPointer<SplashScreenController> self(this);
    auto &hooks = SplashHooks::instance();
    const bool skipMode = skipDomainFailover();

    // 1.
    const qint64 startedAt = Clock::instance().nowMs();
    const SharedTask<> startup = SharedTask<>::start(awaitStartup(startupCapMs));
    // 2.
    _initAds();

    bool ok = false;
    try {
        // 3.
        setStatus(SplashTexts::preparingApp);
        // 4.
        co_await startup.wait();
        if (!self)
            co_return;
        // 5.
        const bool firstLaunch = isFirstLaunch();
        // 6.
        if (skipMode)
            setStatus(SplashTexts::connectingToServer);
        else
            setStatus(SplashTexts::checkingConnection);
        // 7.
        auto progress = [self, skipMode](int index, int) {
            if (self && !skipMode)
                self->setStatus(SplashTexts::checkingDomain + QString::number(index));
        };
        if (!hooks.resolve)
            throw std::runtime_error("no API base resolution installed");
        try {
            ok = co_await withTimeout(hooks.resolve(firstLaunch, progress), resolutionCapMs);
        } catch (const TimeoutException &) {
            logWarning(QStringLiteral("[Splash] bootstrap timed out — continuing"));
            ok = skipMode;
        }
        // 8.
        if (self && ok) {
            if (hooks.applyActiveApiBase)
                co_await hooks.applyActiveApiBase();
            if (hooks.applyAppChannel)
                co_await hooks.applyAppChannel(false);
            if (!self)
                co_return;
            if (useV2Api()) {
                const std::optional<bool> session = co_await _bootstrapV2Session();
                if (!self)
                    co_return;
                if (session.has_value() && !*session) {
                    Router::instance().offAll(AppRoutes::loginScreen);
                    co_return;
                }
            } else {
                setStatus(SplashTexts::detectingRegion);
                if (hooks.ensureUserAuthorized)
                    co_await hooks.ensureUserAuthorized();
            }
        }
    } catch (...) {
        logWarning(QStringLiteral("Error in loading sequence: ") + describeException(std::current_exception()));
        ok = false;
    }
    if (!self)
        co_return;

    // 9. The splash stays at least its minimum time, whatever happened above.
    const qint64 elapsed = Clock::instance().nowMs() - startedAt;
    if (elapsed < minimumDisplayMs)
        co_await Clock::instance().delay(minimumDisplayMs - elapsed);
    // 10.
    if (!self)
        co_return;

    // 11.
    if (!ok && !skipMode) {
        replaceStackWithDomainAddressing(isFirstLaunch());
        co_return;
    }

    // 12. A base that cannot be applied is treated like one that was not
    // found, so the splash never stays without a next screen.
    try {
        if (hooks.applyActiveApiBase)
            co_await hooks.applyActiveApiBase();
    } catch (...) {
        logWarning(QStringLiteral("[Splash] applying the API base failed: ")
                   + describeException(std::current_exception()));
        if (!self)
            co_return;
        if (!skipMode) {
            replaceStackWithDomainAddressing(isFirstLaunch());
            co_return;
        }
    }
    if (!self)
        co_return;

    // 13.
    if (ok && useV2Api() && !skipForceUpdateCheck()) {
        const bool blocked = co_await _runMandatoryUpdateGate();
        if (!self || blocked)
            co_return;
    }

    // 14.
    co_await _navigateNext();
}

QCoro::Task<std::optional<bool>> SplashScreenController::_bootstrapV2Session()
{
    auto &hooks = SplashHooks::instance();
    try {
        if (!hooks.restoreSession)
            co_return std::nullopt;
        const std::optional<bool> restored = co_await hooks.restoreSession();
        if (!restored)
            co_return std::nullopt;
        if (*restored) {
            if (hooks.refreshPushChannels)
                hooks.refreshPushChannels();
            logSuccess(QStringLiteral("v2 session ready after API bootstrap"));
            co_return true;
        }
        logWarning(QStringLiteral("v2 session expired — login required"));
        co_return false;
    } catch (...) {
        logWarning(QStringLiteral("v2 session bootstrap failed (non-fatal): ")
                   + describeException(std::current_exception()));
        co_return true;
    }
}

QCoro::Task<bool> SplashScreenController::_runMandatoryUpdateGate()
{
    QPointer<SplashScreenController> self(this);
    auto &hooks = SplashHooks::instance();
    try {
        setStatus(SplashTexts::checkingVersion);
        if (!hooks.updateStartupGate)
            co_return false;
        const StartupUpdateGate gate = co_await hooks.updateStartupGate();
        if (!self)
            co_return false;
        if (gate.blockHome && gate.update.isValid() && hooks.showForceUpdateDialog)
            co_return co_await hooks.showForceUpdateDialog(gate.update);
        co_return false;
    } catch (...) {
        logWarning(QStringLiteral("Mandatory update gate failed (fail-open): ")
                   + describeException(std::current_exception()));
        co_return false;
    }
}

QCoro::Task<> SplashScreenController::_navigateNext()
{
    QPointer<SplashScreenController> self(this);
    auto &hooks = SplashHooks::instance();
    if (!self)
        co_return;
    _syncNotificationToken();
    try {
        // 1. Onboarding not finished.
        if (isFirstLaunch()) {
            Router::instance().off(AppRoutes::onboard);
            co_return;
        }
        // 2. A signed-in v2 user.
        if (useV2Api() && hooks.hasSession && hooks.hasSession()) {
            if (hooks.ensureStoreAccessResolved)
                co_await hooks.ensureStoreAccessResolved();
            if (!self)
                co_return;

            bool needsSetup = false;
            if (hooks.profileSetupNeedsSetup) {
                try {
                    needsSetup = co_await withTimeout(hooks.profileSetupNeedsSetup(), profileSetupCapMs);
                } catch (const TimeoutException &) {
                    needsSetup = false;
                }
            }
            if (!self)
                co_return;
            if (needsSetup) {
                if (hooks.profileSetupResume)
                    co_await hooks.profileSetupResume();
                co_return;
            }

            if (hooks.pullMatureContent) {
                try {
                    co_await withTimeout(hooks.pullMatureContent(), matureContentPullCapMs);
                } catch (...) {
                }
            }
            if (!self)
                co_return;

            const QString profileId = localStoreRead(QStringLiteral("v2_profile_id")).toString();
            if (!profileId.isEmpty()) {
                if (hooks.matureContentNeedsOnboarding && hooks.matureContentNeedsOnboarding()
                    && hooks.openMatureContentOnboarding) {
                    hooks.openMatureContentOnboarding();
                    co_return;
                }
                if (hooks.goHome)
                    hooks.goHome(false);
                startDetached(_verifyActiveProfile(), QStringLiteral("[Splash] profile check"));
                co_return;
            }
            if (hooks.openProfileChoose)
                hooks.openProfileChoose();
            co_return;
        }
        // 3.
        if (hooks.goHome)
            hooks.goHome(false);
    } catch (...) {
        logWarning(QStringLiteral("Navigation error: ") + describeException(std::current_exception()));
        if (hooks.goHome)
            hooks.goHome(false);
    }
}

QCoro::Task<> SplashScreenController::_verifyActiveProfile()
{
    auto &hooks = SplashHooks::instance();
    auto chooseProfile = [&hooks] {
        if (hooks.openProfileChoose)
            hooks.openProfileChoose();
    };
    try {
        const QString profileId = localStoreRead(QStringLiteral("v2_profile_id")).toString();
        if (profileId.isEmpty()) {
            chooseProfile();
            co_return;
        }
        // Without the profiles service there is nothing to check against.
        if (!hooks.fetchProfiles)
            co_return;
        const QVariantList profiles = co_await hooks.fetchProfiles();
        std::optional<QVariantMap> match;
        for (const QVariant &entry : profiles) {
            const QVariantMap profile = entry.toMap();
            if (profile.value(QStringLiteral("id")).toString() == profileId) {
                match = profile;
                break;
            }
        }
        if (!match) {
            chooseProfile();
            co_return;
        }
        if (match->value(QStringLiteral("isLocked")).toBool()) {
            if (hooks.clearProfilePin)
                co_await hooks.clearProfilePin();
            if (hooks.openProfilePin)
                hooks.openProfilePin(*match);
        }
    } catch (...) {
        chooseProfile();
    }
}

void SplashScreenController::_syncNotificationToken()
{
    auto &hooks = SplashHooks::instance();
    if (!hooks.updateNotificationToken)
        return;
    [](std::function<QCoro::Task<bool>()> update) -> QCoro::Task<> {
        try {
            if (co_await update())
                logSuccess(QStringLiteral("Notification token synced with server"));
        } catch (...) {
            logWarning(QStringLiteral("Failed to sync notification token: ")
                       + describeException(std::current_exception()));
        }
    }(hooks.updateNotificationToken);
}
