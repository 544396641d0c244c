#pragma once

#include "app/features/feature_login_screen/data/models/streaming_entitlement_diagnosis.h"

#include <QVariant>

#include <optional>

// Whether a "/subscription" answer allows streaming: active subscriptions
// stream unless their plan is a download-only plan. The other fields say why,
// for the logs.
StreamingEntitlementDiagnosis diagnoseStreamingEntitlement(const QVariant &body);

// The process-wide flag of whether the last known subscription allows
// streaming: absent until the subscription refresh or the player sets it.
std::optional<bool> lastStreamingEntitlement();
void setLastStreamingEntitlement(std::optional<bool> allowed);

// Sets the flag from a "/subscription" answer.
void recordStreamingEntitlement(const QVariant &body);
