#pragma once

#include "app/core/models/streaming_entitlement_diagnosis.h"

#include <QVariant>

#include <optional>

// Whether a "/subscription" answer allows streaming: active subscriptions
// stream unless their plan is a download-only plan. The other fields say why,
// for the logs.
StreamingEntitlementDiagnosis diagnoseStreamingEntitlement(const QVariant &body);

// Where the last known streaming entitlement came from.
namespace StreamingEntitlementSource {
inline const QString subscriptionApi = QStringLiteral("subscription_api");
inline const QString playbackManifest = QStringLiteral("playback_manifest");
}

// Whether the last known subscription allows streaming, and where that came
// from: the run's, registered with the run state. Absent until the
// subscription refresh or a playback manifest sets it, and again after
// sign-out.
class StreamingEntitlementState
{
public:
    std::optional<bool> allowed;
    // Empty while nothing is known.
    QString source;
};

// The registered state's flag; absent, too, while no state is registered
// (then setting it keeps nothing).
std::optional<bool> lastStreamingEntitlement();
// The source of the flag; empty while it is unknown.
QString lastStreamingEntitlementSource();
void setLastStreamingEntitlement(std::optional<bool> allowed, const QString &source = QString());
// Forgets the flag (sign-out), so one account's entitlement never lets
// another through.
void clearLastStreamingEntitlement();

// Sets the flag from a "/subscription" answer.
void recordStreamingEntitlement(const QVariant &body);
