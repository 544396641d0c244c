/*
 * Takes a payment return link from arrival to the screen that shows its outcome. handleUri filters
 * repeats synchronously and starts run detached; run waits until the router has a page, and open
 * asks the server about the payment and picks the destination. Two things stop repeats: a stored
 * flag for each payment, and the last link with its time, held in memory. Which step writes the
 * flag depends on the server generation and on whether the link carries a payment id.
 */
#include "app/features/feature_plans/payment/payment_deep_link_handler.h"

#include "platform/clock.h"
#include "platform/key_value_store.h"
#include "toolkit/async.h"
#include "toolkit/router.h"
#include "toolkit/service_registry.h"
#include "app/core/config/api_mode.h"
#include "app/core/services/local_store.h"
#include "app/core/widgets/my_snack_bar.h"
#include "app/features/feature_plans/payment/plan_payment_launcher.h"
#include "app/features/feature_plans/presentation/plan_screen_controller.h"

#include <QCryptographicHash>

namespace {
const QString kHandledPrefix = QStringLiteral("payment_return_handled_");
} // namespace

// The trimmed id comes first, so " 42 " and "42" share the key "payment_return_handled_42" even if
// the rest of their links differs. Without an id, the hash of the fully encoded link gives a key
// of fixed length.
QString PaymentDeepLinkHandler::handledKey(const PaymentReturnContext &context, const QUrl &uri)
{
    const QString id = context.paymentId.value_or(QString()).trimmed();
    if (!id.isEmpty())
        return kHandledPrefix + id;
    const QByteArray digest = QCryptographicHash::hash(uri.toString(QUrl::FullyEncoded).toUtf8(), QCryptographicHash::Sha256);
    return kHandledPrefix + QString::fromLatin1(digest.toHex());
}

QString PaymentDeepLinkHandler::linkKey(const PaymentReturnContext &context, const QUrl &uri)
{
    return PaymentReturnContext::webStatusName(context.webStatus) + QLatin1Char(':')
           + PaymentReturnContext::sourceName(context.source) + QLatin1Char(':') + context.paymentId.value_or(QString())
           + QLatin1Char(':') + uri.toString(QUrl::FullyEncoded);
}

// Returns false just for links that are not payment returns; a repeat returns true, since it was
// recognised and needs nothing more.
bool PaymentDeepLinkHandler::handleUri(const QUrl &uri)
{
    const std::optional<PaymentReturnContext> context = PaymentReturnContext::fromUri(uri);
    if (!context)
        return false;
    const QString flag = handledKey(*context, uri);
    if (localStoreFlag(flag))
        return true;
    const QString key = linkKey(*context, uri);
    const qint64 now = Clock::instance().nowMs();
    // In v2 with an id the stored flag comes later, from open, so until then this check is what
    // stops a repeat. After a link handled at 1000, the same link at 1500 is dropped and at 1800
    // passes, as 800 is not below the limit. A dropped repeat does not move the stored time.
    if (key == m_lastKey && now - m_lastHandledMs < repeatGuardMs)
        return true;
    m_lastKey = key;
    m_lastHandledMs = now;
    // Recorded before run starts, so a baseline refresh still waiting for the server sees that a
    // return has come in.
    if (PlanPaymentLauncher *launcher = locator().find<PlanPaymentLauncher>())
        launcher->noteReturnHandled();
    // With an id in v2 the flag waits for the server to know the payment, so
    // a forged link cannot swallow the genuine return.
    const bool flagNow = !useV2Api() || !context->paymentId;
    if (flagNow)
        startDetached(localStoreWrite(flag, true), QStringLiteral("payment return flag"));
    // An empty flag key tells open that the flag is already being written.
    startDetached(run(*context, flagNow ? QString() : flag), QStringLiteral("PaymentDeepLinkHandler.run"));
    return true;
}

QCoro::Task<> PaymentDeepLinkHandler::run(PaymentReturnContext context, QString flagKey)
{
    Router &router = Router::instance();
    // The first try after the next frame.
    co_await Clock::instance().delay(0);
    // Both waits share one counter. With no page at all, the 40th try gives up after 39 waits of
    // 250 ms, about 9.75 s. On the start route the loop waits 300 ms a try, and the 60th goes
    // ahead anyway after about 17.7 s.
    for (int tries = 1;; ++tries) {
        if (router.depth() == 0) {
            if (tries >= navigatorTries)
                co_return;
            co_await Clock::instance().delay(250);
            continue;
        }
        const QString current = router.currentRoute();
        if ((current != QLatin1String("/") && !current.isEmpty()) || tries > startRouteTries - 1) {
            co_await Clock::instance().delay(200);
            // The router may have lost its pages during the 200 ms pause, so the depth is read
            // again.
            if (router.depth() == 0)
                co_return;
            co_await open(context, flagKey);
            co_return;
        }
        co_await Clock::instance().delay(300);
    }
}

QCoro::Task<> PaymentDeepLinkHandler::open(PaymentReturnContext context, QString flagKey)
{
    const QString id = context.paymentId.value_or(QString()).trimmed();
    if (!id.isEmpty()) {
        const std::optional<PaymentReturnStatus> status = co_await fetchPaymentReturnStatus(id);
        // Without a status the flag stays unwritten, so the same link can be handled again later.
        if (status && !flagKey.isEmpty())
            co_await localStoreWrite(flagKey, true);
        if (status && status->isAiCredit()) {
            co_await handleAiCreditReturn(*status);
            co_return;
        }
    }
    openPaymentResult(context);
}

QCoro::Task<> PaymentDeepLinkHandler::handleAiCreditReturn(PaymentReturnStatus status)
{
    startDetached(clearPendingCreditPayment(), QStringLiteral("clearPendingCreditPayment"));
    // Awaited, so the credit is applied before the message and the token page appear.
    co_await applyAiCreditReturn(status);
    if (status.isPaid()) {
        const QString message = status.aiTokensRemaining
                                    ? QStringLiteral("توکن اضافه شد. موجودی: ") + QString::number(*status.aiTokensRemaining)
                                          + QStringLiteral(" توکن")
                                    : QStringLiteral("توکن‌های خریداری‌شده به حساب شما اضافه شد.");
        MySnackBar::Options options;
        options.title = QStringLiteral("پرداخت موفق");
        options.durationMs = 3000;
        MySnackBar::show(message, options);
    }
    // The token page opens for unpaid returns too; the check avoids stacking a second copy.
    Router &router = Router::instance();
    if (router.currentRoute() != QLatin1String("/credit-purchase"))
        router.toNamed(QStringLiteral("/credit-purchase"));
}
