/*
 * Leads flows through the store access check before their next step. runAfterGate resolves access,
 * then either parks the continuation and opens the gate screen, or runs it and shows the message.
 * goHome uses that path with a route change as the continuation. One slot holds the waiting
 * continuation until takePendingGateContinuation empties it.
 */
#include "app/core/utils/store_access_gate_navigation.h"

#include "app/core/routes/app_routes.h"
#include "app/core/services/api_failover_service.h"
#include "app/core/services/store_access_gate_headers.h"
#include "app/core/services/user_info_service.h"
#include "app/core/widgets/my_snack_bar.h"
#include "toolkit/async.h"
#include "toolkit/router.h"
#include "toolkit/service_registry.h"

#include <QCoreApplication>
#include <QTimer>

QVariantMap StoreAccessGateArgs::toMap() const
{
    QVariantMap map{{QStringLiteral("targetRoute"), targetRoute},
                    {QStringLiteral("clearStack"), clearStack},
                    {QStringLiteral("openByName"), openByName}};
    // The key is left out when there is no message, and fromArguments reads its absence back as
    // none.
    if (successMessage)
        map.insert(QStringLiteral("successMessage"), *successMessage);
    return map;
}

std::optional<StoreAccessGateArgs> StoreAccessGateArgs::fromArguments(const QVariant &arguments)
{
    if (arguments.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap map = arguments.toMap();
    const QVariant target = map.value(QStringLiteral("targetRoute"));
    if (target.typeId() != QMetaType::QString)
        return std::nullopt;
    StoreAccessGateArgs args;
    args.targetRoute = target.toString();
    const QVariant message = map.value(QStringLiteral("successMessage"));
    // A message of another type is ignored, while a bad targetRoute rejects the whole map.
    if (message.typeId() == QMetaType::QString)
        args.successMessage = message.toString();
    // A missing flag counts as true, matching the struct's defaults.
    args.clearStack = map.value(QStringLiteral("clearStack"), true).toBool();
    args.openByName = map.value(QStringLiteral("openByName"), true).toBool();
    return args;
}

bool StoreAccessGateNavigation::shouldShowGate() { return isStoreBuild() && isGoogleGatePending(); }

void StoreAccessGateNavigation::showSuccessMessage(std::optional<QString> message)
{
    if (!message || message->isEmpty())
        return;
    // After the navigation that came with it has been drawn.
    QTimer::singleShot(0, QCoreApplication::instance(), [text = *message] {
        // The depth is read when the timer fires, since the stack may change after scheduling.
        if (Router::instance().depth() > 0)
            MySnackBar::show(text);
    });
}

std::function<void()> StoreAccessGateNavigation::takePendingGateContinuation()
{
    // The exchange leaves an empty function behind, so a second take cannot run the same
    // continuation again.
    return std::exchange(pendingGateContinuation, {});
}

QCoro::Task<> ensureStoreAccessResolved()
{
    if (!isStoreBuild() || !UserInfoService::isLoggedIn())
        co_return;
    const bool changed = co_await autoResolveStoreAccess();
    // Runs even when nothing changed; the flag only tells the service which case it is.
    co_await locator().get<ApiFailoverService>().applyAppChannel(changed);
}

// The leading :: selects the free function; without it this method would call itself.
QCoro::Task<> StoreAccessGateNavigation::ensureStoreAccessResolved() { return ::ensureStoreAccessResolved(); }

// The coroutine lambda captures nothing and gets its values as parameters, because parameters are
// kept in the coroutine frame while captures would die with the temporary lambda.
void StoreAccessGateNavigation::runAfterGate(std::function<void()> continuation, std::optional<QString> successMessage)
{
    // The registry keeps this object for the whole run.
    startDetached(
        [](StoreAccessGateNavigation *self, std::function<void()> next,
           std::optional<QString> message) -> QCoro::Task<> {
            // A failed silent resolution leaves the flags as they are; the
            // road goes on with them.
            try {
                co_await ::ensureStoreAccessResolved();
            } catch (...) {
                logWarning(QStringLiteral("[StoreAccessGate] resolution failed: ")
                           + describeException(std::current_exception()));
            }
            // Tested after the resolution, so the choice rests on the flags as that step left
            // them.
            if (shouldShowGate()) {
                // Stored before navigating, so it is in place when the gate screen opens. A
                // continuation already waiting is replaced.
                self->pendingGateContinuation = std::move(next);
                StoreAccessGateArgs args;
                args.successMessage = message;
                Router::instance().pushAndRemoveAll(gateScreen, gateScreen, args.toMap());
                // Returning here leaves the message to the gate's arguments instead of showing it
                // now.
                co_return;
            }
            // Calling an empty std::function would throw.
            if (next)
                next();
            showSuccessMessage(message);
        }(this, std::move(continuation), std::move(successMessage)),
        QStringLiteral("[StoreAccessGate] road to home"));
}

void StoreAccessGateNavigation::goHome(bool replaceAll, std::optional<QString> successMessage)
{
    // Captures only the bool, by value, because the lambda may wait in the slot long after goHome
    // returns.
    runAfterGate(
        [replaceAll] {
            if (replaceAll)
                Router::instance().offAll(AppRoutes::home);
            else
                Router::instance().off(AppRoutes::home);
        },
        std::move(successMessage));
}

QCoro::Task<> StoreAccessGateNavigation::resolveStoreAccessAsFull() { return ::resolveStoreAccessAsFull(); }
