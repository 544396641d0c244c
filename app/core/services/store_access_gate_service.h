#pragma once

#include "http_headers.h"

#include <QString>

#include <optional>

// The catalogue channel flags of the store access gate, read from the
// key-value store at every call. Requests to the service carry them as the
// "x-app-channel" and "x-robot-user" headers.

// The build channel is "store", the packaging says "store", or start-up
// detected a store build ("runtime_is_store_build").
bool isStoreBuild();
// "is_robot_user" is true: the account uses the demo catalogue.
bool isRobotUser();
// A store build whose catalogue is not resolved as full (always for a robot
// user).
bool isStoreRestrictedMode();
// "store", "full" or nothing, from the stored texts (trimmed, lower-cased).
std::optional<QString> storedRuntimeChannel();
std::optional<QString> storedNativeAppChannel();
// The value of "x-app-channel": "full" outside store builds and for robot
// users, else the stored runtime channel, else "store".
QString resolveAppChannel();
// {"x-robot-user": "1"} for a robot user, else empty.
HttpHeaders robotUserHeaders();
// "x-app-channel", then the robot header.
HttpHeaders appChannelHeaders();
