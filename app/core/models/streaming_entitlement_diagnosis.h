#pragma once

#include <QString>

#include <optional>

// For the logs: whether a subscription answer entitles the account to
// streaming, and why not.
struct StreamingEntitlementDiagnosis
{
    bool entitled = false;
    // Empty when entitled; otherwise "no_subscription_payload",
    // "plan_adm_or_non_streaming", or a comma-joined list of findings.
    QString reason;
    QString status; // the payload's status in lower case
    std::optional<bool> planStreaming;
    std::optional<bool> expiresInFuture;
};
