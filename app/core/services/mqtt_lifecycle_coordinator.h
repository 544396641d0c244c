#pragma once

#include "app/core/services/app_lifecycle.h"

#include <QObject>
#include <QPointer>

#include <memory>

// Follows the app's lifecycle for the push channels while the app's root
// view exists: back in front, the channels are refreshed (the user's, or the
// guest's); 4 s in the background while signed in, the MQTT service's
// background hook runs. One instance lives in the registry.
class MqttLifecycleCoordinator : public QObject
{
public:
    MqttLifecycleCoordinator();
    ~MqttLifecycleCoordinator() override;

    void bind();
    void unbind();
    bool isBound() const { return m_bound; }
    bool isInBackground() const { return m_inBackground; }
    // The window whose minimising sends the app to the background.
    void setWindow(QWindow *window);

    void didChangeAppLifecycleState(AppLifecycleState state);

    static constexpr qint64 backgroundDelayMs = 4000;

private:
    void cancelBackgroundTimer() { ++m_timerGeneration; }

    std::unique_ptr<DesktopLifecycleObserver> m_observer;
    QPointer<QWindow> m_window;
    bool m_bound = false;
    bool m_inBackground = false;
    // A fired timer whose generation is no longer current was cancelled.
    quint64 m_timerGeneration = 0;
};
