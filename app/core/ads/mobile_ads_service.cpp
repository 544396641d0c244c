/*
 * Counts watched ads per local day, in memory and in the local store, and compares the count with
 * a daily limit. recordAdWatch loads, rolls, increments and saves in that order, while the quota
 * queries roll the day without loading the stored count. Because isSupported() is false,
 * canWatchWithAds and isAdQuotaExhausted both return false before reaching the quota check.
 */
#include "app/core/ads/mobile_ads_service.h"

#include "app/core/services/local_store.h"
#include "platform/clock.h"
#include "toolkit/service_registry.h"

#include <cmath>

MobileAdsService::MobileAdsService(int dailyLimit) : m_config(AdConfig::defaults()), m_dailyLimit(dailyLimit) {}

bool MobileAdsService::canWatchWithAds() { return isSupported() && !isDailyAdQuotaReached(); }

bool MobileAdsService::isAdQuotaExhausted() { return isSupported() && isDailyAdQuotaReached(); }

bool MobileAdsService::isDailyAdQuotaReached()
{
    rollDailyCounter(Clock::instance().now());
    // With a limit of 3, a count of 2 is below the quota and 3 reaches it.
    return m_dailyLimit >= 1 && m_todayCount >= m_dailyLimit;
}

void MobileAdsService::rollDailyCounter(const QDateTime &now)
{
    const QString key = dayKey(now.toLocalTime().date());
    if (key == m_dayKey)
        return;
    // Keys compare as text in date order because month and day are zero-padded: "2025-03-05" sorts
    // before "2025-03-10", whereas "2025-3-5" would sort after "2025-3-10".
    if (m_dayKey.isEmpty() || key >= m_dayKey) {
        m_dayKey = key;
        m_todayCount = 0;
    }
}

QString MobileAdsService::dayKey(const QDate &date)
{
    return QStringLiteral("%1-%2-%3")
        .arg(date.year())
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

void MobileAdsService::loadDailyCounter()
{
    if (m_loaded)
        return;
    // Set before the read, so a failed read is not retried and counting starts from 0.
    m_loaded = true;
    m_dayKey = dayKey(Clock::instance().now().toLocalTime().date());
    m_todayCount = 0;
    const std::optional<QVariantMap> stored = readDailyCounter();
    if (stored && stored->value(QStringLiteral("date")).toString() == m_dayKey)
        m_todayCount = toIntValue(stored->value(QStringLiteral("count")));
}

QCoro::Task<> MobileAdsService::recordAdWatch()
{
    loadDailyCounter();
    rollDailyCounter(Clock::instance().now());
    ++m_todayCount;
    // Count and key are passed by value, so a change to the members during the write does not
    // alter what is stored.
    co_await saveDailyCounter(m_todayCount, m_dayKey);
}

qint64 MobileAdsService::toIntValue(const QVariant &value) { return storedWholeNumber(value); }

std::optional<QVariantMap> MobileAdsService::readDailyCounter() const
{
    // A store that throws and a value that is not a map both read as no counter.
    try {
        const QVariant stored = localStoreRead(dailyViewsKey);
        if (stored.typeId() == QMetaType::QVariantMap)
            return stored.toMap();
    } catch (...) {
    }
    return std::nullopt;
}

QCoro::Task<> MobileAdsService::saveDailyCounter(qint64 count, QString key)
{
    // Built before the await: GCC 12 rejects braced lists inside co_await.
    const QVariantMap counter{{QStringLiteral("date"), key}, {QStringLiteral("count"), count}};
    try {
        co_await localStoreWrite(dailyViewsKey, counter);
    } catch (...) {
    }
}

void MobileAdsStart::init() { locator().get<MobileAdsService>(); }
