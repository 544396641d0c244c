/*
 * Follows the life of a QML item and passes its window and its start and end on to the lifecycle
 * coordinator. The coordinator is looked up in the registry at each step and never kept, so each
 * step does nothing when none is registered.
 */
#include "app/core/widgets/mqtt_lifecycle_binder_state.h"

#include "app/core/services/mqtt_lifecycle_coordinator.h"
#include "toolkit/service_registry.h"

#include <QQuickWindow>

namespace {
MqttLifecycleCoordinator *lifecycleCoordinator() { return locator().find<MqttLifecycleCoordinator>(); }
} // namespace

MqttLifecycleBinderState::MqttLifecycleBinderState(QQuickItem *parent) : QQuickItem(parent) {}

MqttLifecycleBinderState::~MqttLifecycleBinderState()
{
    if (auto *coordinator = lifecycleCoordinator())
        coordinator->unbind();
}

void MqttLifecycleBinderState::componentComplete()
{
    QQuickItem::componentComplete();
    if (auto *coordinator = lifecycleCoordinator()) {
        // The window is handed over before binding, so the coordinator already has it when bind
        // runs.
        coordinator->setWindow(window());
        coordinator->bind();
    }
}

void MqttLifecycleBinderState::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    // The window is null when the item leaves its scene, so the coordinator is also told to let go
    // of the old one.
    if (change == ItemSceneChange) {
        if (auto *coordinator = lifecycleCoordinator())
            coordinator->setWindow(value.window);
    }
}
