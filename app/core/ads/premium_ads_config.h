#pragma once

#include "app/core/services/seams_startup.h"
#include "toolkit/async.h"

#include <QString>
#include <QVariant>
#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

// The server's word on whether subscribers may also be shown ads. One
// instance lives in the service registry for the run; nothing in this build
// acts on the flag yet.
class PremiumAdsConfig : public std::enable_shared_from_this<PremiumAdsConfig>
{
public:
    static inline const QString storageKey = QStringLiteral("premium_ads_config");
    static inline const QString flagKey = QStringLiteral("allow_premium_with_ads");

    // v2 only: fetches "/video-ads/relay-config" for this platform and, when
    // the answer carries the flag, keeps it and stores
    // {"allow_premium_with_ads": flag}. Calls while a sync runs share it.
    // Never fails: a failure is logged and keeps the previous flag.
    QCoro::Task<> sync();

    bool allowPremiumWithAds() const { return m_allowPremiumWithAds; }

private:
    QCoro::Task<> runSync();

    std::optional<SharedTask<>> m_running;
    bool m_allowPremiumWithAds = false;
};

// The flag in a relay-config answer: under "data" when that is a map, else
// in the answer itself. A boolean as it is, a number when not 0, text when
// it reads "true", "1" or "yes"; nothing when the key is missing.
std::optional<bool> premiumWithAdsFlag(const QVariant &answer);

// The start-up warm-up that runs the sync without waiting.
class PremiumAdsStart : public PremiumAdsSync
{
public:
    void start() override;
};
