/*
 * Combines the build channel with a stored one into the flag that marks a store build at run time.
 * current() merely reports the build channel; the flag changes only when resolve() runs.
 */
#include "app/core/config/app_channel_config.h"

#include "app/core/services/local_store.h"
#include "app/core/services/stored_keys.h"
#include "toolkit/service_registry.h"

AppChannelConfig::AppChannelConfig(QString buildChannel)
    : m_buildChannel(buildChannel.isEmpty() ? QStringLiteral(LUNAVEO_BUILD_CHANNEL) : std::move(buildChannel))
{
}

QString AppChannelConfig::buildChannel() const { return m_buildChannel.trimmed().toLower(); }

QString AppChannelConfig::current()
{
    if (const AppChannelConfig *config = locator().find<AppChannelConfig>())
        return config->buildChannel();
    return AppChannelConfig().buildChannel();
}

QCoro::Task<> AppChannelConfig::resolve(QString appName) const
{
    const QString build = buildChannel();
    QString stored;
    const QVariant raw = localStoreRead(QStringLiteral("native_app_channel"));
    if (raw.typeId() == QMetaType::QString) {
        stored = raw.toString().trimmed().toLower();
        // An unrecognised stored channel is treated as none.
        if (stored != QLatin1String("store") && stored != QLatin1String("full"))
            stored.clear();
    }
    // Either source naming "store" is enough, so a stored "full" cannot undo a store build. A
    // build channel that is neither word, without a stored "store", writes nothing and leaves the
    // earlier flag in place.
    if (build == QLatin1String("store") || stored == QLatin1String("store")) {
        co_await localStoreWrite(StoredKeys::runtimeIsStoreBuild, true);
    } else if (build == QLatin1String("full")) {
        // The demo edition of the full build carries this word in its name.
        co_await localStoreWrite(StoredKeys::runtimeIsStoreBuild,
                                 appName.contains(QStringLiteral("نمایشی")));
    }
}
