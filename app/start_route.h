#pragma once

#include <QString>
#include <QVariant>
#include <QCoro/QCoroTask>

#include <optional>

// A screen to open directly at start, for looking at one screen (screenshots,
// manual checks): the environment variables LUNAVEO_START_ROUTE (a route of
// the table, or "/" + the type name of a screen pushed directly) and
// LUNAVEO_START_ARGUMENTS (JSON). They are read from the process environment
// only, never from the dotenv file. Unset, the app starts with the splash as
// always.
struct StartRoute
{
    QString route;
    QVariant arguments;

    static inline const char *routeVariable = "LUNAVEO_START_ROUTE";
    static inline const char *argumentsVariable = "LUNAVEO_START_ARGUMENTS";

    // Nothing when LUNAVEO_START_ROUTE is unset or blank. Arguments that are
    // not JSON are logged and dropped.
    static std::optional<StartRoute> fromEnvironment();

    // The demo route of a debug build (AppSettings::demoRouteKey, with JSON
    // arguments under LUNAVEO_DEMO_ARGUMENTS), from the dotenv file or else
    // the environment; read once the dotenv file has loaded. Nothing in a
    // release build or when the setting is blank.
    static inline const char *demoArgumentsVariable = "LUNAVEO_DEMO_ARGUMENTS";
    static std::optional<StartRoute> demoFromSettings();
};

// Waits for the start-up body, applies the base the resolver gives and
// replaces the stack with the route, in place of the splash.
QCoro::Task<> openStartRoute(StartRoute start);

// Waits until the splash has left the stack (it has opened the first screen)
// and pushes the route over that screen.
QCoro::Task<> openAfterSplash(StartRoute demo);
