/*
 * Turns window lifecycle changes into push work. While bound, an owned observer feeds each state
 * change to didChangeAppLifecycleState, which keeps a background flag and a timer generation.
 * Going to the background starts a delayed coroutine; coming back or unbinding raises the
 * generation, so a coroutine that wakes later finds itself outdated and does nothing.
 */
#include "app/core/services/mqtt_lifecycle_coordinator.h"

#include "app/core/services/mqtt_notification_service.h"
#include "app/core/services/push_channels_service.h"
#include "app/core/services/user_info_service.h"
#include "platform/clock.h"
#include "toolkit/service_registry.h"

#include <QCoro/QCoroTask>

MqttLifecycleCoordinator::MqttLifecycleCoordinator() = default;

MqttLifecycleCoordinator::~MqttLifecycleCoordinator() = default;

void MqttLifecycleCoordinator::bind()
{
    if (m_bound)
        return;
    m_observer = std::make_unique<DesktopLifecycleObserver>();
    m_observer->setWindow(m_window);
    QObject::connect(m_observer.get(), &DesktopLifecycleObserver::changed, this,
                     [this](AppLifecycleState state) { didChangeAppLifecycleState(state); });
    m_bound = true;
}

void MqttLifecycleCoordinator::unbind()
{
    if (!m_bound)
        return;
    m_observer.reset();
    cancelBackgroundTimer();
    m_bound = false;
}

void MqttLifecycleCoordinator::setWindow(QWindow *window)
{
    m_window = window;
    if (m_observer)
        m_observer->setWindow(window);
}

void MqttLifecycleCoordinator::didChangeAppLifecycleState(AppLifecycleState state)
{
    switch (state) {
    case AppLifecycleState::hidden:
    case AppLifecycleState::paused: {
        if (m_inBackground)
            return;
        m_inBackground = true;
        // Raised before it is read, so the new timer holds the current number: hidden at 0 s takes
        // 1, resumed at 2 s makes it 2, and the wake at 4 s compares 1 with 2 and stops.
        cancelBackgroundTimer();
        const quint64 generation = m_timerGeneration;
        QPointer<MqttLifecycleCoordinator> self(this);
        // The values are passed as parameters, which live in the coroutine frame; captures would
        // die with the temporary closure while the delay is still pending.
        [](QPointer<MqttLifecycleCoordinator> coordinator, quint64 started) -> QCoro::Task<> {
            co_await Clock::instance().delay(backgroundDelayMs);
            if (!coordinator || coordinator->m_timerGeneration != started || !coordinator->m_inBackground)
                co_return;
            if (!UserInfoService::isLoggedIn())
                co_return;
            if (auto *mqtt = locator().find<MqttNotificationService>())
                mqtt->backgroundHook();
        }(self, generation);
        return;
    }
    case AppLifecycleState::resumed: {
        m_inBackground = false;
        cancelBackgroundTimer();
        auto *push = locator().find<PushChannelsService>();
        if (!push)
            return;
        if (UserInfoService::isLoggedIn())
            push->refreshForUser();
        else
            push->refreshForGuest();
        return;
    }
    default:
        return;
    }
}
