/*
 * Answers whether motion is reduced and derives the route transition from that answer. The
 * environment is asked first and the desktop setting second, and nothing is cached, so two calls
 * may differ. The desktop's change signal is passed on so that bindings read again.
 */
#include "app/core/design_system/app_motion.h"

#include "app/core/services/qml_shared_singleton.h"
#include "platform/desktop_animation_setting.h"

#include <QQmlEngine>

#include <optional>

namespace {
// The environment's answer, when it gives one.
std::optional<bool> reduceMotionFromEnvironment()
{
    if (!qEnvironmentVariableIsSet("LUNAVEO_REDUCE_MOTION"))
        return std::nullopt;
    const QString value = qEnvironmentVariable("LUNAVEO_REDUCE_MOTION").trimmed().toLower();
    return value == QLatin1String("1") || value == QLatin1String("true") || value == QLatin1String("yes");
}
}

AppMotion &AppMotion::instance()
{
    static AppMotion *motion = new AppMotion();
    return *motion;
}

AppMotion *AppMotion::create(QQmlEngine *, QJSEngine *)
{
    return qmlSharedSingleton(&instance());
}

AppMotion::AppMotion(QObject *parent) : QObject(parent)
{
    auto &desktop = DesktopAnimationSetting::instance();
    connect(&desktop, &DesktopAnimationSetting::changed, this, &AppMotion::reduceMotionChanged);
}

bool AppMotion::reduceMotion() const
{
    // This tests whether there is an answer, not the answer: a variable set to "0" yields false
    // here, and the desktop is not asked.
    if (const auto fromEnv = reduceMotionFromEnvironment())
        return *fromEnv;
    return !DesktopAnimationSetting::instance().animationsEnabled();
}

AppRouteTransition AppMotion::routeTransition() const
{
    AppRouteTransition transition;
    // Only the flag and the duration change; the easings keep their defaults.
    if (reduceMotion()) {
        transition.animated = false;
        transition.duration = 0;
    }
    return transition;
}
