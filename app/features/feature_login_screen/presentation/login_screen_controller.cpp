/*
 * Moves a phone number through two requests, one that sends a code and one that verifies it, and
 * turns each outcome into a step, a status and an error line for the view. submit and
 * codeCompleted start the work detached and turn calls away while the status is loading, so the
 * status doubles as the lock between them. The setters signal real changes only. Each coroutine
 * keeps a QPointer to its controller and tests it after a wait before touching members again,
 * because the page can be destroyed meanwhile. A verified code is recorded first, and only then is
 * the page replaced.
 */
#include "app/features/feature_login_screen/presentation/login_screen_controller.h"

#include "app/features/feature_login_screen/google/google_sign_in_web_button.h"

#include "app/core/services/profile_setup_guard.h"
#include "app/core/models/sign_in_params.h"
#include "app/features/feature_login_screen/domain/otp_use_case.h"
#include "app/core/utils/phone_number.h"
#include "platform/clock.h"
#include "platform/debug_log.h"
#include "toolkit/async.h"
#include "toolkit/router.h"
#include "toolkit/service_registry.h"

#include <QPointer>
#include <QRegularExpression>

namespace {
const QString kPhoneMethod = QStringLiteral("phone_number");

// Plain case-sensitive substring search that stops at the first hit, so the spelling of each
// needle matters.
bool containsAny(const QString &text, std::initializer_list<const char *> needles)
{
    for (const char *needle : needles) {
        if (text.contains(QLatin1String(needle)))
            return true;
    }
    return false;
}

OTPUseCase *useCase() { return locator().find<OTPUseCase>(); }
} // namespace

LoginScreenController::LoginScreenController(QObject *parent) : PageController(parent) {}

void LoginScreenController::setPhone(const QString &phone)
{
    if (m_phone == phone)
        return;
    m_phone = phone;
    Q_EMIT phoneChanged();
}

void LoginScreenController::setStep(int step)
{
    if (m_step == step)
        return;
    m_step = step;
    Q_EMIT stepChanged();
}

void LoginScreenController::setStatus(PageStatus status)
{
    if (m_status == status)
        return;
    m_status = status;
    Q_EMIT statusChanged();
}

void LoginScreenController::setErrorText(const QString &text)
{
    if (m_errorText == text)
        return;
    m_errorText = text;
    Q_EMIT errorTextChanged();
}

QString LoginScreenController::extractWaitSeconds(const QString &message)
{
    // Blanks are required on both sides: " 120 " gives "120", while "45s" or a number that ends
    // the text gives nothing. The first such number wins.
    static const QRegularExpression wait(QStringLiteral("\\s+(\\d+)\\s+"),
                                         QRegularExpression::MultilineOption);
    const QRegularExpressionMatch found = wait.match(message);
    return found.hasMatch() ? found.captured(1) : QString();
}

// The tests run from top to bottom and the first match decides. When a throttling text holds no
// number, the sentence is still built, just without a figure in it.
QString LoginScreenController::sendFailureText(const QString &message)
{
    if (message.contains(QLatin1String("Error sending code")))
        return sendFailedText;
    if (message.contains(QLatin1String("You have reached maximum attempts")))
        return QStringLiteral("شما به حد اکثریت ارسال پیام رسیدید؛ لطفا ") + extractWaitSeconds(message)
               + QStringLiteral(" ثانیه دیگر تلاش نمایید");
    if (message.startsWith(QLatin1String("Please wait")))
        return QStringLiteral("لطفا  ") + extractWaitSeconds(message) + QStringLiteral(" صبر کنید");
    // Any other failure (the v2 service's own text, a transport failure).
    return sendFailedText;
}

// Maps server codes and client error texts to one line; the first matching group wins, so the
// specific reasons come before the connection and general ones. For example, a text that starts
// with "HttpException [" and holds "status code of 503" gives the connection line, while the same
// text with 404 falls through to the general one.
QString LoginScreenController::verifyFailureText(const QString &message)
{
    if (containsAny(message, {"Code expired", "OTP_EXPIRED"}))
        return expiredText;
    if (containsAny(message, {"Invalid code", "OTP_INVALID", "OTP invalid"}))
        return wrongCodeText;
    if (containsAny(message, {"DEVICE_LIMIT_REACHED", "Device limit"}))
        return deviceLimitText;
    // Matching is case-sensitive, so "timed out" needs its own needle beside "Timeout".
    if (containsAny(message, {"SocketException", "Timeout", "connectionTimeout", "receiveTimeout",
                              "Request preparation timed out"}))
        return connectionText;
    // The request client's own description of a failed answer (the server
    // said nothing): a 5xx status is a connection problem.
    if (message.startsWith(QLatin1String("HttpException ["))
        && containsAny(message, {"status code of 5", "statusCode: 5"}))
        return connectionText;
    return verifyFailedText;
}

void LoginScreenController::showError(const QString &message)
{
    // Each call starts its own 3000 ms timer and none is cancelled: with errors at 0 s and 2 s,
    // the first timer empties the line at 3 s, after the second text has stood for 1 s.
    setErrorText(message);
    startDetached(clearErrorLater(message), QStringLiteral("[Login] error line"));
}

QCoro::Task<> LoginScreenController::clearErrorLater(QString shown)
{
    Q_UNUSED(shown);
    // The delay can outlive the page; the guarded pointer turns null when the controller is
    // destroyed.
    QPointer<LoginScreenController> self(this);
    co_await Clock::instance().delay(errorDisplayMs);
    if (!self)
        co_return;
    // Each call empties the line at its own time, even over a later text.
    self->setErrorText(QString());
}

QCoro::Task<> LoginScreenController::sendCode()
{
    QPointer<LoginScreenController> self(this);
    // Set before the first wait, so that a second tap already finds the status loading and is
    // ignored.
    setStatus(PageStatus::loading);
    const QString number = normalizePhoneNumber(m_phone);
    // Written back before the check, so even a rejected number shows in its normalised form.
    setPhone(number);
    if (!isValidPhoneNumber(number)) {
        showError(invalidPhoneText);
        setStatus(PageStatus::error);
        co_return;
    }
    OTPUseCase *otp = useCase();
    if (!otp) {
        showError(sendFailedText);
        setStatus(PageStatus::error);
        co_return;
    }
    const DataState<OTPModel> answer = co_await otp->sendCode(number);
    if (!self)
        co_return;
    if (answer.isSuccess()) {
        // The step changes before the status, so a handler of statusChanged already sees the code
        // step.
        setStep(1);
        setStatus(PageStatus::success);
        co_return;
    }
    const QString message = answer.error().value_or(QString());
    logWarning(QStringLiteral("OTP send failed: ") + message);
    showError(sendFailureText(message));
    setStatus(PageStatus::error);
}

// The parameters are taken by value because the coroutine outlives the call that started it;
// references could dangle after the first wait.
QCoro::Task<> LoginScreenController::verifyCode(QString code, QString phone)
{
    QPointer<LoginScreenController> self(this);
    const QString trimmedCode = code.trimmed();
    // The length is taken after trimming, so " 1234 " counts as four characters and is refused
    // without a request.
    if (trimmedCode.size() < 5) {
        showError(shortCodeText);
        setStatus(PageStatus::error);
        co_return;
    }
    const QString number = normalizePhoneNumber(phone);
    setStatus(PageStatus::loading);
    setErrorText(QString());

    // The answer and the exception text leave the try block as values, so a single check of self
    // covers both before any member is used.
    std::optional<DataState<OTPModel>> answer;
    std::optional<QString> thrown;
    try {
        // Looked up inside the try block, so a missing use case takes the same path as an
        // exception thrown by the request.
        OTPUseCase *otp = useCase();
        if (!otp)
            throw std::logic_error("the sign-in use case is not registered");
        answer = co_await otp->verifyCode(trimmedCode, number);
    } catch (...) {
        thrown = describeException(std::current_exception());
    }
    if (!self)
        co_return;
    if (thrown) {
        logWarning(QStringLiteral("OTP verify exception: ") + *thrown);
        showError(verifyFailedText);
        setStatus(PageStatus::error);
        co_return;
    }
    if (answer->isFailed()) {
        const QString message = answer->error().value_or(QString());
        logWarning(QStringLiteral("OTP verify failed: ") + message);
        showError(verifyFailureText(message));
        setStatus(PageStatus::error);
        co_return;
    }
    // Reading the data is valid only here, after the exception and failure branches have returned.
    const OTPModel model = *answer->data();
    // Either sign is enough: the status "success" or the known sentence in the message. A request
    // that succeeded with neither still counts as not verified.
    const bool verified = model.status == QStringLiteral("success")
                          || model.message.value_or(QString()).contains(QLatin1String("Code verified successfully"));
    if (!verified) {
        showError(notVerifiedText);
        setStatus(PageStatus::error);
        co_return;
    }
    // The mark is awaited before the page is replaced, so it is finished when the next screen
    // opens. Without a registered mark the step is skipped and sign-in goes on.
    if (PendingSignInMark *mark = findSeam<PendingSignInMark>())
        co_await mark->markPendingSignIn(number, kPhoneMethod, std::nullopt, false);
    if (!self)
        co_return;
    setStatus(PageStatus::success);
    openProfileCompletion(number);
}

void LoginScreenController::openProfileCompletion(const QString &phone)
{
    SignInParams params;
    params.phone = phone;
    params.googleToken = QString();
    // The route id tells the navigation which page to replace.
    replaceWithProfileCompletion(route().id, params);
}

void LoginScreenController::submit(const QString &code)
{
    if (m_status == PageStatus::loading)
        return;
    // The lambda captures nothing and gets its values as parameters, which are copied into the
    // coroutine frame. Captures would live in the temporary lambda object and be gone after the
    // first suspension.
    startDetached(
        [](QPointer<LoginScreenController> self, QString typed) -> QCoro::Task<> {
            if (self->m_step == 1)
                co_await self->verifyCode(typed, self->m_phone);
            if (self && self->m_step == 0)
                co_await self->sendCode();
        }(QPointer<LoginScreenController>(this), code),
        QStringLiteral("[Login] action"));
}

void LoginScreenController::codeCompleted(const QString &code)
{
    // Shares the loading test with submit, so filling the last cell and then pressing the button
    // sends one verify, not two.
    if (m_status == PageStatus::loading)
        return;
    startDetached(verifyCode(code, m_phone), QStringLiteral("[Login] code"));
}

// The number itself is kept, so the phone field still holds it for correction.
void LoginScreenController::changeNumber()
{
    setStep(0);
    Q_EMIT codeCleared();
}

bool LoginScreenController::backRequested()
{
    if (m_step != 0) {
        setStep(0);
        return false;
    }
    return true;
}

void LoginScreenController::close()
{
    // The page is shown over the one that opened it; as the only page it
    // stays.
    Router::instance().back();
}
