#pragma once

#include <QString>
#include <QCoro/QCoroTask>

// Decides, from the build channel and the stored channel, whether this run is
// a store build, and writes "runtime_is_store_build".
namespace AppChannelConfig {
// The build-time channel, trimmed and lower-cased ("full" or "store").
QString buildChannel();
// Tests override the build channel; an empty text restores the build's.
void setBuildChannelForTest(const QString &channel);

QCoro::Task<> resolve(QString appName);
}
