/*
 * Works out from the build channel and the stored flags which catalogue channel a request
 * announces, and packs it into HttpHeaders. Two strict readers stand in front of the store, so a
 * value of the wrong type counts as absent or false. isStoreBuild and isRobotUser are the base for
 * both resolveAppChannel and isStoreRestrictedMode. Nothing here writes to the store.
 */
#include "store_access_gate_service.h"

#include "core/config/app_channel_config.h"
#include "core/services/local_store.h"

namespace {
const QString kStore = QStringLiteral("store");
const QString kFull = QStringLiteral("full");

std::optional<QString> storedChannel(const QString &key)
{
    const QVariant raw = localStoreRead(key);
    if (raw.typeId() != QMetaType::QString)
        return std::nullopt;
    const QString value = raw.toString().trimmed().toLower();
    if (value == kStore || value == kFull)
        return value;
    return std::nullopt;
}

bool storedTrue(const QString &key)
{
    // The type is checked first because QVariant would convert: the text "true" or the number 1
    // counts as false here.
    const QVariant raw = localStoreRead(key);
    return raw.typeId() == QMetaType::Bool && raw.toBool();
}
}

std::optional<QString> storedRuntimeChannel()
{
    return storedChannel(QStringLiteral("store_access_runtime_channel"));
}

std::optional<QString> storedNativeAppChannel()
{
    return storedChannel(QStringLiteral("native_app_channel"));
}

bool isStoreBuild()
{
    if (AppChannelConfig::buildChannel() == kStore)
        return true;
    if (storedNativeAppChannel() == kStore)
        return true;
    return storedTrue(QStringLiteral("runtime_is_store_build"));
}

bool isRobotUser()
{
    return storedTrue(QStringLiteral("is_robot_user"));
}

bool isStoreRestrictedMode()
{
    if (!isStoreBuild())
        return false;
    if (isRobotUser())
        return true;
    // An absent or unrecognised channel is an empty optional, which differs from kFull and so
    // means restricted.
    return storedRuntimeChannel() != kFull;
}

QString resolveAppChannel()
{
    if (!isStoreBuild() || isRobotUser())
        return kFull;
    // In a store build a stored " FULL " gives "full", while an unknown text such as "beta" falls
    // back to "store".
    return storedRuntimeChannel().value_or(kStore);
}

HttpHeaders robotUserHeaders()
{
    HttpHeaders headers;
    if (isRobotUser())
        headers.set(QStringLiteral("x-robot-user"), QStringLiteral("1"));
    return headers;
}

HttpHeaders appChannelHeaders()
{
    HttpHeaders headers;
    headers.set(QStringLiteral("x-app-channel"), resolveAppChannel());
    // Kept in a variable: the loop must not run over a destroyed temporary.
    const HttpHeaders robot = robotUserHeaders();
    for (const auto &[name, value] : robot.entries())
        headers.set(name, value);
    return headers;
}
