#include "app/core/screens/splash_screen_controller.h"

#include "toolkit/async.h"
#include "platform/clock.h"
#include "app/core/api/v2_auth_service.h"
#include "app/core/api/v2_session.h"
#include "app/core/config/api_base_url_resolver.h"
#include "app/core/routes/app_routes.h"
#include "app/core/services/app_startup.h"
#include "app/core/services/host_window_channel.h"
#include "app/core/services/local_store.h"
#include "app/core/utils/persian_digits.h"
#include "app/core/utils/utils.h"
#include "platform/debug_log.h"
#include "platform/dotenv.h"
#include "platform/package_info.h"
#include "toolkit/router.h"
#include "toolkit/service_registry.h"
#include "app/core/services/stored_keys.h"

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

bool skipForceUpdateCheck()
{
    return envSwitch(QStringLiteral("SKIP_FORCE_UPDATE_CHECK"));
}

SplashScreenController::SplashScreenController(QObject *parent)
    : PageController(parent), m_statusText(SplashTexts::preparing), m_versionLabel(SplashTexts::initialVersion)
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
    const QVariant stored = localStoreRead(StoredKeys::notFirstTime);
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
    if (AdsInit *ads = findSeam<AdsInit>()) {
        try {
            ads->init();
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
    ApiBaseBootstrap *bases = findSeam<ApiBaseBootstrap>();
    const bool skipMode = skipDomainFailover();

    // The start-up body runs under its own cap while the splash shows.
    const qint64 startedAt = Clock::instance().nowMs();
    const SharedTask<> startup = SharedTask<>::start(awaitStartup(startupCapMs));
    _initAds();

    bool ok = false;
    try {
        setStatus(SplashTexts::preparingApp);
        co_await startup.wait();
        if (!self)
            co_return;
        const bool firstLaunch = isFirstLaunch();
        if (skipMode)
            setStatus(SplashTexts::connectingToServer);
        else
            setStatus(SplashTexts::checkingConnection);
        // Find a base that answers, under its cap; the domain number shows
        // as the search goes.
        auto progress = [self, skipMode](int index, int) {
            if (self && !skipMode)
                self->setStatus(SplashTexts::checkingDomain + QString::number(index));
        };
        if (!bases)
            throw std::runtime_error("no API base resolution installed");
        // A search that outlives its cap stores nothing: the splash has
        // moved on by then.
        Abandonment giveUp;
        try {
            ok = co_await withTimeout(bases->resolve(firstLaunch, progress, giveUp), resolutionCapMs, giveUp);
        } catch (const TimeoutException &) {
            logWarning(QStringLiteral("[Splash] bootstrap timed out — continuing"));
            ok = skipMode;
        }
        // Move the clients to the base, then restore the session (v2) or
        // authorise the device (legacy).
        if (self && ok) {
            co_await bases->applyActiveApiBase();
            co_await bases->applyAppChannel(false);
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
                if (auto *authorization = findSeam<LegacyDeviceAuthorization>())
                    co_await authorization->ensureUserAuthorized();
            }
        }
    } catch (...) {
        logWarning(QStringLiteral("Error in loading sequence: ") + describeException(std::current_exception()));
        ok = false;
    }
    if (!self)
        co_return;

    // The splash stays at least its minimum time, whatever happened above.
    const qint64 elapsed = Clock::instance().nowMs() - startedAt;
    if (elapsed < minimumDisplayMs)
        co_await Clock::instance().delay(minimumDisplayMs - elapsed);
    if (!self)
        co_return;

    // No base answered: the addressing screen keeps looking.
    if (!ok && !skipMode) {
        replaceStackWithDomainAddressing(isFirstLaunch());
        co_return;
    }

    // A base that cannot be applied is treated like one that was not found,
    // so the splash never stays without a next screen.
    try {
        if (bases)
            co_await bases->applyActiveApiBase();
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

    // The mandatory update gate (v2 only) may keep the user here.
    if (ok && useV2Api() && !skipForceUpdateCheck()) {
        const bool blocked = co_await _runMandatoryUpdateGate();
        if (!self || blocked)
            co_return;
    }

    co_await _navigateNext();
}

QCoro::Task<std::optional<bool>> SplashScreenController::_bootstrapV2Session()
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
        co_return true;
    }
}

QCoro::Task<bool> SplashScreenController::_runMandatoryUpdateGate()
{
    QPointer<SplashScreenController> self(this);
    try {
        setStatus(SplashTexts::checkingVersion);
        UpdateGate *updates = findSeam<UpdateGate>();
        if (!updates)
            co_return false;
        const StartupUpdateGate gate = co_await updates->startupGate();
        if (!self)
            co_return false;
        if (gate.blockHome && gate.update.isValid())
            co_return co_await updates->showForceUpdateDialog(gate.update);
        co_return false;
    } catch (...) {
        logWarning(QStringLiteral("Mandatory update gate failed (fail-open): ")
                   + describeException(std::current_exception()));
        co_return false;
    }
}

namespace {
// Home, through the store access gate when the app has one.
void goHome(bool replaceAll)
{
    if (StoreAccessGate *gate = findSeam<StoreAccessGate>()) {
        gate->goHome(replaceAll);
        return;
    }
    if (replaceAll)
        Router::instance().offAll(AppRoutes::home);
    else
        Router::instance().off(AppRoutes::home);
}

void openProfileChoose() { Router::instance().offAll(AppRoutes::profileChoose); }
} // namespace

QCoro::Task<> SplashScreenController::_navigateNext()
{
    QPointer<SplashScreenController> self(this);
    if (!self)
        co_return;
    _syncNotificationToken();
    try {
        // Onboarding not finished.
        if (isFirstLaunch()) {
            Router::instance().off(AppRoutes::onboard);
            co_return;
        }
        // A signed-in v2 user: the store gate, an unfinished profile set-up,
        // the mature-content preferences, then the profile.
        SessionRestore *session = findSeam<SessionRestore>();
        if (useV2Api() && session && session->hasSession()) {
            if (StoreAccessGate *gate = findSeam<StoreAccessGate>())
                co_await gate->ensureStoreAccessResolved();
            if (!self)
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
            if (!self)
                co_return;
            if (needsSetup) {
                co_await setup->resume();
                co_return;
            }

            MatureContentPull *mature = findSeam<MatureContentPull>();
            if (mature) {
                try {
                    co_await withTimeout(mature->pullFromServer(), matureContentPullCapMs);
                } catch (...) {
                }
            }
            if (!self)
                co_return;

            const QString profileId = localStoreRead(StoredKeys::v2ProfileId).toString();
            if (!profileId.isEmpty()) {
                if (mature && mature->needsOnboarding()) {
                    mature->openOnboarding();
                    co_return;
                }
                goHome(false);
                startDetached(_verifyActiveProfile(), QStringLiteral("[Splash] profile check"));
                co_return;
            }
            openProfileChoose();
            co_return;
        }
        goHome(false);
    } catch (...) {
        logWarning(QStringLiteral("Navigation error: ") + describeException(std::current_exception()));
        goHome(false);
    }
}

QCoro::Task<> SplashScreenController::_verifyActiveProfile()
{
    try {
        const QString profileId = localStoreRead(StoredKeys::v2ProfileId).toString();
        if (profileId.isEmpty()) {
            openProfileChoose();
            co_return;
        }
        // Without the profiles service there is nothing to check against.
        ProfileCheck *check = findSeam<ProfileCheck>();
        if (!check)
            co_return;
        const QVariantList profiles = co_await check->fetchProfiles();
        std::optional<QVariantMap> match;
        for (const QVariant &entry : profiles) {
            const QVariantMap profile = entry.toMap();
            if (profile.value(QStringLiteral("id")).toString() == profileId) {
                match = profile;
                break;
            }
        }
        if (!match) {
            openProfileChoose();
            co_return;
        }
        if (match->value(QStringLiteral("isLocked")).toBool()) {
            if (SessionRestore *session = findSeam<SessionRestore>())
                co_await session->clearProfilePin();
            if (ProfilePinPage *pin = findSeam<ProfilePinPage>())
                pin->open(*match);
        }
    } catch (...) {
        openProfileChoose();
    }
}

void SplashScreenController::_syncNotificationToken()
{
    NotificationTokenSync *sync = findSeam<NotificationTokenSync>();
    if (!sync)
        return;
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
