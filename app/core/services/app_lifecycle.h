#pragma once

#include <QObject>
#include <QPointer>
#include <QWindow>

// The application's lifecycle as the pages follow it.
enum class AppLifecycleState { detached, resumed, inactive, hidden, paused };

// The desktop's window events told as the application lifecycle: the window
// becoming active again, or restored after being minimised, is "resumed";
// losing the focus is "inactive" (people watch in one window while typing in
// another); being minimised or hidden is "hidden" then "paused"; the
// application quitting is "detached". The host's picture-in-picture is a
// small window, not a minimised one, so the page stays in front there.
class DesktopLifecycleObserver : public QObject
{
    Q_OBJECT

public:
    explicit DesktopLifecycleObserver(QObject *parent = nullptr);

    // The window whose minimising sends the application to the background.
    void setWindow(QWindow *window);
    QWindow *window() const { return m_window; }

Q_SIGNALS:
    void changed(AppLifecycleState state);

private:
    void onApplicationState(Qt::ApplicationState state);
    void onVisibility(QWindow::Visibility visibility);

    QPointer<QWindow> m_window;
    QMetaObject::Connection m_visibility;
    bool m_minimised = false;
};
