#include "app/core/screens/splash_screen_controller.h"

#include "toolkit/async.h"
#include "platform/clock.h"
#include "app/core/api/v2_auth_service.h"
#include "app/core/api/v2_session.h"
#include "app/core/config/api_base_url_resolver.h"
#include "app/core/routes/app_routes.h"
#include "app/core/screens/start_road.h"
#include "app/core/services/app_startup.h"
#include "app/core/services/host_window_channel.h"
#include "app/core/services/local_store.h"
#include "app/core/utils/persian_digits.h"
#include "app/core/utils/utils.h"
#include "platform/debug_log.h"
#include "platform/package_info.h"
#include "toolkit/router.h"
#include "toolkit/service_registry.h"
#include "app/core/services/stored_keys.h"


namespace SplashTexts {
const QString preparing = QStringLiteral("در حال آماده‌سازی...");
const QString preparingApp = QStringLiteral("در حال آماده‌سازی برنامه...");
const QString connectingToServer = QStringLiteral("در حال اتصال به سرور...");
const QString checkingConnection = QStringLiteral("در حال بررسی اتصال...");
const QString checkingDomain = QStringLiteral("در حال بررسی دامنه ");
const QString versionPrefix = QStringLiteral("نسخه ");
const QString initialVersion = QStringLiteral("نسخه ۱.۰.۰");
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
        co_await withTimeout(locator().get<AppStartup>().ensure(), capMs);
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
    const StartRoad road(this, [self](const QString &text) {
        if (self)
            self->setStatus(text);
    });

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
            if (!co_await StartRoad::applyFoundBase(road))
                co_return;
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

    // The update gate (only after a base was found) and the first screen.
    if (ok) {
        co_await StartRoad::finish(road, isFirstLaunch(), StartRoad::Replace::current);
    } else {
        co_await StartRoad::_navigateNext(road, isFirstLaunch(), StartRoad::Replace::current);
    }
}
