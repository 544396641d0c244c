/*
 * Prepares a first-run user in the background and opens home when the start button is pressed.
 * _bootstrap stores a new user tag, registers it in legacy mode and authorises the device, then
 * sets m_ready, which switches the button's label and lets _start act. _start records the end of
 * onboarding, and _finish runs the start-up body and the app controllers before it navigates.
 * Steps that may resume after the page has closed go through a QPointer.
 */
#include "app/core/screens/ob_boarding_screen_controller.h"

#include "app/core/api/lunaveo_api_client.h"
#include "app/core/resources/width_classes.h"
#include "app/core/routes/app_routes.h"
#include "app/core/services/api_failover_service.h"
#include "app/core/services/app_startup.h"
#include "app/core/services/local_store.h"
#include "app/core/services/seams_startup.h"
#include "app/core/services/secure_api_service.h"
#include "app/core/services/stored_keys.h"
#include "app/core/utils/utils.h"
#include "app/core/services/global_controllers.h"
#include "platform/debug_log.h"
#include "toolkit/async.h"
#include "toolkit/router.h"

#include <QPointer>

ObBoardingScreenController::ObBoardingScreenController(QObject *parent) : PageController(parent) {}

QString ObBoardingScreenController::buttonLabel() const
{
    if (m_ready)
        return QStringLiteral("شروع");
    return useV2Api() ? QStringLiteral("در حال اتصال به سرور…") : QStringLiteral("در حال آماده‌سازی…");
}

qreal ObBoardingScreenController::buttonWidthFraction(qreal windowWidth)
{
    switch (pltformSizeOf(windowWidth)) {
    case PltformSize::mobile:
        return 0.9;
    case PltformSize::tablet:
        return 0.7;
    // Desktop leaves the switch for the shared return, which also gives 0.4 for a value outside
    // the listed cases.
    case PltformSize::desktop:
        break;
    }
    return 0.4;
}

void ObBoardingScreenController::start()
{
    if (m_started)
        return;
    m_started = true;
    startDetached(_bootstrap(), QStringLiteral("[Onboarding] bootstrap"));
}

namespace {
QCoro::Task<> authorizeDevice()
{
    // Without an installed authorisation there is nothing to await, and the step counts as done.
    if (LegacyDeviceAuthorization *authorization = findSeam<LegacyDeviceAuthorization>())
        co_await authorization->ensureUserAuthorized();
}
} // namespace

QCoro::Task<> ObBoardingScreenController::_bootstrap()
{
    QPointer<ObBoardingScreenController> self(this);
    // Read once, so the order of the steps and the handling of a failure below follow the same
    // mode.
    const bool v2 = useV2Api();
    bool failed = false;
    try {
        if (v2) {
            co_await _registerUser();
            co_await authorizeDevice();
        } else {
            // In legacy mode authorisation comes first, and if it throws, _registerUser is not
            // reached. In v2 mode the tag is stored before authorisation can fail.
            co_await authorizeDevice();
            co_await _registerUser();
        }
    } catch (...) {
        logWarning(QStringLiteral("[Onboarding] bootstrap: ") + describeException(std::current_exception()));
        failed = true;
    }
    // A v2 user is let in even when the step failed.
    if (failed && v2) {
        co_await localStoreWrite(StoredKeys::logined, true);
        co_await localStoreWrite(StoredKeys::authorized, true);
    }
    // Whatever happened, the user is never stuck here.
    if (!self)
        co_return;
    m_ready = true;
    Q_EMIT readyChanged();
}

QCoro::Task<> ObBoardingScreenController::_registerUser()
{
    co_await localStoreWrite(StoredKeys::userTag, randomAlphanumeric(10));
    // The tag is read back from the store, so the server receives what the store holds.
    co_await _registerLegacyDevice(localStoreAsText(StoredKeys::userTag));
}

QCoro::Task<> ObBoardingScreenController::_registerLegacyDevice(QString userTag)
{
    // In v2 mode _registerUser therefore only stores the tag and sends nothing.
    if (useV2Api())
        co_return;
    const QVariantMap query{{QStringLiteral("device_name"), QString()},
                            {QStringLiteral("device_id"), QString()},
                            {QStringLiteral("user_tag"), userTag},
                            {QStringLiteral("version"), appBuildNumber()}};
    const HttpClient client = locator().get<ApiFailoverService>().plainFailoverClient();
    // The response is not read; only an exception reaches _bootstrap as a failure.
    co_await requestWithDomainFailover(QStringLiteral("POST"), QStringLiteral("register.php"), client, RequestBody(),
                                       std::nullopt, query);
}

void ObBoardingScreenController::_start()
{
    if (!m_ready)
        return;
    startDetached(
        [](QPointer<ObBoardingScreenController> self) -> QCoro::Task<> {
            // Here false means onboarding is finished: SplashScreenController::isFirstLaunch
            // returns a stored boolean unchanged and treats a missing value as a first launch. The
            // write is awaited before home opens.
            co_await localStoreWrite(StoredKeys::notFirstTime, false);
            if (self)
                co_await self->_finish();
        }(QPointer<ObBoardingScreenController>(this)),
        QStringLiteral("[Onboarding] start"));
}

QCoro::Task<> ObBoardingScreenController::_finish()
{
    QPointer<ObBoardingScreenController> self(this);
    // A start-up body that failed still lets the user in.
    try {
        co_await locator().get<AppStartup>().ensure();
    } catch (...) {
        logWarning(QStringLiteral("[Onboarding] start-up: ") + describeException(std::current_exception()));
    }
    // Runs even when the start-up body failed or the page has gone, and before home is opened.
    ensureAppControllers();
    if (!self)
        co_return;
    Router::instance().off(AppRoutes::home);
}
