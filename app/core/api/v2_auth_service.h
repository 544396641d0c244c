#pragma once

#include <QVariant>
#include <QVariantMap>
#include <QCoro/QCoroTask>

#include <optional>

// The v2 account service: the subscription refresh and the entitlement keys
// it writes for the player, downloads, watch parties, the AI assistant and
// the account page.
class V2AuthService
{
public:
    // Reads the subscription (GET "/subscription", through the registered
    // SubscriptionSource) and writes the entitlements and the streaming
    // flag. Never fails: a failed request leaves every key as it was.
    static QCoro::Task<> syncSubscription();

    // Writes "user_status", "is_premium", "has_direct_download",
    // "time_out_premium", "download_max" and the quota counters from a
    // "/subscription" answer; no subscription in it means the free defaults.
    static QCoro::Task<> applyEntitlements(QVariant body);
    static QCoro::Task<> applyFreeEntitlements();
    // The four quota counters from the quota map, "0" where unknown.
    static QCoro::Task<> writeQuotaCounters(std::optional<QVariantMap> quota);

    // How many titles a user may download when the plan names no usable
    // maximum.
    static constexpr int defaultDownloadMax = 5;

    // The start-up check of the v2 session: nothing without a refresh token;
    // true when the access token is fresh or could be renewed; otherwise
    // whether a session is still stored (false once a refused renewal has
    // cleared it).
    static QCoro::Task<std::optional<bool>> restoreSession();
};
