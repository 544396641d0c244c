/*
 * Turns Qt's application-state and window-visibility signals into one stream of changed() signals.
 * The two sources share m_minimised: visibility changes keep it current, and activation reads it
 * to hold back a resume while the window is still down. setWindow picks the window whose
 * visibility counts.
 */
#include "app/core/services/app_lifecycle.h"

#include <QGuiApplication>

DesktopLifecycleObserver::DesktopLifecycleObserver(QObject *parent) : QObject(parent)
{
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this, &DesktopLifecycleObserver::onApplicationState);
        connect(app, &QCoreApplication::aboutToQuit, this, [this] { Q_EMIT changed(AppLifecycleState::detached); });
    }
}

void DesktopLifecycleObserver::setWindow(QWindow *window)
{
    if (m_window == window)
        return;
    // Without this, the previous window would go on driving m_minimised after another one is set.
    disconnect(m_visibility);
    m_window = window;
    // Taken from the window's present state, because visibilityChanged reports only later changes.
    m_minimised = window && (window->visibility() == QWindow::Minimized || window->visibility() == QWindow::Hidden);
    if (window)
        m_visibility = connect(window, &QWindow::visibilityChanged, this, &DesktopLifecycleObserver::onVisibility);
}

void DesktopLifecycleObserver::onApplicationState(Qt::ApplicationState state)
{
    switch (state) {
    case Qt::ApplicationActive:
        // A click on the task bar entry activates a window still minimised
        // for a moment: it is back in front once it is shown.
        if (!m_minimised)
            Q_EMIT changed(AppLifecycleState::resumed);
        break;
    case Qt::ApplicationInactive:
        Q_EMIT changed(AppLifecycleState::inactive);
        break;
    case Qt::ApplicationHidden:
        Q_EMIT changed(AppLifecycleState::hidden);
        break;
    case Qt::ApplicationSuspended:
        Q_EMIT changed(AppLifecycleState::paused);
        break;
    }
}

void DesktopLifecycleObserver::onVisibility(QWindow::Visibility visibility)
{
    const bool minimised = visibility == QWindow::Minimized || visibility == QWindow::Hidden;
    // A step between Minimized and Hidden is no change here, so the pair below is not sent twice.
    if (minimised == m_minimised)
        return;
    m_minimised = minimised;
    if (minimised) {
        Q_EMIT changed(AppLifecycleState::hidden);
        Q_EMIT changed(AppLifecycleState::paused);
    } else {
        Q_EMIT changed(AppLifecycleState::resumed);
    }
}
