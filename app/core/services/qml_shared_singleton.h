#pragma once

#include <QJSEngine>

#include <type_traits>

// What the create() of a QML singleton answers when QML is to share an object
// the app holds (a registered controller, a process-wide gate): the object
// itself, which the engine keeps for the whole run and never deletes.
// Qt 6.4 builds a QML singleton that can be constructed without arguments
// with that constructor and never calls its create(), so QML would read a
// second object of its own: such a type does not compile here.
template<typename T>
T *qmlSharedSingleton(T *object)
{
    static_assert(!std::is_default_constructible_v<T>,
                  "a QML singleton whose create() shares an object must not be default-constructible");
    if (object)
        QJSEngine::setObjectOwnership(object, QJSEngine::CppOwnership);
    return object;
}
