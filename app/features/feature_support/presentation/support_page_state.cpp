/*
 * Ties one registered chat controller to the life of one support page, with the app-wide registry
 * as the shared state.
 */
#include "app/features/feature_support/presentation/support_page_state.h"

#include "toolkit/controller_registry.h"
#include "toolkit/service_registry.h"
#include "app/features/feature_support/domain/support_use_case.h"
#include "app/features/feature_support/presentation/support_page_controller.h"

SupportPageState::SupportPageState(QObject *parent) : PageController(parent)
{
    auto &registry = ControllerRegistry::instance();
    if (registry.isRegistered<SupportPageController>())
        registry.forceDelete<SupportPageController>();
    m_controller = registry.putDetached(new SupportPageController(locator().getShared<SupportUseCase>()));
}

SupportPageState::~SupportPageState()
{
    auto &registry = ControllerRegistry::instance();
    // A page opened later may have put its own controller in the registry by now, and that one
    // must stay. The null check matters too: with both sides null the comparison alone would hold.
    if (m_controller && registry.find<SupportPageController>() == m_controller.data())
        registry.forceDelete<SupportPageController>();
}
