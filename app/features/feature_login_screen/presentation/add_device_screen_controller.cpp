/*
 * Links a television by sending a code, a token from a QR picture, or both, to the sign-in use
 * case. The scanner controller decodes a picture and passes each new text to the linking
 * controller, which it finds through the controller registry. Typed and scanned input then meet in
 * one send step that holds the submitting flag and shows the outcome. The flag keeps a second
 * request from starting, and a separate flag, cleared when the scanner is opened, stops further
 * scans after an accepted one.
 */
#include "app/features/feature_login_screen/presentation/add_device_screen_controller.h"

#include "app/core/routes/app_routes.h"
#include "app/core/services/local_store.h"
#include "app/core/services/seams_messages.h"
#include "app/core/services/stored_keys.h"
#include "app/core/services/user_info_service.h"
#include "app/core/config/api_mode.h"
#include "app/core/widgets/app_dialogs.h"
#include "app/core/widgets/my_snack_bar.h"
#include "app/features/feature_login_screen/data/repository/otp_repository.h"
#include "app/features/feature_login_screen/domain/otp_use_case.h"
#include "platform/debug_log.h"
#include "platform/qr_code_reader.h"
#include "toolkit/controller_registry.h"
#include "toolkit/async.h"
#include "toolkit/router.h"
#include "toolkit/service_registry.h"

#include <QImage>
#include <QPointer>

AddDeviceScreenController::AddDeviceScreenController(QObject *parent) : PageController(parent) {}

void AddDeviceScreenController::onRoute(const RouteEntry &route)
{
    // Only a route with a positive id is registered, with that id as the tag. The scanner's lookup
    // depends on this entry: without it a scanned text reaches no one.
    if (route.id > 0)
        ControllerRegistry::instance().putTagged(QString::number(route.id), this, false);
}

void AddDeviceScreenController::setCode(const QString &code)
{
    // An unchanged code sends no signal, which also stops a two-way binding from going round in
    // circles.
    if (code == m_code)
        return;
    m_code = code;
    Q_EMIT codeChanged();
}

void AddDeviceScreenController::setSubmitting(bool submitting)
{
    m_submitting = submitting;
    Q_EMIT submittingChanged();
}

QString AddDeviceScreenController::_subscriptionLabel() const
{
    return UserInfoService::isPremium() ? activeLabel : inactiveLabel;
}

void AddDeviceScreenController::submit()
{
    startDetached(_submit(), QStringLiteral("device link"));
}

QCoro::Task<> AddDeviceScreenController::_submit()
{
    if (m_submitting)
        co_return;
    const QString typed = m_code.trimmed();
    if (!isValidTvCode(typed)) {
        MySnackBar::showMessage(codeNeededTitle, codeNeededText);
        co_return;
    }
    // A token kept from the latest scan goes along with the typed code; without one the token is
    // empty and the code is sent alone.
    const QString token = m_scannedToken.value_or(QString()).trimmed();
    co_await send(token, typed);
}

// Unlike the typed path, this does not test the code again: the scan was already accepted,
// possibly on its token with an empty code.
QCoro::Task<> AddDeviceScreenController::_submitScanned(QString token, QString code)
{
    if (m_submitting)
        co_return;
    co_await send(token, code);
}

QCoro::Task<> AddDeviceScreenController::send(QString token, QString code)
{
    QPointer<AddDeviceScreenController> self(this);
    // The v2 pairing goes by the session; only the legacy script needs the
    // user's tag, and without one no request is sent.
    const QString userTag = localStoreAsText(StoredKeys::userTag);
    // Left before the flag and the loading display are set, so there is nothing to undo on this
    // path.
    if (userTag.isEmpty() && !useV2Api()) {
        logWarning(QStringLiteral("[AddDevice] no user tag stored; the link is not sent"));
        showErrorDialog(OTPRepsitoryImpl::deviceLinkFailedMessage);
        co_return;
    }
    // Set before the first suspension, so another submit or scan arriving during the request is
    // turned away. The loading display is started detached so that the request does not wait for
    // it.
    setSubmitting(true);
    startDetached(LoadingUtils::show(), QStringLiteral("device link loading"));
    CheckDeviceStatusParams params{userTag, token, code};
    std::optional<DataState<RequestDeviceModel>> result;
    try {
        if (OTPUseCase *useCase = locator().find<OTPUseCase>())
            result = co_await useCase->checkDeviceStatus(params);
    } catch (...) {
        logWarning(QStringLiteral("[AddDevice] link failed: ") + describeException(std::current_exception()));
    }
    if (!self)
        co_return;
    LoadingUtils::hide();
    setSubmitting(false);
    if (!result)
        co_return;
    if (result->isSuccess()) {
        GeneralDialog::show(QString(), linkedText, finishLabel, [] { Router::instance().back(); });
        co_return;
    }
    showErrorDialog(result->error().value_or(QString()));
}

// A blank message, such as the empty one used when a failed result carries no error, is replaced
// by the link failure text. Without a registered dialog presenter nothing is shown.
void AddDeviceScreenController::showErrorDialog(const QString &message)
{
    const QString text = message.trimmed().isEmpty() ? OTPRepsitoryImpl::deviceLinkFailedMessage : message.trimmed();
    if (DialogPresenter *dialogs = findSeam<DialogPresenter>()) {
        const QVariantMap properties{{QStringLiteral("title"), QStringLiteral("خطا")},
                                     {QStringLiteral("message"), text},
                                     {QStringLiteral("buttonLabel"), QStringLiteral("متوجه شدم")}};
        startDetached(dialogs->showDialog(errorDialogView, properties), QStringLiteral("device link error"));
    }
}

void AddDeviceScreenController::_openScanner()
{
    m_scanAccepted = false;
    Router::instance().push(scannerScreen, scannerScreen);
}

void AddDeviceScreenController::onScanned(const QString &text)
{
    if (m_scanAccepted || m_submitting)
        return;
    const DeviceQrPayload payload = parseDeviceQrPayload(text);
    // Stored even when the payload has no token, so the optional always holds a value when it is
    // read a few lines below.
    m_scannedToken = payload.token.value_or(QString());
    // A payload without a code leaves the field alone, so a code typed earlier can complete a
    // scanned token.
    if (payload.code && !payload.code->isEmpty())
        setCode(*payload.code);
    const QString field = m_code.trimmed();
    const QString token = m_scannedToken->trimmed();
    // One valid code in either place is enough; otherwise both must be filled. Token "abc" with
    // field "12" passes by the last condition, while an empty token with an empty field cannot
    // pass it. A refused scan leaves the scanner armed for the next picture.
    const bool accepted = isValidTvCode(field) || isValidTvCode(token) || (!token.isEmpty() && !field.isEmpty());
    if (!accepted)
        return;
    // Set before the signal, so a scan delivered while its receivers run is already ignored.
    m_scanAccepted = true;
    Q_EMIT scanHandled();
    startDetached(_submitScanned(token, field), QStringLiteral("device link from a scan"));
}

void AddDeviceScreenController::openPlans()
{
    startDetached(_openPlans(), QStringLiteral("plans from device linking"));
}

QCoro::Task<> AddDeviceScreenController::_openPlans()
{
    QPointer<AddDeviceScreenController> self(this);
    Router &router = Router::instance();
    if (!router.toNamed(AppRoutes::plans))
        co_return;
    // The route id is read right after the push, while the plans page is on top. Waiting for that
    // page to end lets the label pick up a subscription bought there.
    co_await router.untilEnded(router.currentRouteId());
    if (self)
        Q_EMIT subscriptionChanged();
}

DeviceQrScannerController::DeviceQrScannerController(QObject *parent) : PageController(parent) {}

bool DeviceQrScannerController::isValidCapture(const std::optional<QString> &text)
{
    return text && !text->trimmed().isEmpty();
}

void DeviceQrScannerController::pickFromGallery()
{
    startDetached(_pickFromGallery(), QStringLiteral("QR picture"));
}

QCoro::Task<> DeviceQrScannerController::_pickFromGallery()
{
    // The page can close while the file dialog is open, so the controller is checked before the
    // picture is read.
    QPointer<DeviceQrScannerController> self(this);
    const std::optional<QString> path = co_await pickImageFile();
    if (self && path)
        captureFile(*path);
}

void DeviceQrScannerController::captureFile(const QString &path)
{
    capture(readQrCode(QImage(path)));
}

// The state is announced for every capture, also for a repeated one, so the page can react each
// time; only the hand-over is limited to new texts.
void DeviceQrScannerController::capture(const std::optional<QString> &text)
{
    m_captureState = isValidCapture(text) ? QStringLiteral("valid") : QStringLiteral("invalid");
    Q_EMIT captureStateChanged();
    if (!isValidCapture(text) || m_reported.contains(*text))
        return;
    // Recorded before the hand-over and whatever its outcome: a text the linking screen refuses is
    // not passed on again by this controller. Texts are compared untrimmed, so "123456" and
    // "123456 " count as two.
    m_reported.insert(*text);
    if (auto *linking = ControllerRegistry::instance().find<AddDeviceScreenController>())
        linking->onScanned(*text);
}
