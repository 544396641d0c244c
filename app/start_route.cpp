#include "app/start_route.h"

#include "app/core/config/api_base_url_resolver.h"
#include "app/core/services/api_failover_service.h"
#include "app/core/services/app_startup.h"
#include "app/core/services/host_window_channel.h"
#include "platform/debug_log.h"
#include "platform/json_value.h"
#include "toolkit/async.h"
#include "toolkit/router.h"

#include <QtGlobal>

std::optional<StartRoute> StartRoute::fromEnvironment()
{
    const QString route = qEnvironmentVariable(routeVariable).trimmed();
    if (route.isEmpty())
        return std::nullopt;
    StartRoute start{route, QVariant()};
    const QByteArray arguments = qgetenv(argumentsVariable).trimmed();
    if (!arguments.isEmpty()) {
        QString error;
        if (const std::optional<QVariant> decoded = JsonValue::decode(arguments, &error))
            start.arguments = *decoded;
        else
            logWarning(QStringLiteral("[Start] %1 is not JSON (%2); the route opens without arguments")
                           .arg(QLatin1String(argumentsVariable), error));
    }
    return start;
}

QCoro::Task<> openStartRoute(StartRoute start)
{
    logInfo(QStringLiteral("[Start] opening %1 in place of the splash").arg(start.route));
    try {
        co_await AppStartup::ensure();
    } catch (...) {
        logWarning(QStringLiteral("[Start] start-up: ") + describeException(std::current_exception()));
    }
    try {
        co_await persistActiveApiBase(ApiBaseUrlResolver::resolve());
        co_await applyActiveApiBase();
        co_await ApiFailoverService::applyAppChannel(false);
    } catch (...) {
        logWarning(QStringLiteral("[Start] the resolved base was not applied: ")
                   + describeException(std::current_exception()));
    }
    Router &router = Router::instance();
    if (!router.offAll(start.route, start.arguments)) {
        // A screen pushed directly is named by its type.
        const QString type = start.route.mid(1);
        router.pushAndRemoveAll(type, type, start.arguments);
    }
    // A screen that does not release the first frame itself still shows.
    removeNativeSplashAfterFirstFrame(nullptr);
}
