/*
 * Derives what the user may send from two stored counters, and passes a server snapshot on to be
 * stored. Applying a snapshot returns no record, so a caller has to run computeAiTokenQuota()
 * afterwards to see its effect.
 */
#include "app/features/feature_ai_assistant/domain/ai_token_quota.h"

#include "app/core/api/subscription_payload.h"
#include "app/core/api/v2_auth_service.h"
#include "app/core/services/local_store.h"

#include <limits>

namespace {
// The stored counter as a decimal whole number; 0 otherwise.
int storedCounter(const QString &key)
{
    // Parsed as 64 bits, so a number beyond the range of int is noticed and gives 0 instead of
    // being cut down.
    bool ok = false;
    const qint64 value = localStoreAsText(key).trimmed().toLongLong(&ok, 10);
    if (!ok || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return 0;
    return int(value);
}
} // namespace

AiTokenQuota AiTokenQuota::of(int remaining, int limit)
{
    AiTokenQuota quota;
    quota.limit = limit;
    quota.remaining = remaining;
    if (limit == -1) {
        quota.canSend = true;
        quota.isDepleted = false;
        quota.label = unlimitedLabel;
        return quota;
    }
    // canSend and isDepleted keep their defaults here, false and true.
    if (limit == 0) {
        quota.remaining = 0;
        quota.label = notInPlanLabel;
        return quota;
    }
    quota.canSend = remaining > 0;
    quota.isDepleted = !quota.canSend;
    // 9 of 100 gives 0.09, which is low; 10 of 100 gives exactly the threshold, which is not.
    const double ratio = limit > 0 ? double(remaining) / double(limit) : 0.0;
    quota.isLow = quota.canSend && ratio < lowRatio;
    quota.label = QStringLiteral("%1 از %2 توکن باقی‌مانده").arg(remaining).arg(limit);
    return quota;
}

AiTokenQuota computeAiTokenQuota()
{
    return AiTokenQuota::of(storedCounter(AiTokenQuota::remainingKey), storedCounter(AiTokenQuota::limitKey));
}

QCoro::Task<> applyAiUsageSnapshot(QVariant snapshot)
{
    const std::optional<QVariantMap> map = asJsonMap(snapshot);
    if (!map)
        co_return;
    co_await V2AuthService::writeQuotaCounters(map);
}
