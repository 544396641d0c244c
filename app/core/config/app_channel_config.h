#pragma once

#include <QString>
#include <QCoro/QCoroTask>

// Decides, from the build channel and the stored channel, whether this run is
// a store build, and writes "runtime_is_store_build". The app's one lives in
// the service registry.
class AppChannelConfig
{
public:
    // `buildChannel` stands for the build-time channel; empty means the
    // build's own.
    explicit AppChannelConfig(QString buildChannel = QString());

    // The build channel, trimmed and lower-cased ("full" or "store").
    QString buildChannel() const;
    // The registry's build channel, or the build's own while the registry
    // has no AppChannelConfig.
    static QString current();

    QCoro::Task<> resolve(QString appName) const;

private:
    QString m_buildChannel;
};
