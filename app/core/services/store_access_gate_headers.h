#pragma once

#include <QString>
#include <QList>
#include <QVariantMap>

#include <optional>
#include <utility>

// The catalogue channel as the API clients send it. Every function reads the
// key-value store when called; nothing is cached.

// The build channel, "native_app_channel" or "runtime_is_store_build" says
// this installation is a store build.
bool isStoreBuild();
inline bool isNotStoreBuild() { return !isStoreBuild(); }
// The account uses the demo catalogue ("is_robot_user" is true).
bool isRobotUser();
// A store build whose catalogue choice has not opened the full catalogue.
bool isStoreRestrictedMode();
// "store" or "full" as stored (trimmed, lower-cased); nothing otherwise.
std::optional<QString> storedRuntimeChannel();
std::optional<QString> storedNativeAppChannel();

// The value of "x-app-channel": "full" outside store builds and for the demo
// catalogue, else the stored runtime channel, else "store".
QString resolveAppChannel();
// {"x-robot-user": "1"} for a demo-catalogue account, else empty.
QVariantMap robotUserHeaders();
// "x-app-channel", then the robot-user entries.
QList<std::pair<QString, QString>> appChannelHeaders();
