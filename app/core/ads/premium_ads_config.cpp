/*
 * Fetches a flag from the server, reads it leniently and keeps it in memory and in the local
 * store. PremiumAdsStart launches sync detached; sync lets concurrent callers share one runSync,
 * which passes the answer's body to premiumWithAdsFlag and updates the member before storing it.
 */
#include "app/core/ads/premium_ads_config.h"

#include "app/core/api/lunaveo_api_client.h"
#include "app/core/services/local_store.h"
#include "app/core/utils/utils.h"
#include "platform/debug_log.h"
#include "platform/json_value.h"

namespace {
// The decoded body of an answer.
QVariant answerBody(const HttpResponse &response) { return response.data; }

} // namespace

std::optional<bool> premiumWithAdsFlag(const QVariant &answer)
{
    const QVariantMap body = answer.toMap();
    const QVariant data = body.value(QStringLiteral("data"));
    // With {"data": {"allow_premium_with_ads": 1}} the inner map is searched and gives true; when
    // "data" is missing or a list, the answer itself is searched.
    const QVariantMap config = data.typeId() == QMetaType::QVariantMap ? data.toMap() : body;
    if (answer.typeId() != QMetaType::QVariantMap || !config.contains(PremiumAdsConfig::flagKey))
        return std::nullopt;
    const QVariant value = config.value(PremiumAdsConfig::flagKey);
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (JsonValue::isNumber(value))
        return value.toDouble() != 0;
    // Case and outer spaces do not matter, so " Yes " is true. Other text is false, not "nothing",
    // and therefore overwrites the previous flag.
    const QString text = value.toString().trimmed().toLower();
    return text == QLatin1String("true") || text == QLatin1String("1") || text == QLatin1String("yes");
}

QCoro::Task<> PremiumAdsConfig::sync()
{
    if (!useV2Api())
        co_return;
    if (!m_running || m_running->isDone())
        m_running = SharedTask<>::start(runSync());
    const SharedTask<> running = *m_running;
    co_await running.wait();
}

QCoro::Task<> PremiumAdsConfig::runSync()
{
    // Keeps the object alive across the awaits below; it requires the object to be owned by a
    // shared_ptr.
    const std::shared_ptr<PremiumAdsConfig> self = shared_from_this();
    try {
        LunaveoApiClient &client = locator().get<LunaveoApiClient>();
        co_await client.init();
        const QVariantMap query{{QStringLiteral("platform"), appReleasePlatformParam()}};
        const HttpResponse response = co_await client.get(QStringLiteral("/video-ads/relay-config"), query);
        const std::optional<bool> flag = premiumWithAdsFlag(answerBody(response));
        if (!flag)
            co_return;
        // Set before the write, whose failure is swallowed, so the new flag holds for this run
        // even if it could not be stored.
        self->m_allowPremiumWithAds = *flag;
        const QVariantMap stored{{flagKey, *flag}};
        try {
            co_await localStoreWrite(storageKey, stored);
        } catch (...) {
        }
    } catch (...) {
        logWarning(QStringLiteral("PremiumAdsConfig sync failed: ") + describeException(std::current_exception()));
    }
}

void PremiumAdsStart::start()
{
    startDetached(locator().get<PremiumAdsConfig>().sync(), QStringLiteral("PremiumAdsConfig.sync"));
}
