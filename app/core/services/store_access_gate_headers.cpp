/*
 * Decides which catalogue a request announces and settles the store access gate, with the
 * key-value store as the shared state. The flags and stored channels feed resolveAppChannel, whose
 * answer appChannelHeaders joins with the robot entry. On the writing side, autoResolveStoreAccess
 * and resolveStoreAccessAsFull check what is stored, then leave the change to
 * applyStoreAccessResolution.
 */
#include "app/core/services/store_access_gate_headers.h"

#include "app/core/config/app_channel_config.h"
#include "app/core/services/local_store.h"
#include "app/core/services/stored_keys.h"

namespace {
std::optional<QString> storedChannel(const QString &key)
{
    const QVariant value = localStoreRead(key);
    // A missing entry or one of another type counts as nothing stored.
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    const QString channel = value.toString().trimmed().toLower();
    if (channel == QLatin1String("store") || channel == QLatin1String("full"))
        return channel;
    return std::nullopt;
}
} // namespace

std::optional<QString> storedRuntimeChannel()
{
    return storedChannel(StoreAccessKeys::runtimeChannel);
}

std::optional<QString> storedNativeAppChannel()
{
    return storedChannel(StoreAccessKeys::nativeAppChannel);
}

bool isStoreBuild()
{
    if (AppChannelConfig::current() == QLatin1String("store"))
        return true;
    if (storedNativeAppChannel() == QStringLiteral("store"))
        return true;
    return localStoreFlag(StoredKeys::runtimeIsStoreBuild);
}

bool isRobotUser()
{
    return localStoreFlag(StoreAccessKeys::robotUser);
}

bool isStoreRestrictedMode()
{
    if (!isStoreBuild())
        return false;
    // Asked before the channel, because a demo choice also stores the runtime channel "full" and
    // would otherwise look unrestricted.
    if (isRobotUser())
        return true;
    // With nothing stored the empty optional differs from "full", so the build stays restricted.
    return storedRuntimeChannel() != QStringLiteral("full");
}

QString resolveAppChannel()
{
    if (isNotStoreBuild() || isRobotUser())
        return QStringLiteral("full");
    return storedRuntimeChannel().value_or(QStringLiteral("store"));
}

QVariantMap robotUserHeaders()
{
    QVariantMap headers;
    if (isRobotUser())
        headers.insert(QStringLiteral("x-robot-user"), QStringLiteral("1"));
    return headers;
}

QList<std::pair<QString, QString>> appChannelHeaders()
{
    QList<std::pair<QString, QString>> headers{{QStringLiteral("x-app-channel"), resolveAppChannel()}};
    const QVariantMap robot = robotUserHeaders();
    for (auto it = robot.cbegin(); it != robot.cend(); ++it)
        headers.append({it.key(), it.value().toString()});
    return headers;
}

bool isGoogleGatePending()
{
    return localStoreFlag(StoreAccessKeys::googleGatePending) && !isStoreGateResolved();
}

bool isStoreGateResolved() { return localStoreFlag(StoreAccessKeys::gateResolved); }

QCoro::Task<> markRobotUser() { return localStoreWrite(StoreAccessKeys::robotUser, true); }

QCoro::Task<> clearRobotUser() { return localStoreRemove(StoreAccessKeys::robotUser); }

QCoro::Task<> clearGoogleGatePending() { return localStoreRemove(StoreAccessKeys::googleGatePending); }

QCoro::Task<> applyStoreAccessResolution(QString channel)
{
    // Empty or unknown text ends in the demo catalogue too; " Full " is normalised and clears the
    // flag.
    if (channel.trimmed().toLower() != QLatin1String("full"))
        co_await markRobotUser();
    else
        co_await clearRobotUser();
    // From here on isGoogleGatePending answers false, although the pending entry itself is removed
    // last.
    co_await localStoreWrite(StoreAccessKeys::gateResolved, true);
    co_await localStoreWrite(StoreAccessKeys::runtimeChannel, QStringLiteral("full"));
    co_await clearGoogleGatePending();
}

QCoro::Task<bool> autoResolveStoreAccess()
{
    // A pending Google gate is the user's to answer.
    if (isGoogleGatePending())
        co_return false;
    // Both must hold: a resolved gate with "store" still stored is resolved again. After a demo
    // choice both do hold, so the robot flag survives this call.
    if (isStoreGateResolved() && storedRuntimeChannel() == QStringLiteral("full"))
        co_return false;
    co_await applyStoreAccessResolution(QStringLiteral("full"));
    co_return true;
}

QCoro::Task<> resolveStoreAccessAsFull()
{
    // The pending flag is not asked here, so an unanswered Google gate is settled as full.
    if (isStoreGateResolved() && storedRuntimeChannel() == QStringLiteral("full"))
        co_return;
    co_await applyStoreAccessResolution(QStringLiteral("full"));
}
