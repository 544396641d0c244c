/*
 * Judges a subscription answer and keeps the verdict for the rest of the run.
 * recordStreamingEntitlement passes the diagnosis result to setLastStreamingEntitlement, which
 * writes it to the StreamingEntitlementState found in the locator; the two last... readers look up
 * that same object. Flag and source are set together, so a source is reported only beside a known
 * flag.
 */
#include "app/core/services/streaming_entitlement.h"

#include "app/core/api/subscription_payload.h"
#include "platform/clock.h"
#include "toolkit/service_registry.h"

#include <QStringList>

StreamingEntitlementDiagnosis diagnoseStreamingEntitlement(const QVariant &body)
{
    StreamingEntitlementDiagnosis diagnosis;
    const std::optional<QVariantMap> sub = unwrapSubscriptionPayload(body);
    if (!sub) {
        diagnosis.reason = QStringLiteral("no_subscription_payload");
        return diagnosis;
    }
    diagnosis.status = sub->value(QStringLiteral("status")).toString().toLower();
    const std::optional<QVariantMap> plan = asStringKeyedMap(sub->value(QStringLiteral("plan")));
    // Without a plan map planStreaming stays unset, which is kept apart from a plan that refuses
    // streaming.
    if (plan)
        diagnosis.planStreaming = planAllowsStreaming(*plan);
    if (const std::optional<QDateTime> expiry = subscriptionExpiry(*sub))
        diagnosis.expiresInFuture = *expiry > Clock::instance().now();

    if (isSubscriptionActive(*sub)) {
        // An active subscription without a plan is entitled. The dereference is guarded by the
        // order: planStreaming is set whenever plan is.
        diagnosis.entitled = !plan || *diagnosis.planStreaming;
        if (!diagnosis.entitled)
            diagnosis.reason = QStringLiteral("plan_adm_or_non_streaming");
        return diagnosis;
    }
    // Inactive from here on; the findings join in the order status, expiry, plan, for example
    // "status=canceled,expired,plan_missing".
    QStringList findings{QStringLiteral("status=") + diagnosis.status};
    // Tests whether an expiry was found, not whether it has passed; the value is read in the else
    // branch.
    if (!diagnosis.expiresInFuture)
        findings << QStringLiteral("no_expiresAt");
    else
        findings << (*diagnosis.expiresInFuture ? QStringLiteral("expires_in_future") : QStringLiteral("expired"));
    if (!diagnosis.planStreaming)
        findings << QStringLiteral("plan_missing");
    else
        findings << (*diagnosis.planStreaming ? QStringLiteral("plan_streaming_but_inactive_flag")
                                              : QStringLiteral("plan_not_streaming"));
    diagnosis.reason = findings.join(QLatin1Char(','));
    return diagnosis;
}

std::optional<bool> lastStreamingEntitlement()
{
    const StreamingEntitlementState *state = locator().find<StreamingEntitlementState>();
    return state ? state->allowed : std::nullopt;
}

QString lastStreamingEntitlementSource()
{
    const StreamingEntitlementState *state = locator().find<StreamingEntitlementState>();
    // Tests that the flag is known, not that it is true: a refusal keeps its source as well.
    return state && state->allowed ? state->source : QString();
}

void setLastStreamingEntitlement(std::optional<bool> allowed, const QString &source)
{
    StreamingEntitlementState *state = locator().find<StreamingEntitlementState>();
    if (!state)
        return;
    state->allowed = allowed;
    state->source = allowed ? source : QString();
}

void clearLastStreamingEntitlement() { setLastStreamingEntitlement(std::nullopt); }

void recordStreamingEntitlement(const QVariant &body)
{
    // Replaces the earlier verdict even when the body holds no subscription payload.
    setLastStreamingEntitlement(diagnoseStreamingEntitlement(body).entitled, StreamingEntitlementSource::subscriptionApi);
}
