/*
 * Puts a quota-refresh seam into the registry that forwards to whichever conversation controller
 * is registered at the moment of the call.
 */
#include "app/features/feature_ai_assistant/ai_assistant_row.h"

#include "app/core/services/seams_payments.h"
#include "app/features/feature_ai_assistant/presentation/ai_assistant_controller.h"
#include "toolkit/controller_registry.h"
#include "toolkit/service_registry.h"

namespace {
// The registered conversation's quota, from the counters as stored.
class AssistantQuotaRefresh : public AiQuotaRefresh
{
public:
    QCoro::Task<> refreshAiQuota() override
    {
        // No registered conversation means nothing to refresh; false skips the usage request and
        // rereads the stored counters.
        if (AiAssistantController *assistant = ControllerRegistry::instance().find<AiAssistantController>())
            co_await assistant->refreshQuota(false);
    }
};
} // namespace

void registerAiAssistantRow(ServiceRegistry &registry)
{
    registry.put<AiQuotaRefresh>(std::make_shared<AssistantQuotaRefresh>());
}
