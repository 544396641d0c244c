#pragma once

#include <QString>
#include <QList>
#include <QVariantMap>
#include <QCoro/QCoroTask>

#include <optional>
#include <utility>

// The catalogue channel as the API clients send it, and the flags of the
// store access gate that decide it. Every function reads the key-value store
// when called; nothing is cached.
//
// A store build serves the full or the demo catalogue; the gate decides on
// the device which one an account gets, and the two headers carry the choice
// to the server. In a full build the gate never shows.

namespace StoreAccessKeys {
inline const QString nativeAppChannel = QStringLiteral("native_app_channel");
inline const QString googleGatePending = QStringLiteral("store_google_gate_pending");
inline const QString gateResolved = QStringLiteral("store_access_gate_resolved");
inline const QString runtimeChannel = QStringLiteral("store_access_runtime_channel");
inline const QString robotUser = QStringLiteral("is_robot_user");
}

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

// A Google sign-in left the gate to be answered: "store_google_gate_pending"
// is true and "store_access_gate_resolved" is not.
bool isGoogleGatePending();
// "store_access_gate_resolved" is true.
bool isStoreGateResolved();

QCoro::Task<> markRobotUser();
QCoro::Task<> clearRobotUser();
QCoro::Task<> clearGoogleGatePending();

// Records the catalogue choice: the demo catalogue (any channel but "full")
// sets the robot flag, the full one clears it; then the gate counts as
// resolved with the runtime channel "full" (the demo choice travels in the
// robot header, not in the channel) and nothing is pending any more.
QCoro::Task<> applyStoreAccessResolution(QString channel);

// True when it changed the resolution.
QCoro::Task<bool> autoResolveStoreAccess();
// The phone sign-in's resolution: the full catalogue unless it is already.
QCoro::Task<> resolveStoreAccessAsFull();
