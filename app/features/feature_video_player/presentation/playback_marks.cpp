/*
 * Records how far the open media has played and judges from that whether a completed event is a
 * real end. Both reset and restart begin a new tracking period, notePosition feeds it, and
 * isFinalCompletion reads it without changing anything.
 */
#include "app/features/feature_video_player/presentation/playback_marks.h"

#include "platform/clock.h"

#include <algorithm>
#include <cmath>

void PlaybackMarks::reset()
{
    maxPositionSeenMs = 0;
    knownDurationMs = 0;
    playbackStarted = false;
    completedEpisodeMarker.reset();
    trackingSince = Clock::instance().now();
}

void PlaybackMarks::restart(qint64 durationMs)
{
    maxPositionSeenMs = 0;
    playbackStarted = false;
    knownDurationMs = durationMs;
    completedEpisodeMarker.reset();
    trackingSince = Clock::instance().now();
}

void PlaybackMarks::notePosition(qint64 positionMs)
{
    if (positionMs > 0)
        playbackStarted = true;
    if (positionMs > maxPositionSeenMs)
        maxPositionSeenMs = positionMs;
}

bool PlaybackMarks::isFinalCompletion(qint64 positionMs, qint64 durationMs) const
{
    if (!playbackStarted)
        return false;
    if (Clock::instance().nowMs() - trackingSince.toMSecsSinceEpoch() < 10000)
        return false;
    // A duration below 1 counts as unknown, and the one remembered by restart takes its place.
    qint64 duration = durationMs;
    if (duration < 1)
        duration = knownDurationMs;
    const qint64 furthest = std::max(positionMs, maxPositionSeenMs);
    if (duration < 15000)
        return false;
    if (furthest < 5000)
        return false;
    // Either limit is enough: 600 s of media passes from 582 s on (97 %), 100 s of media from 92 s
    // on (8 s left).
    return duration - furthest <= 8000 || furthest >= qint64(std::llround(double(duration) * 0.97));
}
