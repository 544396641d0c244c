#pragma once

#include "platform/player_engine.h"

#include <QtGlobal>
#include <QCoro/QCoroTask>

// How much of a stream the media engine keeps: the demuxer cache ahead of
// and behind the play position, and how many seconds it reads ahead and
// caches.
struct PlayerStreamCacheProfile
{
    qint64 forwardBytes = 0;
    qint64 backBytes = 0;
    int readaheadSecs = 0;
    int cacheSecs = 0;

    // 384 MiB / 96 MiB / 600 s / 600 s: the start of every source.
    static PlayerStreamCacheProfile defaultProfile();
    // 32 MiB / 16 MiB / 60 s / 60 s
    static PlayerStreamCacheProfile batterySaver();
    // 16 MiB / 8 MiB / 30 s / 30 s
    static PlayerStreamCacheProfile lowData();
    // 576 MiB held within 96..512 MiB, 120 MiB within 24..128 MiB, 900 s
    // within 120..1200 s for both times: 512 MiB / 120 MiB / 900 s / 900 s.
    static PlayerStreamCacheProfile highQuality();

    bool operator==(const PlayerStreamCacheProfile &other) const = default;
};

// Writes the profile, with the fixed demuxer, cache and network options, to
// the engine: eleven property writes issued together in a fixed order, then
// awaited together, then the "applied" log line. Never throws; a write the
// engine refuses is logged by setMpvProperty and skipped.
QCoro::Task<> applyStreamCacheProfile(PlayerEngine *engine, PlayerStreamCacheProfile profile);
