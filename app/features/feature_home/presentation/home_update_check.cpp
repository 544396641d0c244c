/*
 * Decides whether the user must or may update the app, and shows the matching screen or dialog.
 * The API mode picks one of two independent roads, and each tests for a forced update before an
 * optional one, so an earlier dismissal cannot hide a forced update. Both remember a dismissal in
 * the local store under their own key. Errors from the request for the update answer end in the
 * log and do not reach the caller.
 */
#include "app/features/feature_home/presentation/home_update_check.h"

#include "app/core/api/lunaveo_api_client.h"
#include "app/core/services/app_update_service.h"
#include "app/core/services/local_store.h"
#include "app/core/services/seams_messages.h"
#include "app/core/utils/utils.h"
#include "app/core/widgets/update_links.h"
#include "app/features/feature_home/data/home_data_getter.h"
#include "platform/debug_log.h"
#include "toolkit/async.h"
#include "toolkit/router.h"
#include "toolkit/service_registry.h"

namespace {
// A number read from its text; 0 when it does not read.
qint64 numberOf(const QVariant &value)
{
    bool ok = false;
    // Going through text lets a number and a numeric string read alike: " 42 " gives 42, while
    // "4.2" or an empty value gives 0.
    const qint64 n = value.toString().trimmed().toLongLong(&ok);
    return ok ? n : 0;
}
} // namespace

bool legacyUpdateBannerDue(const QVariant &androidVersion)
{
    // Strictly below: build 41 against "42" is due, 42 against "42" is not. A version that does
    // not read counts as 0, so no positive build is due.
    return numberOf(appBuildNumber()) < numberOf(androidVersion);
}

QCoro::Task<> checkForAppUpdate()
{
    if (useV2Api())
        co_await checkForAppUpdateV2();
    else
        co_await checkForAppUpdateLegacy();
}

QCoro::Task<> checkForAppUpdateV2()
{
    if (skipForceUpdateCheck())
        co_return;
    try {
        AppUpdateService *updates = locator().find<AppUpdateService>();
        if (!updates)
            co_return;
        const std::optional<AppUpdateCheckResult> result = co_await updates->check();
        // The stack is examined after the await, because it may have changed meanwhile; with no
        // page on it, no dialog is shown.
        if (!result || Router::instance().depth() == 0)
            co_return;
        if (requiresForceUpdate(*result)) {
            co_await updates->showForceUpdateDialog(*result);
            co_return;
        }
        // Reached when the answer says required but the force rule above declined it. It is marked
        // as handled and ends here, so a required update is not offered as an optional one.
        if (result->status == QLatin1String("required")) {
            logWarning(QStringLiteral("v2 update required but no actionable destination (reason=")
                       + result->destinationReasonCode.value_or(QString()) + QStringLiteral(") — skip force UI"));
            updates->markForceUpdateHandled();
            co_return;
        }
        if (!hasOptionalUpdate(*result))
            co_return;
        const QString dismissKey = optionalUpdateDismissKey(*result);
        // Any stored value counts as dismissed; its content is not looked at.
        if (localStoreRead(dismissKey).isValid())
            co_return;
        // A named callback: g++ 12 destroys a temporary made inside a
        // co_await expression twice.
        std::function<void()> onDismiss = [dismissKey] {
            // The callback is an ordinary function and cannot await, so the write is detached. The
            // key is captured by value because the callback may outlive this coroutine's frame.
            startDetached(localStoreWrite(dismissKey, QStringLiteral("1")));
        };
        co_await updates->showOptionalUpdateDialog(*result, std::move(onDismiss));
    } catch (...) {
        logWarning(QStringLiteral("v2 update check: ") + describeException(std::current_exception()));
    }
}

QCoro::Task<> checkForAppUpdateLegacy()
{
    // The repository's answer.
    std::optional<DataState<LegacyAppUpdateCheckResult>> state;
    // Either the answer or the caught exception fills the state, so it holds a value from here on
    // and both kinds of failure share the branch below.
    try {
        state = readLegacyUpdateAnswer(co_await HomeDataGetter::checkAppUpdate());
    } catch (...) {
        state = DataState<LegacyAppUpdateCheckResult>(DataFailed(describeException(std::current_exception())));
    }
    if (state->isFailed()) {
        logWarning(QStringLiteral("[AppUpdate] legacy update check: ") + *state->error());
        co_return;
    }
    const LegacyAppUpdateCheckResult update = state->value();
    if (!update.updateAvailable)
        co_return;
    if (update.url.trimmed().isEmpty())
        logWarning(QStringLiteral("update flag set but empty url"));
    if (update.mandatory) {
        QVariantMap arguments;
        arguments.insert(QStringLiteral("url"), update.url);
        arguments.insert(QStringLiteral("title"), update.title);
        // The changelog wins; the message stands in when it is empty.
        arguments.insert(QStringLiteral("text"), !update.changelog.isEmpty() ? update.changelog : update.message);
        Router::instance().pushAndRemoveAll(UpdateScreenController::screen, UpdateScreenController::screen,
                                            arguments);
        co_return;
    }
    const QString latest = QString::number(update.latestBuild);
    // Compared as text: after build 57 was put off, "57" matches and nothing shows, while build 58
    // brings the dialog back.
    if (localStoreAsText(legacyOptionalUpdateDismissKey) == latest)
        co_return;
    DialogPresenter *presenter = findSeam<DialogPresenter>();
    if (!presenter)
        co_return;
    QVariantMap properties;
    properties.insert(QStringLiteral("title"), update.title);
    properties.insert(QStringLiteral("changelog"), update.changelog);
    properties.insert(QStringLiteral("message"), update.message);
    properties.insert(QStringLiteral("url"), update.url);
    const QVariant answer = co_await presenter->showDialog(legacyUpdateDialogView, properties);
    // Only the "later" answer is remembered. Any other way of closing the dialog leaves the key
    // alone, so the next check offers the same build again.
    if (answer.toString() == QLatin1String("later"))
        co_await localStoreWrite(legacyOptionalUpdateDismissKey, update.latestBuild);
}
