/*
 * Derives speed and remaining time from byte counts and clock readings. Each estimate() builds on
 * the last one kept in lastEtaSeconds: a fresh value passes through smooth(), which limits how far
 * it may move. currentSpeed() blends the average since the start with smoothedSpeed, which
 * updateSmoothedSpeed() feeds.
 */
#include "app/features/feature_downloads/data/download_eta_estimator.h"

#include "platform/clock.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr qint64 kMaxEtaSeconds = 86400;
constexpr qint64 kMinEstimateMs = 8000;
constexpr qint64 kMinEstimateBytes = 262144;
constexpr qint64 kAverageOnlyAfterMs = 1999;
} // namespace

DownloadEtaEstimator::DownloadEtaEstimator(qint64 startBytes, qint64 startTimeMs)
    : startBytes(startBytes), startTimeMs(startTimeMs)
{
}

void DownloadEtaEstimator::setTotal(qint64 total)
{
    if (totalBytes && *totalBytes >= 1) {
        const double change = std::abs(double(total - *totalBytes)) / double(*totalBytes);
        // Dropping the estimate lets the next one be taken as it is, without the limits of
        // smooth(). A size going from 100 to 103 bytes is a 3 % change and does so.
        if (change > 0.02)
            lastEtaSeconds.reset();
    }
    totalBytes = total;
}

double DownloadEtaEstimator::currentSpeed() const
{
    const qint64 elapsedMs = Clock::instance().nowMs() - startTimeMs;
    const qint64 arrived = lastBytes - startBytes;
    // In the first two seconds, or before new bytes arrive, the average says too little, so the
    // smoothed speed stands alone.
    if (elapsedMs <= kAverageOnlyAfterMs || arrived <= 0)
        return smoothedSpeed;
    const double average = double(arrived) * 1000.0 / double(elapsedMs);
    return smoothedSpeed > 0 ? average * 0.85 + smoothedSpeed * 0.15 : average;
}

void DownloadEtaEstimator::updateSmoothedSpeed(qint64 bytesSinceSave, qint64 msSinceSave)
{
    if (msSinceSave <= 0)
        return;
    const double instant = double(bytesSinceSave) * 1000.0 / double(msSinceSave);
    if (instant <= 0)
        return;
    // The first positive sample is taken whole, later ones count a tenth: 1000 followed by 2000
    // gives 1100.
    smoothedSpeed = smoothedSpeed > 0 ? instant * 0.1 + smoothedSpeed * 0.9 : instant;
}

std::optional<qint64> DownloadEtaEstimator::estimate(qint64 bytes, qint64 total)
{
    if (total <= 0 || bytes >= total)
        return lastEstimate();

    // Nothing new since the last estimate: count down instead of freezing.
    if (lastEtaSeconds && bytesAtLastEta == bytes && startBytes < bytes) {
        lastEtaSeconds = std::clamp<qint64>(*lastEtaSeconds - 1, 1, kMaxEtaSeconds);
        lastBytes = bytes;
        return lastEtaSeconds;
    }

    bytesAtLastEta = bytes;
    lastBytes = bytes;
    setTotal(total);
    const qint64 elapsedMs = Clock::instance().nowMs() - startTimeMs;
    // Both 8 seconds and 262144 new bytes are needed before a fresh estimate is made.
    if (elapsedMs < kMinEstimateMs || bytes - startBytes < kMinEstimateBytes)
        return lastEstimate();
    const double average = double(bytes - startBytes) * 1000.0 / double(elapsedMs);
    if (average <= 0)
        return lastEstimate();

    const double fraction = double(bytes) / double(total);
    double remaining = double(total - bytes) / average;
    // From 3 % done on, lean more and more on the elapsed time; from 20 % on
    // the extrapolation alone holds.
    if (fraction >= 0.03) {
        // The weight is 0 at 3 % done, 0.5 at 11.5 % and 1 from 20 %. With 60 seconds elapsed at
        // 25 %, the result is 60 * 0.75 / 0.25 = 180 seconds.
        const double weight = std::clamp((fraction - 0.03) / 0.17, 0.0, 1.0);
        const double elapsedSeconds = double(elapsedMs) / 1000.0;
        remaining = (1 - weight) * remaining + elapsedSeconds * (1 - fraction) / fraction * weight;
    }
    const qint64 seconds = std::clamp<qint64>(qint64(std::ceil(remaining)), 1, kMaxEtaSeconds);
    return smooth(seconds);
}

qint64 DownloadEtaEstimator::smooth(qint64 seconds)
{
    if (!lastEtaSeconds) {
        lastEtaSeconds = seconds;
        return seconds;
    }
    const qint64 last = *lastEtaSeconds;
    qint64 value;
    if (last < seconds) {
        // From 70 seconds the step is ceil(5.6) = 6, so a fresh 200 is reported as 76, while a
        // fresh 20 is held at floor(59.5) = 59.
        const qint64 step = std::clamp<qint64>(qint64(std::ceil(last * 0.08)), 3, 45);
        value = std::clamp(seconds, last, last + step);
    } else {
        value = std::clamp(seconds, qint64(std::floor(last * 0.85)), last);
    }
    lastEtaSeconds = value;
    return value;
}

std::optional<qint64> DownloadEtaEstimator::lastEstimate() const
{
    if (lastEtaSeconds && *lastEtaSeconds > 0)
        return lastEtaSeconds;
    return std::nullopt;
}
