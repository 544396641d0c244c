/*
 * Holds four presets of cache sizes and times and writes a chosen one to the engine as mpv
 * properties. The sizes are in bytes and the times in seconds; applyStreamCacheProfile() adds
 * fixed cache, probing and network settings that are the same for each preset.
 */
#include "app/features/feature_video_player/domain/player_stream_cache_profile.h"

#include "platform/debug_log.h"
#include "platform/mpv_properties.h"

#include <QList>
#include <QString>

#include <utility>
#include <vector>

namespace {
constexpr qint64 kMiB = 1024 * 1024;
}

PlayerStreamCacheProfile PlayerStreamCacheProfile::defaultProfile() { return {384 * kMiB, 96 * kMiB, 600, 600}; }

PlayerStreamCacheProfile PlayerStreamCacheProfile::batterySaver() { return {32 * kMiB, 16 * kMiB, 60, 60}; }

PlayerStreamCacheProfile PlayerStreamCacheProfile::lowData() { return {16 * kMiB, 8 * kMiB, 30, 30}; }

PlayerStreamCacheProfile PlayerStreamCacheProfile::highQuality()
{
    const int seconds = qBound(120, 900, 1200);
    // qBound takes minimum, value, maximum: 576 MiB exceeds its limit and becomes 512 MiB, while
    // 120 MiB and the 900 seconds above lie within theirs and stay.
    return {qBound(96 * kMiB, 576 * kMiB, 512 * kMiB), qBound(24 * kMiB, 120 * kMiB, 128 * kMiB), seconds, seconds};
}

QCoro::Task<> applyStreamCacheProfile(PlayerEngine *engine, PlayerStreamCacheProfile profile)
{
    // The values are passed as text, so byte counts are written out in full: 16 MiB becomes
    // "16777216".
    const QList<std::pair<QString, QString>> writes = {
        {QStringLiteral("cache"), QStringLiteral("yes")},
        {QStringLiteral("demuxer-seekable-cache"), QStringLiteral("yes")},
        {QStringLiteral("cache-pause-initial"), QStringLiteral("no")},
        {QStringLiteral("cache-pause-wait"), QStringLiteral("1")},
        {QStringLiteral("demuxer-lavf-probesize"), QStringLiteral("1048576")},
        {QStringLiteral("demuxer-lavf-analyzeduration"), QStringLiteral("2.0")},
        {QStringLiteral("network-timeout"), QStringLiteral("15")},
        {QStringLiteral("demuxer-max-bytes"), QString::number(profile.forwardBytes)},
        {QStringLiteral("demuxer-max-back-bytes"), QString::number(profile.backBytes)},
        {QStringLiteral("demuxer-readahead-secs"), QString::number(profile.readaheadSecs)},
        {QStringLiteral("cache-secs"), QString::number(profile.cacheSecs)},
    };
    // All eleven are issued before any is awaited; the engine takes them in
    // this order.
    std::vector<QCoro::Task<bool>> inFlight;
    inFlight.reserve(writes.size());
    for (const auto &[name, value] : writes)
        inFlight.push_back(setMpvProperty(engine, name, value));
    // The answers are dropped, so a property that reports false does not keep the others from
    // being applied, and the log line below states what was requested.
    for (QCoro::Task<bool> &write : inFlight)
        co_await write;
    debugLog(QStringLiteral("🎬 [Cache] applied forward=%1MB readahead=%2s")
                 .arg(profile.forwardBytes / kMiB)
                 .arg(profile.readaheadSecs));
}
