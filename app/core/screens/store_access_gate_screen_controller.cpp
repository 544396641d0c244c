/*
 * Turns a typed answer into a catalogue choice and then leaves the gate. _submit evaluates the
 * answer: an accepted or hidden one goes straight to applyGateResult, a wrong one goes through
 * confirmWrongAnswer, which reaches applyGateResult only after a yes. applyGateResult records the
 * choice, refreshes the channel headers and navigates, in that order. Both coroutines are started
 * detached and can outlive the screen, so they watch it through a QPointer and check that before
 * using members after a wait.
 */
#include "app/core/screens/store_access_gate_screen_controller.h"

#include "app/core/config/app_settings.h"
#include "app/core/services/api_failover_service.h"
#include "app/core/services/store_access_gate_headers.h"
#include "app/core/services/seams_messages.h"
#include "platform/dotenv.h"
#include "toolkit/async.h"
#include "toolkit/router.h"
#include "toolkit/service_registry.h"

#include <QPointer>

QString normalizeStoreAccessAnswer(const QString &answer)
{
    // Persian digits are mapped by their distance from U+06F0: U+06F5 gives '0' + 5, so "5".
    // Spaces go inside the text as well as at its ends, which makes "F I V E" equal to "five".
    QString out;
    const QString lowered = answer.trimmed().toLower();
    out.reserve(lowered.size());
    for (const QChar c : lowered) {
        const char16_t u = c.unicode();
        if (u >= 0x06F0 && u <= 0x06F9)
            out += QChar(u'0' + (u - 0x06F0));
        else if (u == u' ' || u == 0x200C)
            continue;
        else
            out += c;
    }
    return out;
}

QString storeAccessHiddenAnswer()
{
    // A blank setting falls back to the built-in answer. Either one passes through the same
    // normalisation as the typed answer, because the two are compared for exact equality.
    const QString configured = DotEnv::instance().value(AppSettings::storeAccessHiddenAnswerKey);
    return normalizeStoreAccessAnswer(configured.trimmed().isEmpty() ? AppSettings::storeAccessHiddenAnswer
                                                                     : configured);
}

std::optional<StoreAccessGateResult> evaluateStoreAccessAnswer(const QString &answer)
{
    const QString normalized = normalizeStoreAccessAnswer(answer);
    if (normalized.isEmpty())
        return std::nullopt;
    // Tested before the accepted list, so a hidden answer that also appears there selects the demo
    // catalogue.
    if (normalized == storeAccessHiddenAnswer())
        return StoreAccessGateResult::demoCatalog;
    if (StoreAccessChallenge::acceptedAnswers.contains(normalized))
        return StoreAccessGateResult::mainApp;
    return StoreAccessGateResult::wrong;
}

StoreAccessGateScreenController::StoreAccessGateScreenController(QObject *parent) : PageController(parent) {}

void StoreAccessGateScreenController::onRoute(const RouteEntry &route)
{
    m_args = StoreAccessGateArgs::fromArguments(route.arguments);
}

void StoreAccessGateScreenController::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

void StoreAccessGateScreenController::setErrorText(const QString &text)
{
    if (m_errorText == text)
        return;
    m_errorText = text;
    Q_EMIT errorTextChanged();
}

void StoreAccessGateScreenController::_submit(const QString &answer)
{
    if (m_busy)
        return;
    setBusy(true);
    setErrorText(QString());
    const std::optional<StoreAccessGateResult> result = evaluateStoreAccessAnswer(answer);
    // A blank answer is kept apart from a wrong one: it gets an error text and no confirmation
    // dialog.
    if (!result) {
        setBusy(false);
        setErrorText(QStringLiteral("لطفاً پاسخ را وارد کنید."));
        return;
    }
    if (*result == StoreAccessGateResult::wrong) {
        setBusy(false);
        startDetached(confirmWrongAnswer(), QStringLiteral("[StoreAccessGate] confirmation"));
        return;
    }
    startDetached(applyGateResult(*result), QStringLiteral("[StoreAccessGate] answer"));
}

QCoro::Task<> StoreAccessGateScreenController::confirmWrongAnswer()
{
    QPointer<StoreAccessGateScreenController> self(this);
    QVariant answer;
    // Without a presenter the answer stays an invalid QVariant, whose toBool() is false, so it
    // counts as a refusal: the field is cleared and the gate stays open.
    if (DialogPresenter *presenter = findSeam<DialogPresenter>())
        answer = co_await presenter->showDialog(confirmDialogView, {});
    if (!self)
        co_return;
    if (answer.toBool()) {
        co_await applyGateResult(StoreAccessGateResult::demoCatalog);
        co_return;
    }
    Q_EMIT answerCleared();
}

QCoro::Task<> StoreAccessGateScreenController::applyGateResult(StoreAccessGateResult result)
{
    QPointer<StoreAccessGateScreenController> self(this);
    // Stays busy: the screen is about to be replaced.
    setBusy(true);
    // No member is read between the two waits, so recording and header refresh both complete even
    // if the screen goes away meanwhile.
    co_await applyStoreAccessResolution(result == StoreAccessGateResult::mainApp ? QStringLiteral("full")
                                                                                 : QStringLiteral("store"));
    // The true asks for a reload of bound content even when the channel is the same as before.
    co_await locator().get<ApiFailoverService>().applyAppChannel(true);
    if (!self)
        co_return;
    // Copied to locals because the continuation or the route change may destroy this controller,
    // while the message is still needed afterwards.
    const std::optional<StoreAccessGateArgs> args = m_args;
    const std::optional<QString> message = args ? args->successMessage : std::nullopt;
    auto *navigation = locator().find<StoreAccessGateNavigation>();
    // A waiting continuation replaces the move to targetRoute, but is considered only if the route
    // came with arguments. Without arguments the stack is replaced by home.
    if (args && navigation && navigation->hasPendingGateContinuation()) {
        const std::function<void()> next = navigation->takePendingGateContinuation();
        next();
        StoreAccessGateNavigation::showSuccessMessage(message);
        co_return;
    }
    Router::instance().offAll(args ? args->targetRoute : QStringLiteral("/home"));
    StoreAccessGateNavigation::showSuccessMessage(message);
}
