#include "app/core/services/credit_payment_resume.h"

#include "toolkit/async.h"
#include "app/core/config/api_mode.h"
#include "app/core/services/payment_return.h"

#include <QGuiApplication>

namespace {
bool creditResumeStarted = false;
bool creditResumeWasAway = false;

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
    if (creditResumeStarted || !qGuiApp)
        return;
    creditResumeStarted = true;
    QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged, qGuiApp, [](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive && creditResumeWasAway)
            startDetached(checkPendingCreditPayment(), QStringLiteral("checkPendingCreditPayment"));
        creditResumeWasAway = state != Qt::ApplicationActive;
    });
}
