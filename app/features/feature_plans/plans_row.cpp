/*
 * Registers the plan feature's services: the data layer, the payment launcher and the return link
 * handler, which is stored under its interface and looks the launcher up when a link arrives.
 */
#include "app/features/feature_plans/plans_row.h"

#include "toolkit/service_registry.h"
#include "app/core/services/seams_payments.h"
#include "app/features/feature_plans/data/plan_data_layer.h"
#include "app/features/feature_plans/payment/payment_deep_link_handler.h"
#include "app/features/feature_plans/payment/plan_payment_launcher.h"

void registerPlansRow(ServiceRegistry &registry)
{
    registerPlanDataLayer(registry);
    registry.put<PlanPaymentLauncher>(std::make_shared<PlanPaymentLauncher>());
    registry.put<PaymentReturnLinks>(std::make_shared<PaymentDeepLinkHandler>());
}
