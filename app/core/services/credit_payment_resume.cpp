/*
 * Hooks a stored-payment check to the app's resumed state: the check asks with four tries and, if
 * paid, refreshes the balances. One process-wide observer carries it, so repeated calls add no
 * second listener.
 */
#include "app/core/services/credit_payment_resume.h"

#include "toolkit/async.h"
#include "app/core/config/api_mode.h"
#include "app/core/services/app_lifecycle.h"
#include "app/core/services/payment_return.h"

#include <QCoreApplication>

namespace {
QCoro::Task<> checkPendingCreditPayment()
{
    if (!useV2Api())
        co_return;
    if (co_await checkStoredCreditPayment(4))
        co_await refreshAfterCreditPayment();
}
} // namespace

void startCreditPaymentResumeCheck()
{
    // Stays null when called before the application object exists, so a later call can still
    // install it.
    static DesktopLifecycleObserver *observer = nullptr;
    if (observer || !QCoreApplication::instance())
        return;
    observer = new DesktopLifecycleObserver(QCoreApplication::instance());
    QObject::connect(observer, &DesktopLifecycleObserver::changed, observer, [](AppLifecycleState state) {
        if (state == AppLifecycleState::resumed)
            startDetached(checkPendingCreditPayment(), QStringLiteral("checkPendingCreditPayment"));
    });
}
