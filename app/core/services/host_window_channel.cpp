/*
 * Controls when the app's first frame may show and when the host's splash goes away. The moment is
 * chosen from the item: the next event-loop turn without one, the next swapped frame when it
 * already has a window, or the frame after a window arrives. Each road starts the same detached
 * sequence, which requests the desktop frame, opens the process-wide gate and then asks for the
 * splash removal.
 */
#include "app/core/services/host_window_channel.h"

#include "app/core/services/qml_shared_singleton.h"
#include "platform/named_channels.h"
#include "toolkit/async.h"

#include <QCoreApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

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
    // Created on first use and never deleted, so the pointer handed to QML stays valid until the
    // process ends.
    static FirstFrameGate *gate = new FirstFrameGate();
    return *gate;
}

FirstFrameGate *FirstFrameGate::create(QQmlEngine *, QJSEngine *)
{
    return qmlSharedSingleton(&instance());
}

void FirstFrameGate::hold()
{
    // The guard keeps releasedChanged to real changes: a second hold() in a row emits nothing.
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

void FirstFrameGate::releaseAfterFirstFrame(QQuickItem *item) { removeNativeSplashAfterFirstFrame(item); }

namespace {
void removeNativeSplashAfterNextFrame(QQuickWindow *window)
{
    // Tied to the window, not to the screen: the removal happens even when
    // the screen has already been replaced.
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [] { startDetached(removeNativeSplash(), QStringLiteral("[Splash] native splash")); },
        Qt::SingleShotConnection);
    // frameSwapped needs a rendered frame, and an idle window may not draw one by itself, so one
    // is requested after the connection exists.
    window->update();
}
} // namespace

void removeNativeSplashAfterFirstFrame(QQuickItem *item)
{
    if (!item) {
        QTimer::singleShot(0, QCoreApplication::instance(),
                           [] { startDetached(removeNativeSplash(), QStringLiteral("[Splash] native splash")); });
        return;
    }
    if (QQuickWindow *window = item->window()) {
        removeNativeSplashAfterNextFrame(window);
        return;
    }
    // The item is the connection's context, so an item destroyed before it gets a window takes
    // this pending step with it.
    QObject::connect(
        item, &QQuickItem::windowChanged, item,
        [](QQuickWindow *window) {
            if (window)
                removeNativeSplashAfterNextFrame(window);
        },
        Qt::SingleShotConnection);
}
