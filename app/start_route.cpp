/*
 * Opens a screen chosen by settings instead of following the usual path from the splash. Both
 * sources build their StartRoute through routeWith. openStartRoute replaces the whole stack once
 * start-up and the API base have been dealt with, while openAfterSplash waits for the splash to
 * leave and pushes its screen on top.
 */
#include "app/start_route.h"

#include "app/core/config/api_base_url_resolver.h"
#include "app/core/config/app_settings.h"
#include "app/core/services/api_failover_service.h"
#include "app/core/services/app_startup.h"
#include "app/core/services/host_window_channel.h"
#include "platform/debug_log.h"
#include "platform/dotenv.h"
#include "platform/json_value.h"
#include "toolkit/async.h"
#include "toolkit/router.h"
#include "toolkit/service_registry.h"

#include <QtGlobal>

namespace {
std::optional<StartRoute> routeWith(const QString &route, const QByteArray &arguments, const char *argumentsName)
{
    // The route decides whether anything is opened; arguments without a route are ignored.
    if (route.isEmpty())
        return std::nullopt;
    StartRoute start{route, QVariant()};
    // Bad JSON costs only the arguments: {"id":5} is decoded and passed on, while {"id": is logged
    // and the route opens with an invalid QVariant.
    if (!arguments.isEmpty()) {
        QString error;
        if (const std::optional<QVariant> decoded = JsonValue::decode(arguments, &error))
            start.arguments = *decoded;
        else
            logWarning(QStringLiteral("[Start] %1 is not JSON (%2); the route opens without arguments")
                           .arg(QLatin1String(argumentsName), error));
    }
    return start;
}

#ifndef QT_NO_DEBUG
// The dotenv value of `key`, else the process environment's.
QString settingOrEnvironment(const QString &key)
{
    // A value found here wins even when it is blank, and the process environment is then not
    // consulted.
    if (const std::optional<QString> value = envValue(key))
        return value->trimmed();
    return qEnvironmentVariable(key.toLatin1().constData()).trimmed();
}
#endif
} // namespace

std::optional<StartRoute> StartRoute::fromEnvironment()
{
    // Trimming makes a variable of spaces count as unset.
    return routeWith(qEnvironmentVariable(routeVariable).trimmed(), qgetenv(argumentsVariable).trimmed(),
                     argumentsVariable);
}

std::optional<StartRoute> StartRoute::demoFromSettings()
{
#ifdef QT_NO_DEBUG
    return std::nullopt;
#else
    return routeWith(settingOrEnvironment(AppSettings::demoRouteKey),
                     settingOrEnvironment(QLatin1String(demoArgumentsVariable)).toUtf8(), demoArgumentsVariable);
#endif
}

QCoro::Task<> openAfterSplash(StartRoute demo)
{
    Router &router = Router::instance();
    // Zero stands for no splash on the stack, in which case there is no wait. With several "/"
    // entries the last one in stack order is awaited.
    int splash = 0;
    for (const RouteEntry &entry : router.stack()) {
        if (entry.name == QLatin1String("/"))
            splash = entry.id;
    }
    if (splash)
        co_await router.untilRemoved(splash);
    logInfo(QStringLiteral("[Start] demo route %1").arg(demo.route));
    if (!router.toNamed(demo.route, demo.arguments))
        logWarning(QStringLiteral("[Start] the demo route %1 is not in the route table").arg(demo.route));
}

QCoro::Task<> openStartRoute(StartRoute start)
{
    logInfo(QStringLiteral("[Start] opening %1 in place of the splash").arg(start.route));
    // A failed start-up is logged and the screen still opens.
    try {
        co_await locator().get<AppStartup>().ensure();
    } catch (...) {
        logWarning(QStringLiteral("[Start] start-up: ") + describeException(std::current_exception()));
    }
    try {
        // The base is stored, then applied, then the channel follows. An exception skips the
        // remaining steps but not the screen.
        co_await persistActiveApiBase(ApiBaseUrlResolver::resolve());
        co_await applyActiveApiBase();
        co_await locator().get<ApiFailoverService>().applyAppChannel(false);
    } catch (...) {
        logWarning(QStringLiteral("[Start] the resolved base was not applied: ")
                   + describeException(std::current_exception()));
    }
    Router &router = Router::instance();
    // When offAll refuses the route, its first character is dropped to get a type name: "/Foo"
    // opens the type Foo. The route therefore needs its leading slash.
    if (!router.offAll(start.route, start.arguments)) {
        // A screen pushed directly is named by its type.
        const QString type = start.route.mid(1);
        router.pushAndRemoveAll(type, type, start.arguments);
    }
    // A screen that does not release the first frame itself still shows.
    removeNativeSplashAfterFirstFrame(nullptr);
}
