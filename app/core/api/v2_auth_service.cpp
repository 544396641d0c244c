#include "app/core/api/v2_auth_service.h"

#include "app/core/api/access_token.h"
#include "app/core/api/subscription_payload.h"
#include "app/core/api/v2_session.h"
#include "app/core/api/v2_token_refresh.h"
#include "app/core/services/seams.h"
#include "app/core/services/streaming_entitlement.h"
#include "app/core/services/user_info_service.h"
#include "app/core/utils/flexible_date.h"
#include "toolkit/async.h"
#include "platform/debug_log.h"
#include "platform/key_value_store.h"
#include "toolkit/service_registry.h"
#include "app/core/services/stored_keys.h"

namespace {
const QString quotaKeys[] = {
    QStringLiteral("ai_tokens_remaining"),
    QStringLiteral("ai_tokens_limit"),
    QStringLiteral("watch_party_minutes_remaining"),
    QStringLiteral("watch_party_minutes_limit"),
};

QString downloadMaxText(std::optional<qint64> max)
{
    return max && *max >= 1 ? QString::number(*max) : QString::number(V2AuthService::defaultDownloadMax);
}
QString statusText(bool active)
{
    return active ? QStringLiteral("premium") : QStringLiteral("free");
}
} // namespace

QCoro::Task<> V2AuthService::syncSubscription()
{
    try {
        SubscriptionSource *source = findSeam<SubscriptionSource>();
        if (!source)
            throw std::logic_error("the v2 client is not available");
        const QVariant body = co_await source->fetchSubscription();
        co_await applyEntitlements(body);
        recordStreamingEntitlement(body);
    } catch (...) {
        logWarning(QStringLiteral("[Subscription] refresh failed: ") + describeException(std::current_exception()));
    }
}

QCoro::Task<> V2AuthService::applyFreeEntitlements()
{
    auto &store = KeyValueStore::instance();
    store.write(StoredKeys::userStatus, QStringLiteral("free"));
    store.write(StoredKeys::isPremium, false);
    store.write(QStringLiteral("has_direct_download"), false);
    store.remove(StoredKeys::premiumUntil);
    store.write(StoredKeys::downloadMax, QString::number(defaultDownloadMax));
    co_await writeQuotaCounters(std::nullopt);
}

QCoro::Task<> V2AuthService::applyEntitlements(QVariant body)
{
    const std::optional<QVariantMap> sub = unwrapSubscriptionPayload(body);
    if (!sub) {
        co_await applyFreeEntitlements();
        co_return;
    }
    // Everything is read before the first write, so a body that cannot be
    // read leaves the stored entitlements whole.
    const bool active = isSubscriptionActive(*sub);
    const std::optional<QVariantMap> plan = asJsonMap(sub->value(QStringLiteral("plan")));
    const std::optional<QVariantMap> quota = asJsonMap(sub->value(QStringLiteral("quota")));
    const std::optional<qint64> max = planMaxDownloads(plan);
    const std::optional<QDateTime> expiry = subscriptionExpiry(*sub);
    const bool direct = subscriptionHasDirectDownload(*sub);

    auto &store = KeyValueStore::instance();
    store.write(StoredKeys::userStatus, statusText(active));
    store.write(StoredKeys::isPremium, active);
    store.write(QStringLiteral("has_direct_download"), direct);

    // A paying user never gets fewer downloads than a free one: both branches
    // fall back to the same default.
    store.write(StoredKeys::downloadMax, downloadMaxText(max));
    if (active && expiry) {
        co_await storePremiumExpiry(toLocalIso(*expiry));
        co_await writeQuotaCounters(quota);
    } else {
        store.remove(StoredKeys::premiumUntil);
        co_await writeQuotaCounters(std::nullopt);
    }
}

QCoro::Task<> V2AuthService::writeQuotaCounters(std::optional<QVariantMap> quota)
{
    auto &store = KeyValueStore::instance();
    for (const QString &key : quotaKeys) {
        qint64 value = 0;
        if (quota)
            value = intOrNull(quota->value(key)).value_or(0);
        store.write(key, QString::number(value));
    }
    co_return;
}

QCoro::Task<std::optional<bool>> V2AuthService::restoreSession()
{
    auto &session = locator().get<V2Session>();
    const std::optional<QString> refreshToken = co_await session.refreshToken();
    if (!refreshToken || refreshToken->isEmpty())
        co_return std::nullopt;
    const std::optional<QString> accessToken = co_await session.accessToken();
    if (isAccessTokenFresh(accessToken))
        co_return true;
    bool renewed = false;
    try {
        renewed = co_await locator().get<V2TokenRefresh>().refresh(true);
    } catch (...) {
        // The start-up goes on as signed in; the next request renews again.
        logWarning(QStringLiteral("[Session] restore failed: ") + describeException(std::current_exception()));
        renewed = true;
    }
    if (renewed)
        co_return true;
    co_return session.hasSession();
}
