#pragma once

#include "app/core/services/qml_shared_singleton.h"
#include "app/core/services/seams_startup.h"
#include "toolkit/controller_registry.h"

#include <QJSEngine>

// Makes the app-wide controllers that are missing (the registered
// GlobalControllers). Synchronous and idempotent; screens that rely on a
// global controller run it first.
inline void ensureAppControllers()
{
    if (GlobalControllers *controllers = findSeam<GlobalControllers>())
        controllers->ensure();
}

// The registered app-wide controller `T`, for the `create()` of a QML
// singleton: the global controllers are ensured first, and the controller
// registry keeps ownership. Only controllers with the permanent mark are
// exposed so, since the engine keeps the pointer for the whole run.
template<typename T>
T *qmlGlobalController()
{
    ensureAppControllers();
    return qmlSharedSingleton(ControllerRegistry::instance().find<T>());
}
