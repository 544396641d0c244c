#include "streaming_entitlement.h"

#include "core/api/subscription_payload.h"

namespace {
std::optional<bool> s_lastStreamingEntitlement;
}

StreamingEntitlementDiagnosis diagnoseStreamingEntitlement(const QVariant &body)
{
    const std::optional<QVariantMap> sub = unwrapSubscriptionPayload(body);
    if (!sub || !isSubscriptionActive(*sub))
        return {false};
    const std::optional<QVariantMap> plan = asStringKeyedMap(sub->value(QStringLiteral("plan")));
    return {!plan || planAllowsStreaming(*plan)};
}

std::optional<bool> lastStreamingEntitlement()
{
    return s_lastStreamingEntitlement;
}

void setLastStreamingEntitlement(std::optional<bool> allowed)
{
    s_lastStreamingEntitlement = allowed;
}

void recordStreamingEntitlement(const QVariant &body)
{
    s_lastStreamingEntitlement = diagnoseStreamingEntitlement(body).allowed;
}
