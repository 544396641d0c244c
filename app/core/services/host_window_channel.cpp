#include "app/core/services/host_window_channel.h"

#include "platform/named_channels.h"

#include <QJSEngine>

QCoro::Task<> applyMacOSDesktopFrame()
{
    try {
        co_await ChannelRegistry::instance().invoke(HostChannels::window, QStringLiteral("applyDesktopFrame"));
    } catch (...) {
    }
}

QCoro::Task<> removeNativeSplash()
{
    co_await applyMacOSDesktopFrame();
    // The release does not wait for the host: without a host the app still shows.
    releaseFirstFrame();
    try {
        co_await ChannelRegistry::instance().invoke(HostChannels::splash, QStringLiteral("remove"));
    } catch (...) {
    }
}

FirstFrameGate &FirstFrameGate::instance()
{
    static FirstFrameGate *gate = new FirstFrameGate();
    return *gate;
}

FirstFrameGate *FirstFrameGate::create(QQmlEngine *, QJSEngine *)
{
    QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
    return &instance();
}

void FirstFrameGate::hold()
{
    if (!m_released)
        return;
    m_released = false;
    Q_EMIT releasedChanged();
}

void FirstFrameGate::release()
{
    if (m_released)
        return;
    m_released = true;
    Q_EMIT releasedChanged();
}

void releaseFirstFrame() { FirstFrameGate::instance().release(); }
