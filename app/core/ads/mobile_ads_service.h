#pragma once

#include "app/core/ads/ad_config.h"
#include "app/core/services/seams_startup.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QCoro/QCoroTask>

#include <optional>

// The advertising policy: whether ads can stand in for a subscription, and
// the daily ad-watch counter. Ads are not supported on this build, so no
// ad is ever offered. One instance lives in the service registry for the
// run, created on first use.
class MobileAdsService
{
public:
    // The stored counter: {"date": day key, "count": integer}.
    static inline const QString dailyViewsKey = QStringLiteral("ad_daily_views");

    // `dailyLimit`: ads a user may watch per day; 0 or less means no limit.
    // The app never sets one.
    explicit MobileAdsService(int dailyLimit = 0);

    bool isSupported() const { return false; }
    // Supported, and today's quota not reached.
    bool canWatchWithAds();
    // Supported, and today's quota reached.
    bool isAdQuotaExhausted();
    // Rolls the counter to today, then: a limit of at least 1 and today's
    // count at or above it. Reads only the count in memory.
    bool isDailyAdQuotaReached();

    // Moves the counter to the day of `now`: a later day (or the first
    // roll) starts it at 0; the same day, or a clock set back to an earlier
    // day, keeps it.
    void rollDailyCounter(const QDateTime &now);
    // "2025-03-05": the year, then month and day padded to two digits.
    static QString dayKey(const QDate &date);

    // Once per run: today's count from the stored counter when it is
    // today's, else 0.
    void loadDailyCounter();
    // Loads the counter (first call), rolls it, adds 1 and stores it. A
    // failed write is ignored.
    QCoro::Task<> recordAdWatch();
    // An integer as it is, another number truncated, anything else read as
    // decimal text; 0 when nothing reads.
    static qint64 toIntValue(const QVariant &value);
    std::optional<QVariantMap> readDailyCounter() const;
    QCoro::Task<> saveDailyCounter(qint64 count, QString key);
    QCoro::Task<> stop() { co_return; }

    const AdConfig &config() const { return m_config; }
    qint64 todayCount() const { return m_todayCount; }
    QString counterDayKey() const { return m_dayKey; }
    int dailyLimit() const { return m_dailyLimit; }

private:
    AdConfig m_config;
    qint64 m_todayCount = 0;
    QString m_dayKey;
    bool m_loaded = false;
    int m_dailyLimit;
};

// Makes sure the ads service exists (the splash's ad set-up).
class MobileAdsStart : public AdsInit
{
public:
    void init() override;
};
